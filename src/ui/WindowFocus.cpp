/*
 * Moves the focus between windows as they open and close, with a waiting message box coming first.
 * takeFocus remembers the window that was active and giveBack returns to it. Windows opened behind
 * a box go on one list for the whole process, which boxDone empties to let them take the focus
 * again.
 */
#include "WindowFocus.h"

#include "BoxWait.h"
#include "FormList.h"
#include "MsgBoxQueue.h"
#include "frmMsgBox1.h"

#include "platform/screen/WindowManager.h"

#include <QApplication>
#include <QList>

#include <utility>

namespace {
// The windows opened while a box waited.
QList<QPointer<QWidget>> &behindBox()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}
} // namespace

void WindowFocus::takeFocus(QWidget *window)
{
    // With no active window, or when this one is active already, the earlier m_before is kept.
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
    // A window that was not active must not pull the focus away from the one in use.
    if (!hadFocus)
        return;
    const WindowManager &wm = ProcessInstance<WindowManager>::get();
    if (QWidget *box = waitingBox(); box && box != window)
        wm.activate(box);
    else if (stillOpen(m_before) && m_before != window && m_before->isVisible())
        wm.activate(m_before);
}

QWidget *WindowFocus::waitingBox()
{
    frmMsgBox1 *box = frmMsgBox1::current();
    if (!box || !box->isVisible() || MsgBoxQueue::instance().isEmpty())
        return nullptr;
    return box;
}

bool WindowFocus::openBehindBox(QWidget *window)
{
    QWidget *box = waitingBox();
    if (!box || !window || window == box || window->isVisible())
        return false;
    ProcessInstance<WindowManager>::get().setFocusOnShow(window, false);
    QList<QPointer<QWidget>> &windows = behindBox();
    // Windows destroyed meanwhile have left null pointers, which would pile up here.
    windows.removeIf([](const QPointer<QWidget> &p) { return p.isNull(); });
    if (!windows.contains(window))
        windows.append(window);
    return true;
}

void WindowFocus::keepBoxInFront()
{
    if (QWidget *box = waitingBox())
        ProcessInstance<WindowManager>::get().raise(box);
}

void WindowFocus::boxDone()
{
    const WindowManager &wm = ProcessInstance<WindowManager>::get();
    // The shared list is already empty when the loop starts, so the next box begins with a new
    // one.
    for (const QPointer<QWidget> &w : std::exchange(behindBox(), {}))
        if (w)
            wm.setFocusOnShow(w, true);
}
