#include "status/PageSlide.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

// The slide as it was taken a pixel at a time: every kPixelMs one pixel towards the target
// of that moment.
struct PixelSlide {
    int x;
    int64_t steps = 0;
    int at(int64_t elapsedMs, int target)
    {
        while (x != target && steps < elapsedMs / PageSlide::kPixelMs) {
            x += target > x ? 1 : -1;
            ++steps;
        }
        return x;
    }
};

TEST(PageSlide, EndsAtItsTargetAfterItsDurationAndNotBefore)
{
    PageSlide slide(-200);
    EXPECT_EQ(slide.advance(0, -100), -200);
    EXPECT_EQ(slide.advance(17, -100), -197);
    EXPECT_EQ(slide.advance(499, -100), -101);
    EXPECT_EQ(slide.advance(500, -100), -100);
    EXPECT_EQ(slide.advance(900, -100), -100); // no overshoot
    EXPECT_EQ(slide.x(), -100);
}

TEST(PageSlide, ALateFrameCatchesUpInOneMove)
{
    PageSlide slide(0);
    EXPECT_EQ(slide.advance(16, -200), -3);
    EXPECT_EQ(slide.advance(400, -200), -80); // a frame 384 ms late
    EXPECT_EQ(slide.advance(1000, -200), -200);
}

TEST(PageSlide, ANewTargetOnTheWayTurnsTheSlideAtTheSameRate)
{
    PageSlide slide(0);
    EXPECT_EQ(slide.advance(250, -200), -50);
    // Back to page 0 from -50: 50 more pixels, due from 250 ms on.
    EXPECT_EQ(slide.advance(300, 0), -40);
    EXPECT_EQ(slide.advance(500, 0), 0);
}

TEST(PageSlide, EveryFrameShowsWhereThePixelSlideIsAtThatTime)
{
    std::mt19937 random(7);
    for (int run = 0; run < 200; ++run) {
        const int start = -100 * int(random() % 3);
        PageSlide paced(start);
        PixelSlide pixels{start};
        int target = -100 * int(random() % 3);
        int64_t t = 0;
        while (t < 3000) {
            t += 1 + random() % 40; // frames at 1 to 40 ms, late ones too
            if (random() % 25 == 0)
                target = -100 * int(random() % 3); // a selection during the slide
            ASSERT_EQ(paced.advance(t, target), pixels.at(t, target))
                << "run " << run << " at " << t << " ms";
        }
    }
}

} // namespace
