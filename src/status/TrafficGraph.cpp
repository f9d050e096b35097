#include "TrafficGraph.h"

#include "GraphMath.h"

#include <QPainter>

namespace {
constexpr QRgb kGrid = qRgb(64, 64, 64);

// A bar two pixels wide (x - 1 and x) from the base line up to its height.
void bar(QImage &image, int32_t x, int32_t height, bool send)
{
    if (height >= GraphMath::kBase)
        return;
    const QRgb c = GraphMath::barColour(height, send);
    for (int y = height; y <= GraphMath::kBase; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int xx = x - 1; xx <= x; ++xx)
            if (xx >= 0 && xx < image.width())
                line[xx] = c;
    }
}
} // namespace

TrafficGraph::TrafficGraph(QWidget *parent)
    : QWidget(parent), m_picture(125, 65, QImage::Format_RGB32)
{
    setGeometry(30, 80, 125, 65);
    m_picture.fill(Qt::black);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TrafficGraph::drawBars(const std::array<int32_t, 63> &x, const std::array<int32_t, 63> &rx,
                            const std::array<int32_t, 63> &tx)
{
    m_picture.fill(Qt::black);
    for (int j = 1; j <= GraphMath::kPoints; ++j) {
        if (rx[j] < tx[j]) {
            bar(m_picture, x[j], rx[j], false);
            bar(m_picture, x[j], tx[j], true);
        } else {
            bar(m_picture, x[j], tx[j], true);
            bar(m_picture, x[j], rx[j], false);
        }
    }
    update();
}

void TrafficGraph::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
    const QColor grid(kGrid);
    p.setPen(grid);
    p.drawLine(0, 15, width() - 1, 15);
    p.drawLine(0, 50, width() - 1, 50);
    for (int x = 0; x < width(); x += 2)
        p.drawPoint(x, 34);
}
