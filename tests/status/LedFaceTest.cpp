/*
 * Checks how a byte count or a duration is split into LED elements. The helper text() turns a face
 * into a short string, one character per element, and the table tests compare it with the expected
 * display. A byte face has three whole digits, two decimals and a unit; a time face has five or
 * six elements, depending on its kind.
 */
#include "status/LedFace.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <string>

namespace {
// One character per element: digit, ' ' blank, '-' dash, '_' nothing; units B k M G.
std::string text(const std::array<LedGlyph, 6> &e, int count)
{
    std::string s;
    // A time face may use fewer than six elements; stopping at count keeps the unused places out
    // of the string.
    for (int i = 0; i < count; ++i) {
        switch (e[i].kind) {
        case LedGlyph::Digit:
            s += char('0' + e[i].value);
            break;
        case LedGlyph::Blank:
            s += ' ';
            break;
        case LedGlyph::Dash:
            s += '-';
            break;
        case LedGlyph::Empty:
            s += '_';
            break;
        case LedGlyph::Unit:
            // The value of a unit element is an index: 0 for B up to 3 for G.
            s += "BkMG"[e[i].value];
            break;
        }
    }
    return s;
}

struct ByteCase {
    double bytes;
    double kilo;
    const char *shown; // hundreds tens units | tenths hundredths | unit
};

void PrintTo(const ByteCase &c, std::ostream *os)
{
    *os << std::setprecision(15) << c.bytes << " B, kilo " << c.kilo;
}

class LedByteFaceTest : public ::testing::TestWithParam<ByteCase> {};

TEST_P(LedByteFaceTest, ShowsDigitsBlanksAndUnit)
{
    const ByteCase c = GetParam();
    const LedByteFace face = ledByteFace(c.bytes, c.kilo);
    EXPECT_EQ(text(face.element, 6), c.shown) << c.bytes << " kilo " << c.kilo;
}

// The unit goes up as soon as the number rounded to two decimals needs a fourth whole digit, not
// at the kilo value: 1000 with kilo 1024 becomes 0.98k, and 999.995 with kilo 1000 rounds to
// 1000.00 and becomes 1.00k. Above G there is no further unit, so dashes appear, and a negative
// count shows as 0.
INSTANTIATE_TEST_SUITE_P(
    Values, LedByteFaceTest,
    ::testing::Values(ByteCase{0, 1024, "  000B"}, ByteCase{999, 1024, "99900B"},
                      ByteCase{1024, 1024, "  100k"}, ByteCase{1000, 1024, "  098k"},
                      ByteCase{1000, 1000, "  100k"}, ByteCase{12.5, 1024, " 1250B"},
                      ByteCase{9.996, 1024, " 1000B"}, ByteCase{100, 1024, "10000B"},
                      ByteCase{1048576, 1024, "  100M"}, ByteCase{123456789, 1000, "12346M"},
                      ByteCase{999.995, 1000, "  100k"}, ByteCase{999.996 * 1024, 1024, "  098M"},
                      ByteCase{999e9, 1000, "99900G"}, ByteCase{1000e9, 1000, "------"},
                      ByteCase{5e15, 1024, "------"}, ByteCase{-5, 1024, "  000B"}));

TEST(LedByteFace, OverflowKeepsNoUnitButMarksIt)
{
    const LedByteFace face = ledByteFace(1e12, 1000);
    EXPECT_TRUE(face.overflow);
    EXPECT_FALSE(ledByteFace(999e9, 1000).overflow);
    EXPECT_EQ(ledByteFace(2048, 1024).unit, 1);
}

struct TimeCase {
    double seconds;
    // Kind 0 shows two hour digits, minutes and seconds; kinds 1 and 2 show three hour digits and
    // minutes.
    int sorte;
    const char *shown;
};

void PrintTo(const TimeCase &c, std::ostream *os)
{
    *os << std::setprecision(15) << c.seconds << " s, kind " << c.sorte;
}

class LedTimeFaceTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(LedTimeFaceTest, ShowsHoursMinutesSeconds)
{
    const TimeCase c = GetParam();
    const LedTimeFace face = ledTimeFace(c.seconds, c.sorte);
    EXPECT_EQ(text(face.element, face.count), c.shown) << c.seconds << " kind " << c.sorte;
}

// Half seconds round to the even neighbour: 2.5 gives 2, but 61.5 gives 62, and 59.5 carries into
// the minute. Hours that outgrow their digits, 100 for kind 0 or 1000 for kind 1, leave the first
// element empty.
INSTANTIATE_TEST_SUITE_P(
    Values, LedTimeFaceTest,
    ::testing::Values(TimeCase{3725, 0, "010205"}, TimeCase{360000, 2, "10000"},
                      TimeCase{360000, 0, "_00000"}, TimeCase{0, 0, "000000"},
                      TimeCase{0, 1, "00000"}, TimeCase{59.5, 0, "000100"},
                      TimeCase{61.5, 0, "000102"}, TimeCase{2.5, 0, "000002"},
                      TimeCase{86399, 0, "235959"}, TimeCase{3599999, 1, "99959"},
                      TimeCase{3600000, 1, "_0000"}, TimeCase{5400, 2, "00130"}));
} // namespace
