#include "CaptionDrag.h"

#include "platform/WindowManager.h"

#include "PixelDraw.h"

#include <QEvent>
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
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
            ProcessInstance<WindowManager>::get().startSystemMove(m_window)) {
            m_dragging = false;
            return true;
        }
        m_lastCursor = ProcessInstance<WindowManager>::get().cursorPos();
        m_dragging = true;
        return true;
    case QEvent::MouseMove:
        if (m_dragging) {
            const QPoint now = ProcessInstance<WindowManager>::get().cursorPos();
            m_window->move(m_window->pos() + (now - m_lastCursor));
            m_lastCursor = now;
        }
        return true;
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

CaptionBar::CaptionBar(QWidget *window, const QImage &picture) : QWidget(window), m_picture(picture)
{
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    new CaptionDrag(window, this);
}

void CaptionBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), PixelDraw::grey(198));
    p.drawImage(0, 0, m_picture);
}
