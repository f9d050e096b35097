/*
 * Builds the monitor list by asking which monitor lies at the centre of each grid cell, and
 * answers desktop, lookup and centring requests from the current screen list. Refresh is the only
 * writer of m_monitors: it gets its bounds from the Desktop methods, a handle from
 * GetMonitorFromXYPoint and the figures from FillMonitorInfo. The other queries read the screens
 * anew at each call, so they can differ from the stored list until Refresh runs again.
 */
#include "clsMonitors.h"

#include "platform/screen/ScreenList.h"
#include "platform/system/ProcessInstance.h"

#include <QWidget>

#include <algorithm>

namespace {

ScreenList &screens()
{
    return ProcessInstance<ScreenList>::get();
}

// Starts from a null rectangle, which united() ignores, so an empty list gives 0 for position and
// size.
QRect virtualDesktop(const QList<ScreenInfo> &list)
{
    QRect r;
    for (const ScreenInfo &s : list)
        r = r.united(s.geometry);
    return r;
}

// The monitor a rectangle overlaps most, else the fallback of the flags (MonitorFromRect).
int32_t monitorFromRect(const QRect &rect, int32_t flags)
{
    // The found entry points into this local list, so the list has to stay alive until the handle
    // is read.
    const QList<ScreenInfo> list = screens().screens();
    bool overlaps = false;
    const ScreenInfo *s = ScreenList::nearest(list, rect, &overlaps);
    if (s && (overlaps || flags == clsMonitors::MONITOR_DEFAULTTONEAREST))
        return s->handle;
    return flags == clsMonitors::MONITOR_DEFAULTTOPRIMARY ? screens().primary() : 0;
}

// Half the free room, truncated towards zero as the twips arithmetic does.
int32_t centred(int32_t origin, int32_t room, int32_t size)
{
    // Room 1920 and size 801 give 1119 / 2 = 559. A window larger than the room gets a negative
    // offset: 800 and 1001 give -201 / 2 = -100.
    return origin + (room - size) / 2;
}

} // namespace

clsMonitors::clsMonitors()
{
    Refresh();
}

// The pointer refers into m_monitors and is invalid once Refresh has cleared the list.
const clsMonitor *clsMonitors::Monitor(const QString &key) const
{
    for (const clsMonitor &m : m_monitors)
        if (QString::number(m.Handle()) == key)
            return &m;
    return nullptr;
}

int32_t clsMonitors::VirtualMetric(int32_t index, int32_t fallback) const
{
    if (!screens().hasMonitorFunctions())
        return fallback;
    const QRect d = virtualDesktop(screens().screens());
    switch (index) {
    case SM_XVIRTUALSCREEN:
        return d.left();
    case SM_YVIRTUALSCREEN:
        return d.top();
    case SM_CXVIRTUALSCREEN:
        return d.width();
    case SM_CYVIRTUALSCREEN:
        return d.height();
    default:
        return fallback;
    }
}

int32_t clsMonitors::DesktopLeft() const
{
    return VirtualMetric(SM_XVIRTUALSCREEN, 0);
}
int32_t clsMonitors::DesktopTop() const
{
    return VirtualMetric(SM_YVIRTUALSCREEN, 0);
}
int32_t clsMonitors::DesktopWidth() const
{
    return VirtualMetric(SM_CXVIRTUALSCREEN, screens().screenSize().width());
}
int32_t clsMonitors::DesktopHeight() const
{
    return VirtualMetric(SM_CYVIRTUALSCREEN, screens().screenSize().height());
}

int32_t clsMonitors::GetMonitorFromXYPoint(int32_t x, int32_t y, int32_t dwFlags) const
{
    if (!screens().hasMonitorFunctions())
        return -1;
    // A rectangle of one pixel stands for the point, so the overlap test becomes a containment
    // test.
    return monitorFromRect(QRect(x, y, 1, 1), dwFlags);
}

int32_t clsMonitors::GetMonitorFromWindow(const QWidget *hwnd, int32_t dwFlags) const
{
    if (!screens().hasMonitorFunctions())
        return -1;
    if (!hwnd)
        return 0;
    return monitorFromRect(hwnd->frameGeometry(), dwFlags);
}

// Returns 1 when the handle is found, 0 when it is not (the monitor then keeps the handle and zero
// for the rest), and -1 without monitor functions, leaving the monitor untouched.
int32_t clsMonitors::FillMonitorInfo(int32_t handle, clsMonitor &monitor) const
{
    if (!screens().hasMonitorFunctions())
        return -1;
    const QList<ScreenInfo> list = screens().screens();
    const ScreenInfo *s = ScreenList::find(list, handle);
    const QRect g = s ? s->geometry : QRect(0, 0, 0, 0);
    const QRect w = s ? s->workArea : QRect(0, 0, 0, 0);
    monitor.Handle(handle);
    // Right and bottom exclusive.
    monitor.Left(s ? g.left() : 0);
    monitor.Top(s ? g.top() : 0);
    // QRect::right() would be one less: left 0 and width 1920 give 1920 here, not 1919.
    monitor.Right(s ? g.left() + g.width() : 0);
    monitor.Bottom(s ? g.top() + g.height() : 0);
    monitor.WorkLeft(s ? w.left() : 0);
    monitor.WorkTop(s ? w.top() : 0);
    monitor.WorkRight(s ? w.left() + w.width() : 0);
    monitor.WorkBottom(s ? w.top() + w.height() : 0);
    monitor.Width(monitor.Right() - monitor.Left());
    monitor.Height(monitor.Bottom() - monitor.Top());
    return s ? 1 : 0;
}

void clsMonitors::Refresh()
{
    m_monitors.clear();
    if (!screens().hasMonitorFunctions()) {
        // Handle, Left and Top, and the work area's origin, keep their initial 0.
        const QSize size = screens().screenSize();
        clsMonitor m;
        m.Right(size.width());
        m.Bottom(size.height());
        m.WorkRight(size.width());
        m.WorkBottom(size.height());
        m.Width(size.width());
        m.Height(size.height());
        m_monitors.append(m);
        return;
    }
    const int32_t left = DesktopLeft(), top = DesktopTop();
    const int32_t width = DesktopWidth(), height = DesktopHeight();
    // The probe runs to the desktop's right and bottom edges also when the desktop does
    // not start at or left of 0.
    const int32_t lastX = std::max(width, left + width);
    const int32_t lastY = std::max(height, top + height);
    // The 64-bit counters keep the last step from overflowing when an edge lies near the 32-bit
    // limit.
    for (int64_t y = top; y <= lastY; y += 480) {
        for (int64_t x = left; x <= lastX; x += 640) {
            const int32_t h =
                GetMonitorFromXYPoint(int32_t(x + 320), int32_t(y + 240), MONITOR_DEFAULTTONULL);
            // A monitor 1920 wide starting at 0 is hit at x = 320, 960 and 1600; the lookup in the
            // list built so far lets it in once. 0 is a gap between monitors.
            if (h == 0 || h == -1 || Monitor(QString::number(h)))
                continue;
            clsMonitor m;
            FillMonitorInfo(h, m);
            m_monitors.append(m);
        }
    }
}

void clsMonitors::CenterFormOnMonitor(QWidget *FormToCenter, const QWidget *ReferenceForm) const
{
    if (!FormToCenter)
        return;
    const QSize size = FormToCenter->frameGeometry().size();
    const auto centreOnScreen = [&] {
        const QSize screen = screens().screenSize();
        FormToCenter->move(centred(0, screen.width(), size.width()),
                           centred(0, screen.height(), size.height()));
    };
    if (!screens().hasMonitorFunctions()) {
        centreOnScreen();
        return;
    }
    // Without a reference window the monitor holding pixel (1, 1) is taken, and the primary one if
    // no monitor holds it.
    const int32_t handle = ReferenceForm
                               ? GetMonitorFromWindow(ReferenceForm, MONITOR_DEFAULTTOPRIMARY)
                               : GetMonitorFromXYPoint(1, 1, MONITOR_DEFAULTTOPRIMARY);
    if (handle == 0) {
        centreOnScreen();
        return;
    }
    const QList<ScreenInfo> list = screens().screens();
    const ScreenInfo *s = ScreenList::find(list, handle);
    // The list was read again after the handle was found; if that monitor has gone since, the
    // window stays where it is.
    if (!s)
        return;
    const QRect w = s->workArea;
    // A work area starting at 1920 and 1280 wide puts a window 400 wide at 1920 + 440 = 2360.
    FormToCenter->move(centred(w.left(), w.width(), size.width()),
                       centred(w.top(), w.height(), size.height()));
}
