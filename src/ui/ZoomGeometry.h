#pragma once

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <optional>

// A screen rectangle as the drawing calls take it: right and bottom are exclusive, and
// right may lie left of left (a rectangle growing from the right edge).
struct WinRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static WinRect fromQRect(const QRect &r)
    {
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    // The covered area with its edges in order.
    QRect toQRect() const;
    bool operator==(const WinRect &) const = default;
};

// The geometry of the zoom animation, free of windows so that it can be checked alone.
namespace ZoomGeometry {

// Anchor 10 and 11 mean the tray notification area.
inline bool isTrayAnchor(int32_t anchor)
{
    return anchor == 10 || anchor == 11;
}

// The one-pixel anchor rectangle of a point anchor: 0-9 points of the desktop rectangle,
// 12 the cursor, 13 the top-left corner of the active window (the desktop's top-left
// corner when there is none), any other value the desktop's top-left corner.
WinRect anchorRect(int32_t anchor, const WinRect &desktop, const QPoint &cursor,
                   const std::optional<QPoint> &activeTopLeft);

// The strip the tray anchor zooms from and to: a one-pixel column at the horizontal middle
// of the notification area; from (0, 0) to (1, 0) when there is no notification area.
WinRect trayStrip(const WinRect &notificationArea);

// How many rectangles the explode effect draws: the tray always 900, a point anchor its
// steps or 900 when they are 0 or less.
int explodeCount(int32_t anchor, int16_t steps);

// Rectangle i (1 to count) of the explode effect of the given figure (mode) growing into
// the window rectangle; nothing for a figure outside 0-9.
std::optional<WinRect> explodeRect(int32_t mode, int i, int count, const WinRect &window);

} // namespace ZoomGeometry
