/*
 * Keeps the waiting requests as a stack with the newest last and ends the waits on them. Requests
 * are shared pointers, so a caller that holds one can still read its answer after it has left the
 * stack. Answering and abandoning both go through finish, which stores the answer before it tells
 * the event loops to quit.
 */
#include "MsgBoxQueue.h"

#include "services/RoundHalfEven.h"

#include <QEventLoop>

bool MsgBoxRequest::tick(const QString &defaultCaption)
{
    const int32_t t = timeout;
    if (t <= 0)
        return false;
    // With a time-out of 3, three ticks count down 3, 2, 1 while the bar goes to 33, 67 and 100;
    // the fourth returns true.
    if (elapsed >= t) {
        timedOut = true;
        return true;
    }
    if (!defaultCaption.isEmpty())
        countdown = countdownText(t - elapsed, defaultCaption);
    ++elapsed;
    progress = roundHalfEvenToInt32(double(elapsed) / t * 100);
    return false;
}

QString MsgBoxRequest::countdownText(int32_t secondsLeft, const QString &defaultCaption)
{
    return QStringLiteral("in %1 sec -> '%2'").arg(secondsLeft).arg(defaultCaption);
}

std::shared_ptr<MsgBoxRequest> MsgBoxQueue::request(const QString &text, int32_t style,
                                                    const QString &title, int32_t timeout,
                                                    bool *joined)
{
    for (const auto &r : m_stack) {
        // A joining call's title and time-out are dropped; those of the first call stay in force.
        if (!r->answered && r->style == style && r->text == text) {
            if (joined)
                *joined = true;
            return r;
        }
    }
    auto r = std::make_shared<MsgBoxRequest>();
    r->text = text;
    r->style = style;
    r->title = title;
    r->timeout = timeout;
    m_stack.append(r);
    if (joined)
        *joined = false;
    return r;
}

std::shared_ptr<MsgBoxRequest> MsgBoxQueue::shown() const
{
    return m_stack.isEmpty() ? nullptr : m_stack.last();
}

namespace {
void finish(MsgBoxRequest &r, int16_t answer)
{
    r.answered = true;
    r.answer = answer;
    for (QEventLoop *loop : r.waiters)
        loop->quit();
}
} // namespace

void MsgBoxQueue::answerShown(int16_t answer)
{
    if (m_stack.isEmpty())
        return;
    const std::shared_ptr<MsgBoxRequest> top = m_stack.takeLast();
    finish(*top, answer);
}

void MsgBoxQueue::abandon(const std::shared_ptr<MsgBoxRequest> &request)
{
    m_stack.removeOne(request);
    finish(*request, -1);
}

void MsgBoxQueue::abandonAll()
{
    // The stack is emptied before the first wait ends; the copy keeps the requests alive
    // meanwhile.
    const auto all = m_stack;
    m_stack.clear();
    for (const auto &r : all)
        finish(*r, -1);
}
