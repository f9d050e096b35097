#pragma once

#include "SessionBus.h"

#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class VirtualDesktop;

// Xfce's panel (xfce4-panel) on a display of the test's own, along its bottom edge, with
// only the notification area plugin (systray: an X tray and a StatusNotifierItem host with
// its own watcher), from a configuration of the test's own, on a session bus of the test's
// own. Its settings store (xfconfd) starts on that bus and ends with it.
class XfcePanel {
public:
    explicit XfcePanel(const VirtualDesktop &desktop);
    ~XfcePanel();
    XfcePanel(const XfcePanel &) = delete;
    XfcePanel &operator=(const XfcePanel &) = delete;

    // Whether the bus is up (and, after start(), the panel with its watcher).
    bool ok() const { return m_ok; }
    QString reason() const { return m_reason; }
    SessionBus &bus() { return *m_bus; }

    // Starts the panel; true once its watcher is on the bus and the plugin is on the screen.
    bool start();

    // The notification area plugin's window, where the items' buttons are.
    QString pluginWindow() const;
    // Windows the plugin opened over the screen (its menus), newest last.
    QStringList popups() const;

private:
    const VirtualDesktop &m_desktop;
    bool m_ok = false;
    QString m_reason;
    QTemporaryDir m_dir;
    std::unique_ptr<SessionBus> m_bus;
    QProcess m_panel;
};
