/*
 * Computes how many LEDs an arc lights and the order in which they switch, without touching a
 * widget.
 */
#include "RateLevels.h"

#include <cmath>

int rateLevel(int64_t rate, double capacity, bool sendSide)
{
    if (!(capacity > 0))
        return 0;
    const double tenths = std::floor(static_cast<double>(rate) / capacity * 10);
    int level = tenths < 0 ? 0 : tenths > 10 ? 10 : static_cast<int>(tenths);
    // A send rate over 100 lights one LED even below a tenth of the capacity.
    if (sendSide && rate > 100 && level < 1)
        level = 1;
    return level;
}

int32_t rateSpeed(int32_t speed, int32_t connectionBps, int32_t &remembered)
{
    const int32_t s = speed != 0 ? speed : connectionBps;
    if (s != 0)
        remembered = s;
    return remembered;
}

int rateLedSteps(int oldLevel, int newLevel, std::array<RateLedStep, 11> &steps)
{
    int n = 0;
    auto led = [](int i) { return i >= 0 && i <= 9 ? i : -1; };
    if (newLevel > oldLevel) {
        // From 2 to 4 the steps are LEDs 1, 2 and 3, the first already lit; from 0 the first step
        // is -1, a wait alone.
        for (int i = oldLevel; i <= newLevel && n < 11; ++i)
            steps[n++] = {led(i - 1), true};
    } else if (newLevel < oldLevel) {
        for (int i = oldLevel; i >= newLevel && n < 11; --i)
            steps[n++] = {led(i), false};
    }
    return n;
}

int rateLedPicture(int led, bool lit)
{
    const bool red = led <= 5;
    return red ? (lit ? 2 : 1) : (lit ? 4 : 3);
}
