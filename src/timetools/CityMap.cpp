/*
 * Shows a map bitmap with a marker over it. CityMarkerDraw only stores the point and requests a
 * repaint; painting then composes the picture anew from both.
 */
#include "CityMap.h"

#include "platform/media/ProgramResources.h"
#include "services/ListRecords.h"

#include <QPainter>

CityMap::CityMap(QWidget *parent)
    : QWidget(parent), m_map(ProgramResources::bitmap(QStringLiteral("WORLDMAP")))
{
    setFixedSize(CityRecord::kMapWidth, CityRecord::kMapHeight);
}

void CityMap::CityMarkerDraw(int x, int y)
{
    m_marker = QPoint(x, y);
    update();
}

QImage CityMap::picture() const
{
    // Drawn on a fresh image, so m_map stays unmarked and a moved marker leaves no trace.
    QImage out(size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    p.drawImage(0, 0, m_map);
    p.setPen(QColor(255, 0, 0));
    p.drawEllipse(m_marker, 10, 10);
    p.drawLine(0, m_marker.y(), width() - 1, m_marker.y());
    p.drawLine(m_marker.x(), 0, m_marker.x(), height() - 1);
    return out;
}

void CityMap::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, picture());
}
