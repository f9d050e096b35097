/*
 * Runs a panel program with its own folder, environment and session bus, and finds its windows
 * through xdotool. The constructor writes the configuration, builds the environment and brings up
 * the bus; the panel itself runs only after start(). A failed step leaves its text in m_reason and
 * m_ok false, which makes start() return false at once. The window queries keep no state and
 * search the screen anew at each call.
 */
#include "DesktopPanel.h"

#include "ProgramRun.h"
#include "VirtualDesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

DesktopPanel::DesktopPanel(const VirtualDesktop &desktop, const Setup &setup)
    : m_desktop(desktop), m_setup(setup)
{
    // Returning here leaves m_bus null, so bus() may be used only once ok() has been true.
    if (QStandardPaths::findExecutable(setup.program).isEmpty()) {
        m_reason = setup.program + " is not installed";
        return;
    }
    QDir().mkpath(m_dir.filePath("home"));
    for (const auto &[path, bytes] : setup.files) {
        QFile f(m_dir.filePath(path));
        QDir().mkpath(QFileInfo(f).path());
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) < 0) {
            m_reason = "the panel configuration cannot be written";
            return;
        }
    }
    // The panel and the services the bus starts for it: this display, these folders, no
    // accessibility bus.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", desktop.display());
    env.insert("HOME", m_dir.filePath("home"));
    env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
    env.insert("XDG_CACHE_HOME", m_dir.filePath("cache"));
    env.insert("XDG_RUNTIME_DIR", m_dir.path());
    env.insert("NO_AT_BRIDGE", "1");
    env.insert("GTK_A11Y", "none");
    // Added after the defaults, so a setup can replace them, but not the names removed below or
    // the bus address set later.
    for (const auto &[name, value] : setup.environment)
        env.insert(name, value);
    for (const char *name : {"WAYLAND_DISPLAY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS"})
        env.remove(name);
    m_bus = std::make_unique<SessionBus>(env);
    if (!m_bus->ok()) {
        m_reason = m_bus->reason();
        return;
    }
    env.insert("DBUS_SESSION_BUS_ADDRESS", m_bus->address());
    m_panel.setProcessEnvironment(env);
    m_panel.setStandardOutputFile(m_dir.filePath("panel.log"));
    // Both streams share one log; appending keeps this one from truncating what the other wrote.
    m_panel.setStandardErrorFile(m_dir.filePath("panel.log"), QIODevice::Append);
    m_ok = true;
}

DesktopPanel::~DesktopPanel()
{
    // The panel ends while its bus still runs; m_dir, declared before both, is removed last.
    endProcess(m_panel, 5000);
    m_bus.reset();
}

bool DesktopPanel::start()
{
    if (!m_ok)
        return false;
    m_panel.start(m_setup.program, m_setup.arguments);
    if (!m_panel.waitForStarted(5000)) {
        m_reason = m_setup.program + " did not start";
        return m_ok = false;
    }
    const bool up = m_desktop.waitFor(
        [&] {
            return m_panel.state() != QProcess::NotRunning &&
                   m_bus->hasOwner("org.kde.StatusNotifierWatcher") && !pluginWindow().isEmpty();
        },
        30000);
    if (!up) {
        QFile log(m_dir.filePath("panel.log"));
        log.open(QIODevice::ReadOnly);
        // Only the last 600 characters of the log, put on one line, go into the reason.
        m_reason = m_setup.program + " came up without its notification area: " +
                   QString::fromLocal8Bit(log.readAll()).right(600).simplified();
        return m_ok = false;
    }
    return true;
}

QStringList DesktopPanel::windowsOfClass(const QString &windowClass) const
{
    QStringList out;
    // The search takes the class as a pattern and skips unmapped windows.
    for (const QString &w :
         m_desktop.tool("xdotool", {"search", "--onlyvisible", "--classname", windowClass})
             .split('\n', Qt::SkipEmptyParts))
        out << w.trimmed();
    return out;
}

QRect DesktopPanel::geometry() const
{
    // The widest of its windows that is no menu.
    QRect out;
    // A null QRect has width 0, so the first window with a real width is taken; of widths 200 and
    // 1024, the second wins.
    for (const QString &w : windowsOfClass(m_setup.panelClass))
        if (const QRect r = m_desktop.geometry(w); !m_desktop.isPopup(w) && r.width() > out.width())
            out = r;
    return out;
}

QString DesktopPanel::pluginWindow() const
{
    // The area runs in a process of its own; its window sits in the panel.
    for (const QString &w : windowsOfClass(m_setup.areaClass))
        if (!m_desktop.isPopup(w) && m_desktop.geometry(w).height() > 8)
            return w;
    // Empty also when the area's windows are 8 pixels high or less; start() keeps waiting on that.
    return QString();
}

QStringList DesktopPanel::popups() const
{
    QStringList out;
    for (const QString &w : windowsOfClass(m_setup.areaClass))
        if (m_desktop.isPopup(w))
            out << w;
    return out;
}
