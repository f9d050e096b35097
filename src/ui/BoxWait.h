#pragma once

#include <QPointer>

class QObject;

// A message box waits in an event loop of its own, inside the handler that showed it: a
// key press of a text box, a button's click, a timer. Meanwhile that handler's window may
// be closed (Esc, Alt+F4, the close image, the tray menu, the end of the session), and Qt
// would destroy it, or one of its controls, in the box's loop, under the handler still
// running. While any box waits, a BoxWait holds back the deferred deletion of every widget;
// the held ones are destroyed once the last box has returned, after their handlers. A held
// window is closed for good: it leaves the form list at once and is no window's current one.
class BoxWait {
public:
    BoxWait();
    ~BoxWait();
    BoxWait(const BoxWait &) = delete;
    BoxWait &operator=(const BoxWait &) = delete;

    // Whether the object was closed (its deletion asked for) while a box waited and waits to
    // be destroyed.
    static bool holds(const QObject *object);
};

// After a wait that runs events (a box): the window is neither destroyed nor closed for good.
template <class T> bool stillOpen(const QPointer<T> &window)
{
    return window && !BoxWait::holds(window.data());
}
