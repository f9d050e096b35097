#include "Clock.h"

#include <QElapsedTimer>

int64_t Clock::msecsSinceEpoch() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

int64_t steadyMilliseconds()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}
