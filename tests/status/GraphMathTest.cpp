/*
 * Checks the arithmetic of the traffic graph: speed to capacity, byte count to the y coordinate of
 * a bar's top, that coordinate to a colour, and history index to x position.
 */
#include "status/GraphMath.h"

#include <gtest/gtest.h>

namespace {
TEST(GraphMath, CapacityIsAnEighthRoundedHalfToEven)
{
    EXPECT_EQ(GraphMath::capacity(57600), 7200);
    EXPECT_EQ(GraphMath::capacity(0), 0);
    // Rounding halves upwards would give 1 here; the even neighbour is 0.
    EXPECT_EQ(GraphMath::capacity(4), 0);  // 0.5
    EXPECT_EQ(GraphMath::capacity(12), 2); // 1.5
}

struct HeightCase {
    int64_t bytes;
    int32_t capacity;
    int32_t height;
};

void PrintTo(const HeightCase &c, std::ostream *os)
{
    *os << c.bytes << " B of " << c.capacity;
}

class GraphHeightTest : public ::testing::TestWithParam<HeightCase> {};

TEST_P(GraphHeightTest, FromBaseLineToFullScale)
{
    const HeightCase c = GetParam();
    EXPECT_EQ(GraphMath::height(c.bytes, c.capacity), c.height) << c.bytes;
}

// The height is 50 minus the whole part of 35 * bytes / capacity: 3600 of 7200 gives 17.5, cut to
// 17, so 33. Too many bytes stop at 15; negative counts and a capacity of 0 stay at 50.
INSTANTIATE_TEST_SUITE_P(Values, GraphHeightTest,
                         ::testing::Values(HeightCase{7200, 7200, 15}, HeightCase{100, 7200, 50},
                                           HeightCase{206, 7200, 49}, HeightCase{3600, 7200, 33},
                                           HeightCase{1000000, 7200, 15},
                                           HeightCase{-5000, 7200, 50}, HeightCase{0, 7200, 50},
                                           HeightCase{10, 0, 50}));

TEST(GraphMath, BarColoursGrowLighter)
{
    // The green part falls by 5 per pixel downwards: 180 at y 15, 180 - 34 * 5 = 10 at y 49.
    EXPECT_EQ(GraphMath::barColour(15, false), qRgb(0, 180, 255));
    EXPECT_EQ(GraphMath::barColour(15, true), qRgb(255, 180, 0));
    EXPECT_EQ(GraphMath::barColour(49, false), qRgb(0, 10, 255));
    EXPECT_EQ(GraphMath::barColour(49, true), qRgb(255, 10, 0));
}

TEST(GraphMath, NewestPointStandsAtTheRight)
{
    EXPECT_EQ(GraphMath::x(1), 123);
    // Points stand two pixels apart: 123 - 61 * 2 = 1.
    EXPECT_EQ(GraphMath::x(62), 1);
}
} // namespace
