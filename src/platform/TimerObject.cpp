#include "TimerObject.h"

TimerObject::TimerObject(QObject *parent) : QObject(parent)
{
    // Coarse timers may fire a little late, which lets the system bundle wake-ups.
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TimerObject::ThatTime);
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
