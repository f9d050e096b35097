/*
 * Checks the rules for volume and time limits apart from any window. limitDecision takes a limit
 * record with the seconds and bytes used and gives percentages, the number of a warning text and
 * flags for disarming and re-arming. limitBox turns such a percentage into the rectangle of a bar.
 * The helper limit() fixes the limits at 100 MB and 3600 seconds, so the table varies only
 * switches and usage.
 */
#include "status/LimitDecision.h"

#include <gtest/gtest.h>

namespace {
constexpr double MB = 1024.0 * 1024.0;

// In the cases below a warnung of 0 never warns, 1 warns and asks for the disarmed state to be
// stored, and 2 warns without storing it.
AlarmLimitRecord limit(bool vol, bool zeit, int16_t warnung, bool armed)
{
    AlarmLimitRecord r;
    r.Name = QStringLiteral("Provider");
    r.AlarmActiv = true;
    r.VolActiv = vol;
    r.vol = 100 * MB;
    r.ZeitActiv = zeit;
    r.Zeit = 3600;
    r.Warnung = warnung;
    r.WarnungActiv = armed;
    return r;
}

struct DecisionCase {
    const char *what;
    AlarmLimitRecord limit;
    double seconds;
    double bytes;
    // Volume and time used in whole percent, then the text number: 0 for no warning, 156 for
    // volume, 157 for time.
    int v, t, warnText;
    // storeDisarmed is expected when a warning falls due with Warnung 1, rearm when a disarmed
    // record is below 100 percent again.
    bool storeDisarmed, rearm;
};

void PrintTo(const DecisionCase &c, std::ostream *os)
{
    *os << c.what;
}

class LimitDecisionTest : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(LimitDecisionTest, Decides)
{
    const DecisionCase c = GetParam();
    const LimitDecision d = limitDecision(c.limit, c.seconds, c.bytes);
    EXPECT_TRUE(d.active) << c.what;
    EXPECT_EQ(d.v, c.v) << c.what;
    EXPECT_EQ(d.t, c.t) << c.what;
    EXPECT_EQ(d.warnText, c.warnText) << c.what;
    EXPECT_EQ(d.storeDisarmed, c.storeDisarmed) << c.what;
    EXPECT_EQ(d.rearm, c.rearm) << c.what;
}

// Percentages are cut, not rounded: 99.9 of 100 MB gives 99, so no warning comes early, and usage
// far beyond the limit stops at 100. A limit that is switched off counts 0 percent whatever was
// used, as with 500 MB against an inactive volume limit, while 1800 of 3600 seconds gives 50.
INSTANTIATE_TEST_SUITE_P(
    Values, LimitDecisionTest,
    ::testing::Values(DecisionCase{"99.9 MB of 100", limit(true, false, 2, true), 0, 99.9 * MB, 99,
                                   0, 0, false, false},
                      DecisionCase{"100 MB of 100", limit(true, false, 2, true), 0, 100 * MB, 100,
                                   0, 156, false, false},
                      DecisionCase{"both used up: volume wins", limit(true, true, 2, true), 7200,
                                   200 * MB, 100, 100, 156, false, false},
                      DecisionCase{"time used up", limit(true, true, 1, true), 3600, 10 * MB, 10,
                                   100, 157, true, false},
                      DecisionCase{"once: disarmed stays quiet", limit(true, false, 1, false), 0,
                                   100 * MB, 100, 0, 0, false, false},
                      DecisionCase{"new month re-arms", limit(true, false, 1, false), 0, 1 * MB, 1,
                                   0, 0, false, true},
                      DecisionCase{"never warns", limit(true, true, 0, true), 3600, 100 * MB, 100,
                                   100, 0, false, false},
                      DecisionCase{"re-arm whatever Warnung holds", limit(true, false, 0, false), 0,
                                   0, 0, 0, 0, false, true},
                      DecisionCase{"volume limit off", limit(false, true, 2, true), 1800, 500 * MB,
                                   0, 50, 0, false, false},
                      DecisionCase{"far beyond gives 100", limit(true, false, 2, false), 0, 1e15,
                                   100, 0, 0, false, false}));

TEST(LimitDecision, AlarmOffDecidesNothing)
{
    AlarmLimitRecord r = limit(true, true, 2, false);
    r.AlarmActiv = false;
    const LimitDecision d = limitDecision(r, 1e9, 1e15);
    EXPECT_FALSE(d.active);
    EXPECT_EQ(d.warnText, 0);
    EXPECT_FALSE(d.rearm);
}

TEST(LimitDecision, LimitsOfZeroOrBelowGiveZero)
{
    AlarmLimitRecord r = limit(true, true, 2, true);
    // The record is armed and the usage huge, yet a limit of 0 or below counts as 0 percent:
    // nothing is divided by it and no warning follows.
    r.vol = 0;
    r.Zeit = -5;
    const LimitDecision d = limitDecision(r, 1e9, 1e15);
    EXPECT_EQ(d.v, 0);
    EXPECT_EQ(d.t, 0);
    EXPECT_EQ(d.warnText, 0);
}

TEST(LimitBox, CoversTheUsedShareFromTheRight)
{
    const AlarmLimitRecord one = limit(true, false, 2, true);
    LimitDecision d;
    d.v = 99;
    LimitBox b = limitBox(one, d, true, 123, 11);
    EXPECT_EQ(b.left, 1); // 123 - 121.77
    EXPECT_EQ(b.right, 123);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.bottom, 11);
    EXPECT_FALSE(b.red);

    // Only a full 100 percent turns the box red; at 99 it was not.
    d.v = 100;
    b = limitBox(one, d, true, 123, 11);
    EXPECT_EQ(b.left, 0);
    EXPECT_TRUE(b.red);

    d.v = 0;
    // With nothing used the left edge meets the right edge at 123, so the box is empty.
    EXPECT_EQ(limitBox(one, d, true, 123, 11).left, 123);
}

TEST(LimitBox, TwoBarsShareTheHalfLine)
{
    const AlarmLimitRecord both = limit(true, true, 2, true);
    LimitDecision d;
    d.v = 50;
    d.t = 20;
    // The bool picks the bar: true for volume, false for time. With both limits active the height
    // of 11 is split at 11 / 2 = 5, and the lower bar gets the extra pixel.
    const LimitBox vol = limitBox(both, d, true, 123, 11);
    const LimitBox time = limitBox(both, d, false, 123, 11);
    EXPECT_EQ(vol.top, 0);
    EXPECT_EQ(vol.bottom, 5);
    EXPECT_EQ(time.top, 5);
    EXPECT_EQ(time.bottom, 11);
    EXPECT_EQ(time.left, 98); // 123 - 24.6

    const AlarmLimitRecord onlyTime = limit(false, true, 2, true);
    // With the volume limit off, the time bar takes the whole height instead of the lower part.
    const LimitBox full = limitBox(onlyTime, d, false, 123, 11);
    EXPECT_EQ(full.top, 0);
    EXPECT_EQ(full.bottom, 11);
}
} // namespace
