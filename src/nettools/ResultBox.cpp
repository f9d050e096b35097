#include "ResultBox.h"

#include <QTextCursor>

namespace {

// Line ends show as the box's own; a CR of a CR LF pair (or a stray one) is not drawn.
QString shown(QString text)
{
    text.remove(u'\r');
    return text;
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
    emit resultChanged();
}

void ResultBox::appendText(const QString &text)
{
    if (text.isEmpty())
        return;
    m_text += text;
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    c.insertText(shown(text));
    emit resultChanged();
}

void ResultBox::scrollToEnd()
{
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::End);
    if (c.position() > 0)
        c.setPosition(c.position() - 1);
    setTextCursor(c);
    ensureCursorVisible();
    repaint();
}
