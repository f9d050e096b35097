/*
 * Paints a single pixmap on black and reports left clicks released inside the widget.
 */
#include "ImageElement.h"

#include <QMouseEvent>
#include <QPainter>

ImageElement::ImageElement(QWidget *parent, const QRect &geometry) : QWidget(parent)
{
    // Qt no longer clears the background, so paintEvent must fill the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (geometry.isValid())
        setGeometry(geometry);
}

bool ImageElement::setPicture(const QPixmap &picture)
{
    // Copies of one pixmap share the key; equal images loaded separately count as different.
    if (picture.cacheKey() == m_picture.cacheKey())
        return false;
    m_picture = picture;
    update();
    return true;
}

void ImageElement::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!m_picture.isNull())
        p.drawPixmap(0, 0, m_picture);
}

void ImageElement::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}
