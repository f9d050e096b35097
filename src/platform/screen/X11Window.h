#pragma once

#include <cstdint>

class QWidget;

// What the program says to an X window manager about one of its windows beyond what Qt
// says. Nothing off X (Wayland, offscreen): each call then returns without effect.
namespace X11Window {

// Every time the window is mapped it asks for no task-bar and no pager entry
// (_NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER).
void keepOffTaskbar(QWidget *window);

// Whether the window takes the keyboard focus from the window manager (ICCCM's input model:
// WM_HINTS input and WM_TAKE_FOCUS), from its next map on. Mapped without, a window manager
// that gives every new window the focus (sway, whatever the window's user time says) leaves
// the focus where it is, and a click does not move it there.
void setFocusable(QWidget *window, bool on);

} // namespace X11Window
