/*
 * Lets a caption bar drag its window. CaptionDrag filters the bar's mouse events: a left press
 * waits until the pointer has gone the drag distance, then asks the window system to move the
 * window, and moves it step by step itself if that is refused. CaptionBar paints the picture and
 * creates its own CaptionDrag.
 */
#include "CaptionDrag.h"

#include "platform/screen/WindowManager.h"

#include "PixelDraw.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

CaptionDrag::CaptionDrag(QWidget *window, QWidget *captionBar)
    : QObject(captionBar), m_window(window)
{
    captionBar->installEventFilter(this);
}

bool CaptionDrag::eventFilter(QObject *watched, QEvent *event)
{
    const WindowManager &wm = ProcessInstance<WindowManager>::get();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_lastCursor = wm.cursorPos();
        // The left button's move is the window system's, once the pointer has gone the drag
        // distance: a click that is released first stays a click.
        m_pending = event->type() == QEvent::MouseButtonPress &&
                    static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        // Other buttons and a double click skip the waiting and are dragged by the program at
        // once.
        m_dragging = !m_pending;
        return true;
    case QEvent::MouseMove: {
        const QPoint now = wm.cursorPos();
        if (m_pending && (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton) &&
            (now - m_lastCursor).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance()) {
            m_pending = false;
            // On success m_dragging stays false, so further moves do not shift the window a second
            // time.
            if (wm.startSystemMove(m_window))
                return true;
            m_dragging = true; // none there: the program moves it, from the press on
        }
        if (m_dragging) {
            // Moves by the difference since the last position. Pressed at x 100 and first moved at
            // x 112, the window goes 12 right; at x 115 it goes 3 more.
            m_window->move(m_window->pos() + (now - m_lastCursor));
            m_lastCursor = now;
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pending = m_dragging = false;
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

// The picture is kept by reference, so it must outlive the bar.
CaptionBar::CaptionBar(QWidget *window, const QImage &picture) : QWidget(window), m_picture(picture)
{
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    new CaptionDrag(window, this);
}

void CaptionBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The bar is declared opaque, so Qt does not clear it first: the fill covers what the picture
    // leaves free.
    p.fillRect(rect(), PixelDraw::grey(198));
    p.drawImage(0, 0, m_picture);
}
