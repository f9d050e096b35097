/*
 * Steady time counts from the first steadyMs call, which reads about 0, so only the difference
 * between two readings means anything.
 */
#include "Clock.h"

#include <QElapsedTimer>
#include <QThread>

int64_t Clock::msecsSinceEpoch() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

int64_t Clock::steadyMs() const
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

void Clock::sleepMs(int64_t ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}
