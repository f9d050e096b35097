/*
 * Turns elapsed time into whole pixel steps, less those already made, and stops at the target.
 */
#include "PageSlide.h"

#include <algorithm>
#include <cstdlib>

int PageSlide::advance(int64_t elapsedMs, int target)
{
    const int64_t due = std::max<int64_t>(elapsedMs, 0) / kPixelMs - m_steps;
    const int64_t n = std::min<int64_t>(due, std::abs(int64_t(target) - m_x));
    if (n > 0) {
        m_x += int(target > m_x ? n : -n);
        m_steps += n;
    }
    return m_x;
}
