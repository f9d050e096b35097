#pragma once

#include <array>
#include <cstdint>

// The arithmetic of the level LEDs beside the traffic graph: two arcs of ten LEDs, index 0
// at the bottom; level n lights LEDs 0 to n - 1.

// The level 0-10 of a rate (bytes per second) against the line capacity (bytes per
// second): whole tenths, rounded down. No capacity gives 0. On the send side a rate above
// 100 that would show nothing shows level 1.
int rateLevel(int64_t rate, double capacity, bool sendSide);

// The speed the levels use: the argument, else the connection's speed; a non-zero result
// becomes the remembered speed, and with none the remembered one is used.
int32_t rateSpeed(int32_t speed, int32_t connectionBps, int32_t &remembered);

// One step of an arc's movement: LED led (-1: none) gets its lit or dark picture, then the
// arc waits 15 ms.
struct RateLedStep {
    int led = -1;
    bool lit = false;
};
constexpr int kRateLedStepWaitMs = 15;

// The steps from the old to the new level: rising lights old - 1 ... new - 1, falling
// darkens old ... new, each step with its wait (so the first step addresses an LED that is
// already as it should be, or none). An unchanged level takes no steps. Returns the count.
int rateLedSteps(int oldLevel, int newLevel, std::array<RateLedStep, 11> &steps);

// The picture of LED led in the level-LED image list (1 dark red, 2 red, 3 dark green,
// 4 green): LEDs 0 to 5 are red, 6 to 9 green.
int rateLedPicture(int led, bool lit);
