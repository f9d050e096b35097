#include "EventWait.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimerEvent>

namespace {

// The end of one pause: a timer of its own, so that pauses nest.
class PauseEnd : public QObject {
public:
    explicit PauseEnd(int ms) : m_id(startTimer(ms, Qt::PreciseTimer)) {}
    bool due() const { return m_due; }

protected:
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() != m_id)
            return;
        killTimer(m_id);
        m_due = true;
    }

private:
    int m_id;
    bool m_due = false;
};

// The events the thread is delivering: workers deliver their own events meanwhile.
thread_local int g_deliveries = 0;
int g_pauses = 0;

} // namespace

bool EventNesting::insideWait()
{
    return g_deliveries > 1 || g_pauses > 0 || QThread::currentThread()->loopLevel() > 1;
}

EventNesting::Delivery::Delivery()
{
    ++g_deliveries;
}

EventNesting::Delivery::~Delivery()
{
    --g_deliveries;
}

EventNesting::Pause::Pause()
{
    ++g_pauses;
}

EventNesting::Pause::~Pause()
{
    --g_pauses;
}

bool EventWait::pause(int ms, const RunCancel *cancel)
{
    if (cancel && cancel->isCancelled())
        return false;
    const EventNesting::Pause counted;
    // The stop may go away with its window while this waits.
    const QPointer<RunCancel> stop(const_cast<RunCancel *>(cancel));
    if (ms > 0) {
        // Each round runs what is due and sleeps until the next event. The pause's timer and a
        // cancel are events of this thread, so the round that runs them ends the pause; no
        // extra wake-up is needed to leave.
        PauseEnd end(ms);
        while (!end.due() && !(stop && stop->isCancelled()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } else {
        QCoreApplication::processEvents();
    }
    return !(stop && stop->isCancelled());
}

bool InstantEventWait::pause(int ms, const RunCancel *cancel)
{
    pauses << ms;
    return !(cancel && cancel->isCancelled());
}
