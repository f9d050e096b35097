/*
 * Splits byte counts and seconds into counter glyphs without touching a widget. Both paths clean
 * the input, round it to a whole number and only then take digits by division, so carries are
 * settled before a digit is chosen.
 */
#include "LedFace.h"

#include "services/RoundHalfEven.h"

#include <cmath>

namespace {
// Counters take values far below this; it keeps the whole-number arithmetic in range.
constexpr double kLargest = 1e15;

double sane(double value)
{
    // NaN, infinity and negative input show as zero.
    if (!std::isfinite(value) || value < 0)
        return 0;
    return std::min(value, kLargest);
}
} // namespace

LedByteFace ledByteFace(double bytes, double kilo)
{
    LedByteFace face;
    double value = sane(bytes);
    int unit = 0;
    while (value >= 1000 && unit < 3) {
        value /= kilo;
        ++unit;
    }
    // "000.00": whole hundredths, halves away from zero as the number formats round.
    int64_t hundredths = std::llround(value * 100);
    // Rounding can lift a value that passed the loop: 999.996 gives 100000 hundredths, so it is
    // divided once more. In GB no unit is left and the dashes follow.
    if (hundredths >= 100000 && unit < 3) {
        value /= kilo;
        ++unit;
        hundredths = std::llround(value * 100);
    }
    if (hundredths >= 100000) {
        face.element.fill(LedGlyph{LedGlyph::Dash, 0});
        face.overflow = true;
        face.unit = unit;
        return face;
    }
    const int h = static_cast<int>(hundredths);
    face.element[0] = LedGlyph::digit(h / 10000);
    face.element[1] = LedGlyph::digit(h / 1000 % 10);
    face.element[2] = LedGlyph::digit(h / 100 % 10);
    face.element[3] = LedGlyph::digit(h / 10 % 10);
    face.element[4] = LedGlyph::digit(h % 10);
    // As long as "##0.00" is shorter than six characters, its missing places are blank.
    const int whole = h / 100;
    // 5.25 blanks the hundreds and tens; 0.50 keeps the zero before the point.
    const int blanks = whole < 10 ? 2 : whole < 100 ? 1 : 0;
    for (int i = 0; i < blanks; ++i)
        face.element[i] = LedGlyph{LedGlyph::Blank, 0};
    face.element[5] = LedGlyph::unit(unit);
    face.unit = unit;
    return face;
}

LedTimeFace ledTimeFace(double seconds, int32_t sorte)
{
    const double value = sane(seconds);
    const auto s = static_cast<int64_t>(roundHalfEven(value));
    const int64_t M = s / 60;
    // For 59.6 s the total rounds to 60, so M is 1 and the remainder -0.4 rounds to 0: the face
    // reads 00:01:00, not 00:00:60.
    const auto sec = std::max<int64_t>(0, static_cast<int64_t>(roundHalfEven(value - 60.0 * M)));
    const int64_t H = M / 60;
    const int64_t min = M - 60 * H;
    // Values above 9 become 10 before narrowing, so a huge hour count turns Empty instead of
    // wrapping to a digit.
    auto d = [](int64_t n) { return LedGlyph::digit(n > 9 ? 10 : static_cast<int>(n)); };

    LedTimeFace face;
    if (sorte == 0) {
        face.count = 6;
        face.element = {d(H / 10), d(H % 10), d(min / 10), d(min % 10), d(sec / 10), d(sec % 10)};
    } else {
        face.count = 5;
        face.element = {d(H / 100),  d(H / 10 % 10), d(H % 10),
                        d(min / 10), d(min % 10),    LedGlyph{LedGlyph::Empty, 0}};
    }
    return face;
}
