#pragma once

#include "platform/system/ProcessInstance.h"

#include <cstdint>

// What the rate LEDs keep for the whole run, and their wait between two LED steps. Tests
// and benchmarks replace the instance to count the waits instead of sleeping.
class RateLedsHost {
public:
    virtual ~RateLedsHost() = default;
    // Waits so that each step of an arc can be seen; other events run meanwhile.
    virtual void pause(int ms);

    // The last line speed that was not 0, bit/s.
    int32_t rememberedSpeed = 0;

    static RateLedsHost &instance() { return ProcessInstance<RateLedsHost>::get(); }
};

// The rate captions and the two level-LED arcs of the open status window: receive and send
// rate in bytes per second, speed in bit/s (0: lineSpeed, the connection's own). A caption is drawn
// only when its rate changed; an arc moves one LED per 15 ms step. A call that comes while
// the arcs of an earlier one still step draws the captions and leaves the arcs alone.
void RateLeds(int64_t &receiveRate, int64_t &sendRate, int32_t speed, int64_t lineSpeed);
