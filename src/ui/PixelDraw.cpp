/*
 * Paints one-pixel lines into an image or through a painter, leaving out each line's end point.
 * Image lines go from walk to point, which drops pixels outside the image; painter lines become
 * filled rectangles, a single one for a straight line and one per pixel for a slanted one.
 */
#include "PixelDraw.h"

#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace PixelDraw {

namespace {
// Calls f for every point from (x1, y1) up to, not including, (x2, y2) (Bresenham).
template <class F> void walk(int x1, int y1, int x2, int y2, F f)
{
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    while (x != x2 || y != y2) {
        f(x, y);
        // Taken once before either step, so that both tests judge the same error; when both hold,
        // the step is diagonal.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}
} // namespace

void point(QImage &image, int x, int y, const QColor &color)
{
    if (x >= 0 && y >= 0 && x < image.width() && y < image.height())
        image.setPixelColor(x, y, color);
}

void line(QImage &image, int x1, int y1, int x2, int y2, const QColor &color)
{
    walk(x1, y1, x2, y2, [&](int x, int y) { point(image, x, y, color); });
}

void line(QPainter &painter, int x1, int y1, int x2, int y2, const QColor &color)
{
    if (y1 == y2 && x1 != x2) {
        // QRect includes both corner points, so the end is moved by one: 4 to 10 fills 4 to 9, and
        // 10 to 4 fills 5 to 10.
        const int from = x1 < x2 ? x1 : x2 + 1, to = x1 < x2 ? x2 - 1 : x1;
        painter.fillRect(QRect(QPoint(from, y1), QPoint(to, y1)), color);
    } else if (x1 == x2 && y1 != y2) {
        const int from = y1 < y2 ? y1 : y2 + 1, to = y1 < y2 ? y2 - 1 : y1;
        painter.fillRect(QRect(QPoint(x1, from), QPoint(x1, to)), color);
    } else {
        // A line of no length also comes here and paints nothing.
        walk(x1, y1, x2, y2, [&](int x, int y) { painter.fillRect(QRect(x, y, 1, 1), color); });
    }
}

void polyline(QImage &image, std::initializer_list<QPoint> points, const QColor &color)
{
    const QPoint *prev = nullptr;
    for (const QPoint &p : points) {
        if (prev)
            line(image, prev->x(), prev->y(), p.x(), p.y(), color);
        prev = &p;
    }
}

} // namespace PixelDraw
