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
    setPlainText(shown(text));
    keepGlyphs(document()->firstBlock());
    emit resultChanged();
}

void ResultBox::appendText(const QString &text)
{
    if (text.isEmpty())
        return;
    m_text += text;
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    const QTextBlock from = c.block();
    c.insertText(shown(text));
    keepGlyphs(from);
    emit resultChanged();
}

void ResultBox::scrollToEnd()
{
    QTextCursor c = textCursor();
    c.setPosition(std::max(document()->characterCount() - 2, 0));
    setTextCursor(c);
    ensureCursorVisible();
    // The box repaints what changed as soon as the run goes on in the event loop, which every
    // run step does at once; painting it here as well would draw each line twice.
}
