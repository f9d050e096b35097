#include "XfcePanel.h"

#include "ProgramRun.h"
#include "VirtualDesktop.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

// One panel at the bottom, 28 pixels high, holding the notification area alone.
const char kPanelConfiguration[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="28"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)";

} // namespace

XfcePanel::XfcePanel(const VirtualDesktop &desktop) : m_desktop(desktop)
{
    if (QStandardPaths::findExecutable("xfce4-panel").isEmpty()) {
        m_reason = "xfce4-panel is not installed";
        return;
    }
    const QString config = m_dir.filePath("config/xfce4/xfconf/xfce-perchannel-xml");
    QDir().mkpath(config);
    QDir().mkpath(m_dir.filePath("home"));
    QFile f(config + "/xfce4-panel.xml");
    if (!f.open(QIODevice::WriteOnly) || f.write(kPanelConfiguration) < 0) {
        m_reason = "the panel configuration cannot be written";
        return;
    }
    f.close();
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
    m_panel.setStandardErrorFile(m_dir.filePath("panel.log"), QIODevice::Append);
    m_ok = true;
}

XfcePanel::~XfcePanel()
{
    endProcess(m_panel, 5000);
    m_bus.reset();
}

bool XfcePanel::start()
{
    if (!m_ok)
        return false;
    m_panel.start("xfce4-panel", {"--disable-wm-check"});
    if (!m_panel.waitForStarted(5000)) {
        m_reason = "xfce4-panel did not start";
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
        m_reason = "xfce4-panel came up without its notification area: " +
                   QString::fromLocal8Bit(log.readAll()).right(600).simplified();
        return m_ok = false;
    }
    return true;
}

QString XfcePanel::pluginWindow() const
{
    // The plugin runs in a process of its own (wrapper-2.0); its window sits in the panel.
    for (const QString &w :
         m_desktop.tool("xdotool", {"search", "--onlyvisible", "--classname", "wrapper-2.0"})
             .split('\n', Qt::SkipEmptyParts)) {
        if (!m_desktop.isPopup(w.trimmed()) && m_desktop.geometry(w.trimmed()).height() > 8)
            return w.trimmed();
    }
    return QString();
}

QStringList XfcePanel::popups() const
{
    QStringList out;
    for (const QString &w :
         m_desktop.tool("xdotool", {"search", "--onlyvisible", "--classname", "wrapper-2.0"})
             .split('\n', Qt::SkipEmptyParts))
        if (m_desktop.isPopup(w.trimmed()))
            out << w.trimmed();
    return out;
}
