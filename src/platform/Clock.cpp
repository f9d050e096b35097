#include "Clock.h"

int64_t Clock::msecsSinceEpoch() const
{
    return QDateTime::currentMSecsSinceEpoch();
}
