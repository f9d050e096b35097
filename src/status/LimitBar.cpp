/*
 * Shows a scale picture with up to two boxes over it. The setters keep the new state and ask for a
 * repaint only if it differs; the widget and the image export share one paint routine, so both get
 * the same content.
 */
#include "LimitBar.h"

#include <QPainter>

namespace {
bool same(const std::optional<LimitBox> &a, const std::optional<LimitBox> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    return a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom && a->red == b->red;
}

void box(QPainter &p, const LimitBox &b)
{
    const QRect r(QPoint(b.left, b.top), QPoint(b.right, b.bottom));
    p.fillRect(r, b.red ? QColor(255, 0, 0) : QColor(0, 0, 0));
    p.setPen(QColor(0, 0, 0));
    p.setBrush(Qt::NoBrush);
    // drawRect covers one pixel more than the width and height given, so right minus left puts the
    // outline on the fill's inclusive corners: left 62 and right 123 outline columns 62 to 123.
    p.drawRect(QRect(b.left, b.top, b.right - b.left, b.bottom - b.top));
}
} // namespace

LimitBar::LimitBar(QWidget *parent) : QWidget(parent)
{
    setGeometry(1, 52, 123, 11);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LimitBar::setPicture(const QPixmap &picture)
{
    if (picture.cacheKey() == m_picture.cacheKey())
        return;
    m_picture = picture;
    update();
}

void LimitBar::setBoxes(const std::optional<LimitBox> &volume, const std::optional<LimitBox> &time)
{
    if (same(volume, m_volume) && same(time, m_time))
        return;
    m_volume = volume;
    m_time = time;
    update();
}

void LimitBar::paint(QPainter &p) const
{
    // Qt does not clear an opaque widget, so black must cover what the picture leaves free.
    p.fillRect(QRect(0, 0, width(), height()), Qt::black);
    p.drawPixmap(0, 0, m_picture);
    if (m_volume)
        box(p, *m_volume);
    if (m_time)
        box(p, *m_time);
}

QImage LimitBar::rendered() const
{
    QImage image(size(), QImage::Format_RGB32);
    QPainter p(&image);
    paint(p);
    return image;
}

void LimitBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p);
}
