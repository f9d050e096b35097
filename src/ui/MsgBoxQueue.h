#pragma once

#include "platform/system/ProcessInstance.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class QEventLoop;

// One request of ShowMsgBox and the calls that wait for its answer.
struct MsgBoxRequest {
    QString text;
    int32_t style = 0;
    QString title;
    int32_t timeout = 0;   // seconds, 0 or less for none
    int16_t escAnswer = 0; // what Esc and a close answer; 0: the default button
    int32_t elapsed = 0;   // whole seconds the box has been shown
    bool answered = false;
    int16_t answer = 0;
    bool timedOut = false; // the time-out answered it, not a button
    QList<QEventLoop *> waiters;

    // One second of the time-out. Without a time-out nothing happens. When the time is up,
    // true is returned (the box answers with its default button); otherwise the countdown
    // text (empty when the default button has no visible caption) and the bar's fill
    // (0-100) move on.
    bool tick(const QString &defaultCaption);
    // The countdown text with that many seconds left.
    static QString countdownText(int32_t secondsLeft, const QString &defaultCaption);
    QString countdown;
    int progress = 0;
};

// The requests of the one message-box window, the latest on top. The window shows the top
// request; a later request takes the window over, and when it has been answered the one
// below it is shown again. A request whose text and style equal a waiting one joins it.
class MsgBoxQueue {
public:
    static MsgBoxQueue &instance() { return ProcessInstance<MsgBoxQueue>::get(); }

    // The request the call waits for: a waiting one with the same text and style, or a
    // new one on top. *joined tells which.
    std::shared_ptr<MsgBoxRequest> request(const QString &text, int32_t style, const QString &title,
                                           int32_t timeout, bool *joined = nullptr);
    // The request the window shows; nullptr when none waits.
    std::shared_ptr<MsgBoxRequest> shown() const;
    // Answers the shown request and ends the waits of its calls; the next one down is shown
    // from then on.
    void answerShown(int16_t answer);
    // Takes one request away unanswered (-1).
    void abandon(const std::shared_ptr<MsgBoxRequest> &request);
    // Ends every wait without an answer (-1): the window went away.
    void abandonAll();
    bool isEmpty() const { return m_stack.isEmpty(); }
    int size() const { return int(m_stack.size()); }

private:
    QList<std::shared_ptr<MsgBoxRequest>> m_stack;
};
