#include "ResultBox.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace {

// Line ends show as the box's own; a CR of a CR LF pair (or a stray one) is not drawn.
QString shown(QString text)
{
    text.remove(u'\r');
    return text;
}

// A plain text box drops a line's glyphs after each layout and shapes the line again for
// every caret move and paint; the box's lines are few and short, so they keep them.
void keepGlyphs(QTextBlock block)
{
    for (; block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
}

} // namespace

ResultBox::ResultBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setUndoRedoEnabled(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, Qt::white);
    setPalette(pal);
    QFont f = font();
    f.setBold(true);
    setFont(f);
}

void ResultBox::setText(const QString &text)
{
    m_text = text;
    m_shownLength = -1;
    m_scrollWhenShown = false;
    // An empty box's caret stands at the end and goes on with the text written after.
    m_caretWithEnd = text.isEmpty();
    if (isVisible())
        showText();
    emit resultChanged();
}

void ResultBox::appendText(const QString &text)
{
    if (text.isEmpty())
        return;
    m_text += text;
    if (isVisible())
        showText();
    emit resultChanged();
}

void ResultBox::scrollToEnd()
{
    if (isVisible())
        showScrolledToEnd();
    else
        m_scrollWhenShown = true;
}

void ResultBox::showEvent(QShowEvent *event)
{
    const bool replaced = m_shownLength < 0;
    showText();
    if (replaced && m_caretWithEnd && !m_scrollWhenShown) {
        QTextCursor c = textCursor();
        c.movePosition(QTextCursor::End);
        setTextCursor(c);
    }
    // The scroll bars fit the text first, so that the end goes in view at the box's size.
    QPlainTextEdit::showEvent(event);
    if (std::exchange(m_scrollWhenShown, false))
        showScrolledToEnd();
}

// Brings the document up to m_text: the part written since it last showed is appended,
// a replaced text is set anew.
void ResultBox::showText()
{
    if (m_shownLength == m_text.size())
        return;
    if (m_shownLength < 0 || m_shownLength > m_text.size()) {
        setPlainText(shown(m_text));
        keepGlyphs(document()->firstBlock());
    } else {
        QTextCursor c(document());
        c.movePosition(QTextCursor::End);
        const QTextBlock from = c.block();
        c.insertText(shown(m_text.sliced(m_shownLength)));
        keepGlyphs(from);
    }
    m_shownLength = m_text.size();
}

void ResultBox::showScrolledToEnd()
{
    m_caretWithEnd = false;
    QTextCursor c = textCursor();
    c.setPosition(std::max(document()->characterCount() - 2, 0));
    setTextCursor(c);
    ensureCursorVisible();
    // The box repaints what changed as soon as the run goes on in the event loop, which every
    // run step does at once; painting it here as well would draw each line twice.
}
