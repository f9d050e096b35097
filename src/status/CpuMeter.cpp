/*
 * Paints a CPU load as a dial and keeps the result as a picture. showLoad redraws that picture
 * from the untouched face when the load changes, and paintEvent only copies it to the screen.
 */
#include "CpuMeter.h"

#include "services/RoundHalfEven.h"
#include "ui/PixelDraw.h"

#include <QPainter>

#include <cmath>

CpuMeter::CpuMeter(QWidget *parent, const QImage &face)
    : QWidget(parent), m_face(face.convertToFormat(QImage::Format_RGB32)), m_picture(m_face)
{
    setGeometry(2, 190, 50, 50);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CpuMeter::showLoad(int32_t load)
{
    // The same load draws the same picture.
    if (load <= 0 || load == m_shownLoad)
        return;
    m_shownLoad = load;
    draw(m_picture, m_face, load);
    update();
}

void CpuMeter::draw(QImage &image, const QImage &face, int32_t load)
{
    const int W = face.width(), H = face.height();
    const int xc = roundHalfEvenToInt32(W / 2.0), yc = roundHalfEvenToInt32(H / 2.0);
    // Full load is about three quarters of a turn: 100 / 133 of 360 degrees is 271, clockwise from
    // the bottom over the left and the top to the right.
    const float a = 2.0f * float(M_PI) * float(load) / 133.0f - float(M_PI) / 2.0f;
    image = face;

    // The pie runs counter-clockwise from the bottom to the radial through the load's end
    // point and hides the face beyond the load.
    const int px = roundHalfEvenToInt32(xc - xc * std::cos(a));
    const int py = roundHalfEvenToInt32(yc - xc * std::sin(a));
    const double end = std::atan2(double(yc - py), double(px - xc)) * 180.0 / M_PI;
    // On a 50 x 50 face, load 50 ends at point (7, 7), which is 135 degrees; 135 - 270 = -135
    // becomes a span of 225. Load 100 leaves a span of 90.
    double span = end - 270.0;
    while (span <= 0)
        span += 360.0;
    {
        // The block ends this painter before the lines are drawn into the same image.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
        // Qt counts pie angles in sixteenths of a degree, counter-clockwise from the right.
        p.drawPie(QRect(5, 5, W - 11, H - 11), 270 * 16, qRound(span * 16));
    }
    using PixelDraw::line;
    const QColor yellow(255, 255, 0), red(255, 0, 0);
    line(image, xc, H - 6, xc, 4, yellow);
    line(image, 5, yc, W - 5, yc, yellow);
    line(image, 11, H - 11, W - 10, 10, red);
    line(image, 10, 10, xc, yc, red);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    // Drawn last, so that it covers the middle of the pie and the lines.
    p.drawEllipse(QRect(12, 12, 25, 25));
}

void CpuMeter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
}
