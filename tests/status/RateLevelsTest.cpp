/*
 * Checks the arithmetic behind the rate LEDs without any window. A rate becomes a level in tenths
 * of the capacity, a missing line speed falls back on the last known one, and a change of level
 * becomes a list of LED steps. The steps are compared as short texts.
 */
#include "status/RateLevels.h"

#include <gtest/gtest.h>

#include <string>

namespace {
struct LevelCase {
    int64_t rate;
    double capacity;
    bool send;
    int level;
};

void PrintTo(const LevelCase &c, std::ostream *os)
{
    *os << c.rate << " B/s of " << c.capacity << (c.send ? " sent" : " received");
}

class RateLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(RateLevelTest, TenthsOfTheCapacity)
{
    const LevelCase c = GetParam();
    EXPECT_EQ(rateLevel(c.rate, c.capacity, c.send), c.level) << c.rate << " of " << c.capacity;
}

// A received rate counts full tenths only: 719 of 7200 gives 0, 720 gives 1, and more than the
// capacity stays at 10. A small sent rate can still reach 1, as 150 does.
INSTANTIATE_TEST_SUITE_P(
    Values, RateLevelTest,
    ::testing::Values(LevelCase{3600, 7200, false, 5}, LevelCase{7200, 7200, false, 10},
                      LevelCase{90000, 7200, false, 10}, LevelCase{719, 7200, false, 0},
                      LevelCase{720, 7200, false, 1}, LevelCase{150, 7200, true, 1},
                      LevelCase{150, 7200, false, 0}, LevelCase{100, 7200, true, 0},
                      LevelCase{5000, 0, false, 0}, LevelCase{5000, 0, true, 0},
                      LevelCase{-800, 7200, false, 0}));

TEST(RateSpeed, RemembersTheLastKnownSpeed)
{
    int32_t remembered = 0;
    EXPECT_EQ(rateSpeed(0, 0, remembered), 0);
    EXPECT_EQ(rateSpeed(0, 57600, remembered), 57600);
    EXPECT_EQ(rateSpeed(0, 0, remembered), 57600);
    // A first argument other than 0 wins over the second and is remembered in its place.
    EXPECT_EQ(rateSpeed(28800, 57600, remembered), 28800);
    EXPECT_EQ(remembered, 28800);
}

// "+2" lights LED 2, "-4" darkens LED 4, "." only waits.
std::string steps(int from, int to)
{
    // Eleven is the longest way: one wait and ten LEDs from level 0 to 10.
    std::array<RateLedStep, 11> s;
    const int n = rateLedSteps(from, to, s);
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (!out.empty())
            out += ' ';
        out += s[i].led < 0 ? std::string(".") : (s[i].lit ? "+" : "-") + std::to_string(s[i].led);
    }
    return out;
}

// The walk starts at LED from - 1 going up and at LED from going down. Where that is -1 or 10
// there is no such LED, and the step only waits.
TEST(RateLedSteps, OneWaitAheadThenOneLedPerStep)
{
    EXPECT_EQ(steps(2, 5), "+1 +2 +3 +4");
    EXPECT_EQ(steps(5, 2), "-5 -4 -3 -2");
    EXPECT_EQ(steps(0, 2), ". +0 +1");
    EXPECT_EQ(steps(10, 8), ". -9 -8");
    EXPECT_EQ(steps(0, 10), ". +0 +1 +2 +3 +4 +5 +6 +7 +8 +9");
    EXPECT_EQ(steps(4, 4), "");
}

TEST(RateLedPicture, RedBelowGreenAbove)
{
    EXPECT_EQ(rateLedPicture(0, false), 1);
    EXPECT_EQ(rateLedPicture(5, true), 2);
    EXPECT_EQ(rateLedPicture(6, false), 3);
    EXPECT_EQ(rateLedPicture(9, true), 4);
}
} // namespace
