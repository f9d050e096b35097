#pragma once

#include "platform/system/ProcessInstance.h"

#include <QPoint>
#include <QRect>
#include <QRegion>

#include <functional>

class QWidget;

// What the windows ask of the window manager: borderless skins, shaped windows, stay-on-top,
// the screen cursor, the desktop and where the tray's notification area lies. Tests replace
// the instance (ProcessInstance<WindowManager>::set) with a fake that answers the cursor
// and the tray.
class WindowManager {
public:
    virtual ~WindowManager() = default;

    // The cursor in screen pixels.
    virtual QPoint cursorPos() const;
    // Whether cursorPos() is where the user's last click was: on an X server of its own; not
    // on XWayland, which sees the pointer only while it is over the program's own windows,
    // nor on Wayland.
    virtual bool pointerIsCurrent() const;

    // A top-level window without system frame; inTaskbar false keeps it off the task bar
    // and the pager, as a utility window (tiling desktops float those).
    virtual void makeFrameless(QWidget *window, bool inTaskbar) const;
    // A window of its own frame kept off the task bar and the pager.
    virtual void keepOffTaskbar(QWidget *window) const;

    // Moves the window with the pointer by the window system's own move, from a press of
    // the left button that is still held; false where the window system has none.
    virtual bool startSystemMove(QWidget *window) const;

    // The window's shape: only the region (in the window's own pixels) belongs to the window,
    // the rest shows through. The window system takes a shape in the pixels of the screen the
    // window stands on, so the region is applied again whenever the window is shown and
    // whenever it moves to another screen (of another scale), where the window also takes
    // its size in the new pixels. The window's children are clipped to the region too: a
    // window system may take it for the input area alone and show whatever the children
    // paint (Wayland).
    void setRegion(QWidget *window, const QRegion &region) const;

    // Stay on top of other windows (or not), then shown without being activated, moved or
    // resized. A shown window that already has the state is left as it is: nothing is asked
    // of the window system. Taking the state raises the window only while a window of the
    // program has the focus; while another program has it, the state alone stacks it. True
    // when something was asked (the state, a show, a raise).
    virtual bool setTopMost(QWidget *window, bool on) const;

    // Whether the window may take the keyboard focus when it is shown next: without, it is
    // shown without being activated, and a window manager that focuses every new window
    // leaves the focus where it is. Given back, the window takes the focus as before.
    virtual void setFocusOnShow(QWidget *window, bool on) const;

    // Where the compositor places the windows (Wayland): made transient for the visible
    // window it opens over, before it is shown, so that the compositor floats it above that
    // one (it stays not modal). Elsewhere nothing: a window manager that hands the focus of a
    // closing transient window to the top of its chain would pass over a dialog's dialog.
    virtual void floatOver(QWidget *window, QWidget *opener) const;

    // Above the other windows of its layer, without the focus.
    virtual void raise(QWidget *window) const;
    // Raised and made the active window: it gets the keys.
    virtual void activate(QWidget *window) const;

    // The screens are the ScreenList's (tests install a fake one).
    // The desktop window: the primary screen, in screen pixels.
    QRect desktopRect() const;
    // The point when it lies on a screen, else the nearest point of the nearest screen; the
    // point itself when there is no screen.
    QPoint ontoScreens(const QPoint &p) const;
    // The part of the screen at p (p brought onto the screens) that the desktop's panels
    // leave free; empty when there is no screen.
    QRect availableArea(const QPoint &p) const;

    // The notification area of the tray: what the installed provider reports (the tray
    // icon's geometry), an empty rectangle when there is none.
    virtual QRect notificationArea() const;
    void setNotificationAreaProvider(std::function<QRect()> provider)
    {
        m_trayProvider = std::move(provider);
    }

    // Whether drawing on the screen can be seen (false on the offscreen platform).
    virtual bool screenVisible() const;

    // Whether a window knows where it stands on the screen: not on Wayland, where the
    // compositor places the windows and each reads as standing at 0, 0.
    virtual bool windowsKnowTheirPlace() const;

private:
    std::function<QRect()> m_trayProvider;
};
