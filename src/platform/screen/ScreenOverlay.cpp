/*
 * Shows rectangles over an area of the screen in a window that takes no input. The constructor
 * photographs the area before the window can cover it; drawing goes to a transparent canvas in
 * memory, and paintEvent lays that canvas over the photograph. Drawing alone changes nothing on
 * the screen until a repaint, which flushNow forces. animateCaption runs clear, fill and flush for
 * each frame on a short-lived overlay.
 */
#include "ScreenOverlay.h"

#include "platform/system/Clock.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

ScreenOverlay::ScreenOverlay(const QRect &area)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus),
      m_area(area)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // grabWindow counts from the screen's own corner: an area at x 2000 on a screen that begins at
    // 1920 is asked for at 80.
    if (QScreen *screen = QGuiApplication::screenAt(area.center()))
        m_beneath =
            screen->grabWindow(0, area.x() - screen->geometry().x(),
                               area.y() - screen->geometry().y(), area.width(), area.height());
    // A picture of another size would not line up with the area, so it is dropped and the
    // translucent window takes over.
    if (m_beneath.isNull() || m_beneath.size() != area.size())
        m_beneath = QPixmap();
    if (m_beneath.isNull())
        setAttribute(Qt::WA_TranslucentBackground);
    m_canvas = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    clearDrawing();
    setGeometry(area);
}

void ScreenOverlay::fillRectangle(const QRect &screenRect, const QColor &fill,
                                  const QColor &outline)
{
    const QRect r = screenRect.normalized().translated(-m_area.topLeft());
    if (r.width() <= 0 || r.height() <= 0)
        return;
    QPainter p(&m_canvas);
    p.fillRect(r, fill);
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel past the rectangle's width and height; shrinking by one
    // keeps the outline on the fill's own edge.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

void ScreenOverlay::clearDrawing()
{
    m_canvas.fill(Qt::transparent);
}

void ScreenOverlay::flushNow()
{
    if (!isVisible())
        show();
    // Unlike update(), repaint() paints before it returns, which the animation needs as it runs no
    // event loop between frames.
    repaint();
}

void ScreenOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_beneath.isNull())
        p.drawPixmap(0, 0, m_beneath);
    else {
        // Source mode replaces the pixels; painting transparent in the normal mode would change
        // nothing.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    p.drawImage(0, 0, m_canvas);
}

void ScreenOverlay::animateCaption(const QRect &from, const QRect &to)
{
    const QRect area = from.normalized().united(to.normalized()).adjusted(0, 0, 1, 1);
    if (area.isEmpty())
        return;
    ScreenOverlay overlay(area);
    const QColor caption = overlay.palette().color(QPalette::Active, QPalette::Highlight);
    const int frames = 10;
    for (int f = 1; f <= frames; ++f) {
        // Runs from 0.1 to 1.0, so the last frame lies exactly on the target; a left edge going
        // from 100 to 200 is at 150 in frame 5.
        const double t = double(f) / frames;
        auto lerp = [t](int a, int b) { return int(a + (b - a) * t); };
        const QRect r(QPoint(lerp(from.left(), to.left()), lerp(from.top(), to.top())),
                      QPoint(lerp(from.right(), to.right()), lerp(from.bottom(), to.bottom())));
        const QRect band(r.topLeft(), QSize(std::max(1, r.width()), std::clamp(r.height(), 1, 18)));
        overlay.clearDrawing();
        overlay.fillRectangle(band, caption, caption.darker());
        overlay.flushNow();
        Clock::instance().sleepMs(12);
    }
    overlay.hide();
}
