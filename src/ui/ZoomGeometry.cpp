/*
 * Computes the rectangles of the zoom animation from plain numbers, keeping no state. anchorRect
 * and trayStrip give the thin rectangles at the far end of the zoom, explodeCount the number of
 * steps, and explodeRect the rectangle of one step. Results may have their edges reversed until
 * toQRect puts them in order.
 */
#include "ZoomGeometry.h"

#include "services/RoundHalfEven.h"

#include <algorithm>

QRect WinRect::toQRect() const
{
    // Left 500 and right 380 become x 380 and width 120.
    const int l = std::min(left, right), r = std::max(left, right);
    const int t = std::min(top, bottom), b = std::max(top, bottom);
    return QRect(l, t, r - l, b - t);
}

namespace ZoomGeometry {

WinRect anchorRect(int32_t anchor, const WinRect &d, const QPoint &cursor,
                   const std::optional<QPoint> &activeTopLeft)
{
    const int midX = roundHalfEvenToInt32((d.right - d.left) / 2.0);
    const int midY = roundHalfEvenToInt32((d.bottom - d.top) / 2.0);
    QPoint p(d.left, d.top);
    switch (anchor) {
    case 0:
        p = {0, 0};
        break;
    case 1:
        p = {midX, 0};
        break;
    case 2:
        // The right edge is exclusive, so a desktop from 0 to 1920 gives 1919, its last column.
        p = {d.right - 1, 0};
        break;
    case 3:
        p = {0, midY};
        break;
    case 4:
    case 9:
        p = {midX, midY};
        break;
    case 5:
        p = {d.right - 1, midY};
        break;
    case 6:
        p = {0, d.bottom - 1};
        break;
    case 7:
        p = {midX, d.bottom - 1};
        break;
    case 8:
        p = {d.right - 1, d.bottom - 1};
        break;
    case 12:
        p = cursor;
        break;
    case 13:
        p = activeTopLeft.value_or(QPoint(d.left, d.top));
        break;
    default:
        break;
    }
    return {p.x(), p.y(), p.x() + 1, p.y() + 1};
}

WinRect trayStrip(const WinRect &area)
{
    // An area from 1800 to 1920 has a half width of 60, so the strip is the column from 1860 to
    // 1861.
    const int left = area.right - roundHalfEvenToInt32((area.right - area.left) / 2.0);
    return {left, area.top, left + 1, area.bottom};
}

int explodeCount(int32_t anchor, int16_t steps)
{
    if (isTrayAnchor(anchor) || steps <= 0)
        return 900;
    return steps;
}

std::optional<WinRect> explodeRect(int32_t mode, int i, int count, const WinRect &win)
{
    // count divides below, so zero must be turned away here.
    if (mode < 0 || mode > 9 || count <= 0)
        return std::nullopt;
    const int L = win.left, T = win.top, R = win.right, B = win.bottom;
    const int16_t w = int16_t(R - L), h = int16_t(B - T);
    // The size grows in proportion to i: a width of 400 at step 3 of 10 gives 120, and at i ==
    // count the full width.
    const int16_t cx = int16_t(roundHalfEvenToInt32(double(w) * i / count));
    const int16_t cy = int16_t(roundHalfEvenToInt32(double(h) * i / count));
    // Centres the current height: top 100, height 200 and cy 50 give 175, so the rectangle spans
    // 175 to 225.
    const int midTop = roundHalfEvenToInt32(T + (h - cy) / 2.0);
    switch (mode) {
    case 0:
        return WinRect{L, midTop, L + w, midTop + cy};
    case 1:
        return WinRect{L, T, L + cx, T + h};
    case 2:
        // The right edge stays fixed and the other moves left, so right is less than left here.
        return WinRect{R, T, R - cx, T + h};
    case 3:
        return WinRect{R, T, R - cx, T + cy};
    case 4:
        return WinRect{R, midTop, R - cx, midTop + cy};
    case 5:
        return WinRect{L, midTop, L + cx, midTop + cy};
    case 6:
        return WinRect{L, T, L + cx, T + cy};
    case 7: {
        const int left = roundHalfEvenToInt32(L + (w - cx) / 2.0);
        return WinRect{left, midTop, left + cx, midTop + cy};
    }
    case 8:
        return WinRect{L, T, L + w, T + cy};
    default:
        return WinRect{L, B - cy, L + w, B}; // 9: from the bottom edge
    }
}

} // namespace ZoomGeometry
