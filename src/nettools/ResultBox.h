#pragma once

#include "platform/system/EventWait.h"

#include <QPlainTextEdit>

// A result box of the network tools: a locked multi-line box without line wrapping, white
// bold text on black. It keeps its text as the tools write it (lines end in CR LF) and shows
// it; the run that writes into it can be cancelled through it. While the box is not on screen
// only its text is kept: the shown document catches up, caret and scroll included, when the
// box shows.
class ResultBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ResultBox(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void appendText(const QString &text);
    // Puts the caret one character before the end, so the end shows.
    void scrollToEnd();

    // The stop of the run writing here; cleared when a run starts.
    RunCancel &runCancel() { return m_cancel; }

signals:
    // The text was replaced or extended.
    void resultChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showText();
    void showScrolledToEnd();

    QString m_text;
    RunCancel m_cancel;
    // How much of m_text the document shows, -1 when it shows an older text; and whether the
    // caret is to go to the end when the box shows.
    qsizetype m_shownLength = 0;
    bool m_scrollWhenShown = false;
    bool m_caretWithEnd = true;
};
