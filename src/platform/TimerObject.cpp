#include "TimerObject.h"

TimerObject::TimerObject(QObject *parent) : QObject(parent)
{
    // Coarse timers may fire a little late, which lets the system bundle wake-ups.
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TimerObject::due);
}

void TimerObject::due()
{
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
    m_timer.start(ms);
}
