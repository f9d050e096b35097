#pragma once

#include <QPoint>
#include <QSize>

class QWidget;
class clsMonitor;

// Stores the window's state (0 normal, 1 minimised, 2 maximised) and, in the normal state,
// its top-left corner in pixels below the settings key Position\<window name>. A key that
// cannot be written leaves nothing saved; the window closes as usual.
void SaveFormPos(QWidget *window);

// Puts a window that is being loaded where it was last closed, kept on the work area of
// the monitor its stored corner lies on; centres it on the primary monitor's work area
// when centre is true, when Status, Top or Left is missing or no number, or when the
// stored corner lies on no monitor. Does not show the window.
void RestoreFormPos(QWidget *window, bool centre);

// The corner a stored corner is moved to so that the window stays on the monitor: top not
// above the work area, top not below it, the window not wholly left of the monitor, left
// not right of the work area. Only the corner is checked, so a window near the right or
// bottom edge may reach past it.
QPoint keepOnMonitor(QPoint corner, const QSize &windowSize, const clsMonitor &monitor);
