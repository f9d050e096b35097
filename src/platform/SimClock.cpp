/*
 * Counts milliseconds from construction with a QElapsedTimer; sleeps of zero or less return at
 * once.
 */
#include "SimClock.h"

#include <QThread>

RealSimClock::RealSimClock()
{
    m_timer.start();
}

int64_t RealSimClock::nowMs() const
{
    return m_timer.elapsed();
}

void RealSimClock::sleepMs(int64_t ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}
