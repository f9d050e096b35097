#include "RateCaption.h"

#include <QPainter>

#include <cstring>

RateCaption::RateCaption(QWidget *parent, const QRect &geometry) : QWidget(parent)
{
    setGeometry(geometry);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_surface.Picture = QImage(geometry.size(), QImage::Format_RGB32);
    m_surface.Picture.fill(Qt::black);
    m_surface.Refresh = [this] { update(); };
    m_logo.setStartColor(0);
    m_logo.setEndColor(0);
    m_logo.setDrawingObject(&m_surface);
}

void RateCaption::drawCaption(const QString &caption)
{
    if (m_drawn == caption)
        return;
    m_drawn = caption;
    // The rates come back to the same few texts: each is drawn once. The pixels are copied
    // both ways, so that the picture keeps its own memory and the painter set up on it.
    QImage &picture = m_surface.Picture;
    if (const QImage *kept = m_pictures.object(caption)) {
        std::memcpy(picture.bits(), kept->constBits(), size_t(picture.sizeInBytes()));
        update();
        return;
    }
    m_logo.setCaption(caption);
    m_logo.Draw();
    m_pictures.insert(caption, new QImage(picture.copy()));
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
