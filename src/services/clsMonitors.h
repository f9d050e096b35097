#pragma once

#include "clsMonitor.h"

#include <QList>
#include <QString>

#include <cstdint>

class QWidget;

// The monitors of the virtual desktop, found by probing a grid of 640 x 480 cells, with
// the desktop's extent, the monitor at a point or under a window, and the centring of a
// window on a work area. Without per-monitor functions the list holds the screen as one
// monitor with handle 0.
class clsMonitors {
public:
    enum : int32_t {
        MONITOR_DEFAULTTONULL = 0,
        MONITOR_DEFAULTTOPRIMARY = 1,
        MONITOR_DEFAULTTONEAREST = 2
    };

    // Runs Refresh.
    clsMonitors();

    // The monitors in the order Refresh found them.
    const QList<clsMonitor> &Monitors() const { return m_monitors; }
    // The monitor under its key (the handle as decimal text); nullptr when not listed.
    const clsMonitor *Monitor(const QString &key) const;

    int32_t DesktopLeft() const;
    int32_t DesktopTop() const;
    int32_t DesktopWidth() const;
    int32_t DesktopHeight() const;

    // The monitor of the window (largest overlap), else as dwFlags says; -1 without
    // monitor functions, 0 on any other failure.
    int32_t GetMonitorFromWindow(const QWidget *hwnd, int32_t dwFlags) const;
    // Moves the window to the centre of the work area of the primary monitor, or of the
    // reference window's monitor; its size is unchanged and it is not shown.
    void CenterFormOnMonitor(QWidget *FormToCenter, const QWidget *ReferenceForm = nullptr) const;
    // The monitor that holds the pixel (x, y), else as dwFlags says; -1 without monitor
    // functions.
    int32_t GetMonitorFromXYPoint(int32_t x, int32_t y, int32_t dwFlags) const;
    void Refresh();

private:
    enum Metric {
        SM_XVIRTUALSCREEN = 76,
        SM_YVIRTUALSCREEN = 77,
        SM_CXVIRTUALSCREEN = 78,
        SM_CYVIRTUALSCREEN = 79
    };
    int32_t VirtualMetric(int32_t index, int32_t fallback) const;
    int32_t FillMonitorInfo(int32_t handle, clsMonitor &monitor) const;

    QList<clsMonitor> m_monitors;
};
