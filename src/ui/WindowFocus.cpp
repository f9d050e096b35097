#include "WindowFocus.h"

#include "BoxWait.h"
#include "FormList.h"

#include "platform/WindowManager.h"

#include <QApplication>

void WindowFocus::takeFocus(QWidget *window)
{
    if (QWidget *active = QApplication::activeWindow(); active && active != window)
        m_before = active;
    const FormList &forms = FormList::instance();
    const WindowManager &wm = ProcessInstance<WindowManager>::get();
    if (forms.isInFront(window) && forms.anyTopMostBut(window))
        wm.setTopMost(window, true);
    wm.activate(window);
}

void WindowFocus::giveBack(const QWidget *window, bool hadFocus)
{
    if (hadFocus && stillOpen(m_before) && m_before != window && m_before->isVisible())
        ProcessInstance<WindowManager>::get().activate(m_before);
}
