#pragma once

#include "platform/SystemTime.h"

// Sets the clock through timedated's SetTime on the system bus; where timedated cannot be
// reached, by clock_settime, which needs the right to set the time. It lives with the
// program's start-up only, so no test binary can contain it.
class TimedatedSystemTime : public SystemTime {
public:
    Result setTime(int64_t msecsUtc) override;
};
