#pragma once

#include <QColor>
#include <QImage>

class QPainter;

// Pixel-exact drawing for the skins. A line runs from its first point towards its second
// and leaves the second point itself unpainted, so that lines joined end to start make
// one path; a polyline paints every point but the last.
namespace PixelDraw {

// A grey of the given value (red = green = blue).
inline QColor grey(int value)
{
    return QColor(value, value, value);
}

void line(QImage &image, int x1, int y1, int x2, int y2, const QColor &color);
void polyline(QImage &image, std::initializer_list<QPoint> points, const QColor &color);
void point(QImage &image, int x, int y, const QColor &color);

// The same rule for horizontal and vertical lines drawn with a painter.
void line(QPainter &painter, int x1, int y1, int x2, int y2, const QColor &color);

} // namespace PixelDraw
