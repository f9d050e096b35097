#include "TrafficGraph.h"

#include "GraphMath.h"

#include <QPainter>

#include <algorithm>
#include <iterator>

namespace {
constexpr QRgb kGrid = qRgb(64, 64, 64);

// A bar two pixels wide (x - 1 and x) from the base line up to its height.
void bar(QImage &image, int32_t x, int32_t height, bool send)
{
    if (height >= GraphMath::kBase)
        return;
    const QRgb c = GraphMath::barColour(height, send);
    const int from = std::max(x - 1, 0), to = std::min(x, image.width() - 1);
    if (from > to)
        return;
    uchar *bits = image.bits();
    const qsizetype perLine = image.bytesPerLine();
    for (int y = std::max(height, 0); y <= GraphMath::kBase; ++y) {
        auto *line = reinterpret_cast<QRgb *>(bits + y * perLine);
        for (int xx = from; xx <= to; ++xx)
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
    int top = GraphMath::kBase;
    for (int j = 1; j <= GraphMath::kPoints; ++j) {
        top = std::min({top, rx[j], tx[j]});
        if (rx[j] < tx[j]) {
            bar(m_picture, x[j], rx[j], false);
            bar(m_picture, x[j], tx[j], true);
        } else {
            bar(m_picture, x[j], tx[j], true);
            bar(m_picture, x[j], rx[j], false);
        }
    }
    // Only the rows that held or hold a bar change: the icons and labels on the graph, above
    // and below them, are not painted again.
    const int from = std::min(top, m_barsTop);
    m_barsTop = std::max(top, 0);
    update(QRect(0, std::max(from, 0), width(), GraphMath::kBase - std::max(from, 0) + 1));
}

void TrafficGraph::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
    const QColor grid(kGrid);
    p.setPen(grid);
    p.drawLine(0, 15, width() - 1, 15);
    p.drawLine(0, 50, width() - 1, 50);
    QPoint dots[(125 + 1) / 2];
    int n = 0;
    for (int x = 0; x < width() && n < int(std::size(dots)); x += 2)
        dots[n++] = QPoint(x, 34);
    p.drawPoints(dots, n);
}
