#pragma once

#include "platform/EventWait.h"

#include <QPlainTextEdit>

// A result box of the network tools: a locked multi-line box without line wrapping, white
// bold text on black. It keeps its text as the tools write it (lines end in CR LF) and shows
// it; the run that writes into it can be cancelled through it.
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

private:
    QString m_text;
    RunCancel m_cancel;
};
