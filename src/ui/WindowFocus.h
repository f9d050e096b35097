#pragma once

#include <QPointer>
#include <QWidget>

// A window the user turns to when it opens (a box, a window opened from the tray menu or
// from another window): raised and made the active window, so that its keys reach it; a
// window in front (FormList::setInFront) also above the program's topmost windows. When it
// closes, the focus goes back to the window that had it, if that one is still open.
class WindowFocus {
public:
    // Once the window is shown.
    void takeFocus(QWidget *window);
    // When the window closes; hadFocus: it was the active window as its close began.
    void giveBack(const QWidget *window, bool hadFocus);

private:
    QPointer<QWidget> m_before;
};
