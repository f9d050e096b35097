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
    if (m_drawn == caption)
        return;
    m_drawn = caption;
    // The rates come back to the same few texts: each is drawn once.
    if (const QImage *kept = m_pictures.object(caption)) {
        m_surface.Picture = *kept;
        update();
        return;
    }
    cLogo logo;
    logo.setCaption(caption);
    logo.setStartColor(0);
    logo.setEndColor(0);
    logo.setDrawingObject(&m_surface);
    logo.Draw();
    m_pictures.insert(caption, new QImage(m_surface.Picture));
}

void RateCaption::forget()
{
    m_drawn.reset();
    m_pictures.clear();
}

void RateCaption::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_surface.Picture);
}
