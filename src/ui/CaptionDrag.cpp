#include "CaptionDrag.h"

#include "platform/WindowManager.h"

#include <QEvent>
#include <QWidget>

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
