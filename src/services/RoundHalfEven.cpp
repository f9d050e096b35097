/*
 * Takes the floor and compares the remainder with one half; the integer versions share a template
 * that checks the range after rounding.
 */
#include "RoundHalfEven.h"

#include <cmath>
#include <limits>

double roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const double below = std::floor(value);
    const double diff = value - below;
    if (diff < 0.5)
        return below;
    if (diff > 0.5)
        return below + 1.0;
    // fmod keeps the sign, but only zero matters here: -2.5 has floor -3, remainder -1, so the
    // result is -2.
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

namespace {

template <class T> T roundToRange(double value, bool *ok)
{
    const double r = roundHalfEven(value);
    const bool fits = std::isfinite(r) && r >= double(std::numeric_limits<T>::min()) &&
                      r <= double(std::numeric_limits<T>::max());
    if (ok)
        *ok = fits;
    return fits ? static_cast<T>(r) : T(0);
}

} // namespace

int32_t roundHalfEvenToInt32(double value, bool *ok)
{
    return roundToRange<int32_t>(value, ok);
}

int16_t roundHalfEvenToInt16(double value, bool *ok)
{
    return roundToRange<int16_t>(value, ok);
}
