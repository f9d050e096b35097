/*
 * Draws a two-picture caption button and reports presses and releases as signals. The widget
 * itself only switches pictures when told to; connectButtons ties the signals of three such images
 * to closing, minimising and rolling up a window.
 */
#include "CaptionImage.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

CaptionImage::CaptionImage(QWidget *parent) : QWidget(parent)
{
    resize(13, 13);
    setCursor(Qt::ArrowCursor);
}

// A null front picture leaves the size as it was. The size is taken in device-independent pixels,
// so a high-resolution picture does not enlarge the widget.
void CaptionImage::setPictures(const QPixmap &front, const QPixmap &back)
{
    m_front = front;
    m_back = back;
    if (!front.isNull())
        resize(front.deviceIndependentSize().toSize());
    update();
}

void CaptionImage::setFrontVisible(bool on)
{
    if (m_frontVisible == on)
        return;
    m_frontVisible = on;
    update();
}

// For a size of 13 x 13, (13, 13) is still on the image, while (14, 0) and (-1, 0) are not.
bool CaptionImage::onImage(const QPoint &at, const QSize &size)
{
    return at.x() >= 0 && at.y() >= 0 && at.x() <= size.width() && at.y() <= size.height();
}

void CaptionImage::paintEvent(QPaintEvent *)
{
    const QPixmap &shown = m_frontVisible ? m_front : m_back;
    if (shown.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, shown);
}

void CaptionImage::mousePressEvent(QMouseEvent *event)
{
    // An accepted press is not passed on to the parent widget.
    event->accept();
    emit pressed();
}

void CaptionImage::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const QPointF at = event->position();
    // Rounds down, not towards zero: a release at -0.5 becomes -1 and lies outside, where plain
    // truncation would give 0 and count as a hit.
    emit released(QPoint(int(std::floor(at.x())), int(std::floor(at.y()))));
}

void CaptionImage::connectButtons(QWidget *window, CaptionImage *close, CaptionImage *minimize,
                                  CaptionImage *rollup, std::function<void()> minimizeClicked,
                                  std::function<void()> rollupClicked)
{
    // The window is the context of each connection, so they end when it is destroyed. Both
    // handlers must be set, since calling an empty std::function throws.
    connect(close, &CaptionImage::pressed, window, [close] { close->setFrontVisible(false); });
    connect(close, &CaptionImage::released, window, [window, close](const QPoint &at) {
        if (onImage(at, close->size()))
            window->close();
        else
            close->setFrontVisible(true);
    });
    connect(minimize, &CaptionImage::pressed, window,
            [minimize] { minimize->setFrontVisible(false); });
    connect(minimize, &CaptionImage::released, window,
            [minimize, clicked = std::move(minimizeClicked)](const QPoint &at) {
                // The front picture returns wherever the button is released, and before the
                // handler runs.
                minimize->setFrontVisible(true);
                if (onImage(at, minimize->size()))
                    clicked();
            });
    connect(rollup, &CaptionImage::released, window,
            [rollup, clicked = std::move(rollupClicked)](const QPoint &at) {
                if (onImage(at, rollup->size()))
                    clicked();
            });
}
