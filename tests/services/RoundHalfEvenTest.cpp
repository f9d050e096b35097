/*
 * Checks rounding to the nearest whole number with ties going to the even neighbour, first from
 * double to double and then into 32-bit and 16-bit integers, where an ok flag tells whether the
 * rounded value fits.
 */
#include "services/RoundHalfEven.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour)
{
    struct Case {
        double in;
        double out;
    };
    // 4503599627370497 is 2^52 + 1, so large that adding 0.5 would already land on a neighbour; it
    // must come back unchanged.
    const Case cases[] = {
        {0.5, 0},           {1.5, 2},
        {2.5, 2},           {3.5, 4},
        {-0.5, -0},         {-1.5, -2},
        {-2.5, -2},         {2.4999, 2},
        {2.5001, 3},        {-2.5001, -3},
        {7.0, 7},           {0.0, 0},
        {1e15 + 0.5, 1e15}, {4503599627370497.0, 4503599627370497.0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
    EXPECT_TRUE(std::isnan(roundHalfEven(std::nan(""))));
    EXPECT_EQ(roundHalfEven(std::numeric_limits<double>::infinity()),
              std::numeric_limits<double>::infinity());
}

TEST(RoundHalfEven, WholeNumberKindsReportWhatDoesNotFit)
{
    struct Case {
        double in;
        bool ok32;
        int32_t v32;
        bool ok16;
        int16_t v16;
    };
    // The range is judged after rounding: 2147483647.5 becomes 2147483648 and fails, while
    // -2147483648.5 becomes -2147483648 and fits. A misfit gives 0.
    const Case cases[] = {
        {2.5, true, 2, true, 2},
        {-32768.4, true, -32768, true, -32768},
        {32767.5, true, 32768, false, 0}, // 32768 is even: rounds out of the 16-bit range
        {32766.5, true, 32766, true, 32766},
        {2147483647.4, true, 2147483647, false, 0},
        {2147483647.5, false, 0, false, 0},
        {-2147483648.5, true, std::numeric_limits<int32_t>::min(), false, 0},
        {std::nan(""), false, 0, false, 0},
    };
    for (const auto &c : cases) {
        // Starts as the opposite of the expected flag, so the function has to set it.
        bool ok = !c.ok32;
        EXPECT_EQ(roundHalfEvenToInt32(c.in, &ok), c.v32) << c.in;
        EXPECT_EQ(ok, c.ok32) << c.in;
        ok = !c.ok16;
        EXPECT_EQ(roundHalfEvenToInt16(c.in, &ok), c.v16) << c.in;
        EXPECT_EQ(ok, c.ok16) << c.in;
    }
    EXPECT_EQ(roundHalfEvenToInt32(1.5), 2);
}
