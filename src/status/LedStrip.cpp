/*
 * Paints pictures at fixed places on black and answers tool tips by place. Exchanging a picture
 * only marks its rectangle; the paint event and callers with their own painter then share one
 * drawing routine. Elements are only appended, so an index stays valid.
 */
#include "LedStrip.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

LedStrip::LedStrip(QWidget *viewport, const QSize &size) : QWidget(viewport)
{
    resize(size);
    setAutoFillBackground(false);
    // Qt then leaves the background uncleared, which works because draw fills the whole exposed
    // rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int LedStrip::addElement(const QRect &rect)
{
    m_elements.push_back({rect, {}, {}});
    return static_cast<int>(m_elements.size()) - 1;
}

void LedStrip::setPicture(int element, const QPixmap &picture)
{
    Element &e = m_elements[element];
    if (e.picture.cacheKey() == picture.cacheKey())
        return;
    e.picture = picture;
    update(e.rect);
}

void LedStrip::setToolTipSource(int element, std::function<QString()> source)
{
    m_elements[element].tip = std::move(source);
}

void LedStrip::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    draw(p, event->rect());
}

void LedStrip::draw(QPainter &p, const QRect &rect) const
{
    p.fillRect(rect, Qt::black);
    for (const Element &e : m_elements)
        if (!e.picture.isNull() && e.rect.intersects(rect))
            p.drawPixmap(e.rect.topLeft(), e.picture);
}

void LedStrip::paintPictures(QPainter &p, const QRect &rect) const
{
    p.save();
    // Moves rect's corner to p's origin: for a rect starting at x 100, strip x 130 is painted at
    // 30.
    p.translate(-rect.topLeft());
    draw(p, rect);
    p.restore();
}

std::vector<qint64> LedStrip::picturesUnder(const QRect &rect) const
{
    std::vector<qint64> keys;
    for (const Element &e : m_elements)
        if (!e.picture.isNull() && e.rect.intersects(rect))
            keys.push_back(e.picture.cacheKey());
    return keys;
}

bool LedStrip::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        QString text;
        // The loop runs to the end, so where elements overlap the last one with a source decides
        // the text, as the last one is also painted on top.
        for (const Element &e : m_elements)
            if (e.rect.contains(help->pos()) && e.tip)
                text = e.tip();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}
