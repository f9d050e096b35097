#include "RateCaption.h"

#include <QPainter>

RateCaption::RateCaption(QWidget *parent, const QRect &geometry) : QWidget(parent)
{
    setGeometry(geometry);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_surface.Picture = QImage(geometry.size(), QImage::Format_RGB32);
    m_surface.Picture.fill(Qt::black);
    m_surface.Refresh = [this] { update(); };
}

void RateCaption::drawCaption(const QString &caption)
{
    cLogo logo;
    logo.setCaption(caption);
    logo.setStartColor(0);
    logo.setEndColor(0);
    logo.setDrawingObject(&m_surface);
    logo.Draw();
}

void RateCaption::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_surface.Picture);
}
