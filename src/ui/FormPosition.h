#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QWidget;

// Stores the window's state and, in the normal state, its top-left corner in pixels below
// the settings key Position\<window name>.
void SaveFormPos(QWidget *window);

// Puts a window that is being loaded where it was last closed, kept on the work area of
// the monitor its stored corner lies on; centres it on the primary monitor's work area
// when centre is true, when nothing usable is stored or when that corner lies on no
// monitor. Does not show the window.
void RestoreFormPos(QWidget *window, bool centre);

// The monitor a restored window is kept on, in pixels (right and bottom exclusive).
struct PlacementMonitor {
    QRect rect;
    QRect workArea;
};

// The corner a stored corner is moved to so that the window stays on the monitor: top not
// above the work area, top not below it, the window not wholly left of the monitor, left
// not right of the work area. Only the corner is checked.
QPoint keepOnMonitor(QPoint corner, const QSize &windowSize, const PlacementMonitor &monitor);
