#pragma once

#include "platform/system/TimedatedSetter.h"

// The program's clock setter: timedated on the system bus; where timedated cannot be reached,
// clock_settime, which needs the right to set the time. It lives with the program's start-up
// only, so no test binary can set the machine's clock through it.
class TimedatedSystemTime : public TimedatedSetter {
public:
    TimedatedSystemTime();
};
