#include "TimerObject.h"

#include <chrono>
#include <utility>

TimerObject::TimerObject(QObject *parent) : QObject(parent)
{
    // Coarse timers may fire a little late, which lets the system bundle wake-ups.
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TimerObject::due);
}

void TimerObject::due()
{
    if (std::exchange(m_firstDue, false))
        m_timer.setInterval(m_interval); // from now on, from this point of the grid
    // Qt fires no timer again while its own event is still being delivered, so a handler
    // waiting in a nested event loop would stop it. The timer's event only queues the
    // tick and returns; one queued tick at a time, so a late event loop does not catch up
    // with a burst.
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_queued = false;
            if (m_interval > 0)
                emit ThatTime();
        },
        Qt::QueuedConnection);
}

void TimerObject::setInterval(int32_t ms)
{
    if (ms <= 0) {
        m_interval = 0;
        m_timer.stop();
        return;
    }
    if (ms == m_interval && m_timer.isActive())
        return;
    m_interval = ms;
    // The first time-out falls on a multiple of kGridMs of the steady clock, the one the
    // timers run on. A coarse timer keeps the phase it starts with, so timers started this
    // way wake the thread together where their times meet (the 155 ms poll with every third
    // 500 ms tick) instead of a few milliseconds apart.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    const int delay = int((kGridMs - (now + ms) % kGridMs) % kGridMs);
    m_firstDue = delay > 0;
    m_timer.start(ms + delay);
}
