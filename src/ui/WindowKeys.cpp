#include "WindowKeys.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace {

// Esc with any modifier, F4 with Alt alone.
bool closesWindow(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    return event->key() == Qt::Key_Escape ||
           (event->key() == Qt::Key_F4 && mods == Qt::AltModifier);
}

bool usable(const QPushButton *b)
{
    return b && b->isVisible() && b->isEnabled();
}

} // namespace

bool WindowKeys::keyPress(QKeyEvent *event)
{
    if (closesWindow(event)) {
        if (!event->isAutoRepeat()) {
            disarm();
            m_closeKeyDown = event->key();
            QWidget *focus = m_window->focusWidget();
            if (focus && focus != m_window && m_window->isAncestorOf(focus)) {
                m_releaseFrom = focus;
                focus->installEventFilter(this);
            }
        }
        event->accept();
        return true;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (QPushButton *b = enterButton()) {
            event->accept();
            b->click();
            return true;
        }
    }
    return false;
}

bool WindowKeys::keyRelease(QKeyEvent *event)
{
    if (!closesWindow(event))
        return false;
    event->accept();
    if (event->isAutoRepeat() || m_closeKeyDown != event->key())
        return true;
    disarm();
    m_window->close();
    return true;
}

bool WindowKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_releaseFrom && event->type() == QEvent::KeyRelease)
        return keyRelease(static_cast<QKeyEvent *>(event));
    return false;
}

void WindowKeys::disarm()
{
    m_closeKeyDown = 0;
    if (m_releaseFrom)
        m_releaseFrom->removeEventFilter(this);
    m_releaseFrom = nullptr;
}

QPushButton *WindowKeys::enterButton() const
{
    auto *focused = qobject_cast<QPushButton *>(m_window->focusWidget());
    if (usable(focused) && m_window->isAncestorOf(focused))
        return focused;
    for (QPushButton *b : m_window->findChildren<QPushButton *>())
        if (b->isDefault() && usable(b))
            return b;
    return nullptr;
}
