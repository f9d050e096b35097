#include "MsgBox.h"

#include "BoxWait.h"
#include "MsgBoxQueue.h"
#include "MsgBoxStyle.h"
#include "UiHooks.h"
#include "frmMsgBox1.h"

#include <QEventLoop>

namespace {
MsgBoxSink *g_sink = nullptr;
} // namespace

int16_t &MsgBoxResult()
{
    static int16_t result = 0;
    return result;
}

void setMsgBoxSink(MsgBoxSink *sink)
{
    g_sink = sink;
}
MsgBoxSink *msgBoxSink()
{
    return g_sink;
}

int16_t ShowMsgBox(const QString &text, int32_t style, const QString &title, int32_t timeout,
                   int16_t escAnswer)
{
    MsgBoxResult() = 0;
    if (g_sink) {
        MsgBoxResult() = g_sink->answer(text, style, title, timeout);
        return MsgBoxResult();
    }
    MsgBoxQueue &queue = MsgBoxQueue::instance();
    bool joined = false;
    const std::shared_ptr<MsgBoxRequest> request =
        queue.request(text, style, title, timeout, &joined);
    if (!joined) {
        request->escAnswer = escAnswer;
        if (const auto &shown = UiHooks::instance().msgBoxShown)
            shown(text, style, title, timeout);
        frmMsgBox1::present();
    }
    // No window goes away under the handler that called this while the box waits.
    const BoxWait wait;
    while (!request->answered) {
        // Timers and the other windows go on while the box waits.
        QEventLoop loop;
        request->waiters.append(&loop);
        loop.exec();
        request->waiters.removeOne(&loop);
        if (!request->answered) {
            // Event processing was stopped (the program ends): no answer will come.
            queue.abandon(request);
            frmMsgBox1::present();
        }
    }
    if (const auto &answered = UiHooks::instance().msgBoxAnswered; !joined && answered)
        answered(text, request->answer, request->timedOut);
    MsgBoxResult() = request->answer;
    return request->answer;
}
