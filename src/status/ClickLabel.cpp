/*
 * Turns the release of the left mouse button into a clicked() signal.
 */
#include "ClickLabel.h"

#include <QMouseEvent>

ClickLabel::ClickLabel(QWidget *parent, const QRect &geometry) : QLabel(parent)
{
    // The default QRect is invalid and leaves the geometry alone.
    if (geometry.isValid())
        setGeometry(geometry);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Dragging off the label before the release cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}
