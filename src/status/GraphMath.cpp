/*
 * Converts line speed and byte counts into bar heights and colours, without any state.
 */
#include "GraphMath.h"

#include "services/RoundHalfEven.h"

#include <algorithm>
#include <cmath>

namespace GraphMath {

int32_t capacity(int32_t speed)
{
    return roundHalfEvenToInt32(speed / 8.0);
}

int32_t height(int64_t bytes, int32_t capacity)
{
    if (capacity == 0)
        return kBase;
    // Half load, 4000 of 8000 bytes, gives 50 - 17 = 33; bytes above capacity stay at 15.
    const double h = kBase - std::floor(static_cast<double>(bytes) / capacity * 35);
    return static_cast<int32_t>(std::clamp(h, double(kFull), double(kBase)));
}

QRgb barColour(int32_t height, bool send)
{
    const int g = std::clamp(255 - 5 * height, 0, 255);
    return send ? qRgb(255, g, 0) : qRgb(0, g, 255);
}

} // namespace GraphMath
