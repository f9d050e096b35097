/*
 * Gives the timedated setter the system bus and a clock_settime function to work with.
 */
#include "TimedatedSystemTime.h"

#include <cerrno>
#include <ctime>

namespace {
SystemTime::Result byClockSettime(int64_t msecsUtc)
{
    timespec ts{};
    // 1500 ms gives 1 s and 500,000,000 ns.
    ts.tv_sec = time_t(msecsUtc / 1000);
    ts.tv_nsec = long(msecsUtc % 1000) * 1000000L;
    if (clock_settime(CLOCK_REALTIME, &ts) == 0)
        return {};
    return clockSettimeRefusal(errno);
}
} // namespace

TimedatedSystemTime::TimedatedSystemTime()
    : TimedatedSetter(QDBusConnection::systemBus(), byClockSettime)
{
}
