/*
 * Writes a window's state and corner to the settings and reads them back to place the window when
 * it is loaded again. Saving and restoring meet in the key that section builds from the object
 * name, so a window whose object name changes no longer finds its stored place. On restoring, the
 * corner passes through a monitor lookup and then keepOnMonitor; a gap on the way gives an empty
 * optional, which ends in centring, as does a ProgramError.
 */
#include "FormPosition.h"

#include "platform/screen/WindowManager.h"
#include "services/NumberText.h"
#include "services/ProgramError.h"
#include "services/RoundHalfEven.h"
#include "services/SettingsStore.h"
#include "services/clsMonitors.h"

#include <QWidget>

#include <optional>

namespace {

QString section(const QWidget *window)
{
    return "Position\\" + window->objectName();
}

// A stored number as a 32-bit integer; nothing when missing, no number or too large.
std::optional<int32_t> storedInt(const QString &section, const QString &name)
{
    const std::optional<double> n = parseNumber(ReadSetting(section, name));
    if (!n)
        return std::nullopt;
    bool ok = false;
    const int32_t v = roundHalfEvenToInt32(*n, &ok);
    return ok ? std::optional<int32_t>(v) : std::nullopt;
}

// The restored corner, or nothing when the window is to be centred.
std::optional<QPoint> restoredCorner(const QWidget *window, const clsMonitors &monitors)
{
    const QString key = section(window);
    // Only the presence of Status counts, not its value: a window closed minimized (1) or
    // maximized (2) comes back at the last corner stored in the normal state.
    if (!storedInt(key, "Status"))
        return std::nullopt;
    const std::optional<int32_t> top = storedInt(key, "Top");
    if (!top)
        return std::nullopt;
    const std::optional<int32_t> left = storedInt(key, "Left");
    if (!left)
        return std::nullopt;
    const int32_t handle =
        monitors.GetMonitorFromXYPoint(*left, *top, clsMonitors::MONITOR_DEFAULTTONULL);
    const clsMonitor *monitor = nullptr;
    // A handle of -1 takes the first monitor of the list; 0 leaves the pointer null, which leads
    // to centring.
    if (handle == -1)
        monitor = monitors.Monitors().isEmpty() ? nullptr : &monitors.Monitors().first();
    else if (handle != 0)
        monitor = monitors.Monitor(QString::number(handle));
    if (!monitor)
        return std::nullopt;
    return keepOnMonitor({*left, *top}, window->frameGeometry().size(), *monitor);
}

} // namespace

QPoint keepOnMonitor(QPoint corner, const QSize &size, const clsMonitor &m)
{
    int top = corner.y(), left = corner.x();
    if (top < m.WorkTop())
        top = m.WorkTop();
    // With a work area from 0 to 1040 and a window 300 high, a stored top of 1200 becomes 740.
    if (top > m.WorkBottom())
        top = m.WorkBottom() - size.height();
    // A window partly off the left edge keeps its place: with the edge at 0 and a width of 400, a
    // left of -100 stays and -500 becomes 0.
    if (left + size.width() < m.Left())
        left = m.Left();
    if (left > m.WorkRight())
        left = m.WorkRight() - size.width();
    return {left, top};
}

void SaveFormPos(QWidget *window)
{
    if (!window)
        return;
    const Qt::WindowStates state = window->windowState();
    // Minimized is tested first, so a window that is both minimized and maximized stores 1.
    const int status = state & Qt::WindowMinimized ? 1 : state & Qt::WindowMaximized ? 2 : 0;
    try {
        const QString key = section(window);
        WriteSetting(key, "Status", QString::number(status));
        // A corner the window does not know would replace the one remembered.
        if (status == 0 && ProcessInstance<WindowManager>::get().windowsKnowTheirPlace()) {
            WriteSetting(key, "Top", QString::number(window->pos().y()));
            WriteSetting(key, "Left", QString::number(window->pos().x()));
        }
    } catch (const ProgramError &) {
        // Nothing saved; the window closes all the same.
    }
}

void RestoreFormPos(QWidget *window, bool centre)
{
    if (!window)
        return;
    const clsMonitors monitors;
    std::optional<QPoint> corner;
    try {
        corner = restoredCorner(window, monitors);
    } catch (const ProgramError &) {
        corner.reset();
    }
    if (centre || !corner)
        monitors.CenterFormOnMonitor(window);
    else
        window->move(*corner);
}
