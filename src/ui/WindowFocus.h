#pragma once

#include <QPointer>
#include <QWidget>

// A window the user turns to when it opens (a box, a window opened from the tray menu or
// from another window): raised and made the active window, so that its keys reach it; a
// window in front (FormList::setInFront) also above the program's topmost windows. When it
// closes, the focus goes back to the window that had it, if that one is still open; to the
// box, while one waits.
class WindowFocus {
public:
    // Once the window is shown.
    void takeFocus(QWidget *window);
    // When the window closes; hadFocus: it was the active window as its close began.
    void giveBack(const QWidget *window, bool hadFocus);

    // The message box while it waits for its answer; nullptr when none does.
    static QWidget *waitingBox();
    // Before a window is shown while a box waits: it opens without the focus, so that the
    // keys stay with the box, until no box waits. False when no box waits (or it is the box).
    static bool openBehindBox(QWidget *window);
    // After such a window is shown: the box stands above it.
    static void keepBoxInFront();
    // The box is done: the windows opened behind it take the focus again as before.
    static void boxDone();

private:
    QPointer<QWidget> m_before;
};
