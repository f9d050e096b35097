#pragma once

#include "SessionBus.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <utility>

class VirtualDesktop;

// A desktop's panel on a display of the test's own, holding only its notification area (an
// X tray and a StatusNotifierItem host with its own watcher), from a configuration of the
// test's own, on a session bus of the test's own. The services the bus starts for it (its
// settings store, its applets) start with the panel's environment and end with the bus.
class DesktopPanel {
public:
    struct Setup {
        QString program;
        QStringList arguments;
        // Files of its configuration: a path below the panel's folder, and what it holds.
        QList<std::pair<QString, QByteArray>> files;
        // More of the environment: name, value.
        QList<std::pair<QString, QString>> environment;
        // The window class of the panel's own window, and of the notification area's: the
        // area and its menus.
        QString panelClass;
        QString areaClass;
    };

    DesktopPanel(const VirtualDesktop &desktop, const Setup &setup);
    virtual ~DesktopPanel();
    DesktopPanel(const DesktopPanel &) = delete;
    DesktopPanel &operator=(const DesktopPanel &) = delete;

    // Whether the bus is up (and, after start(), the panel with its watcher).
    bool ok() const { return m_ok; }
    QString reason() const { return m_reason; }
    SessionBus &bus() { return *m_bus; }

    // Starts the panel; true once its watcher is on the bus and the area is on the screen.
    bool start();

    // Where the panel lies on the screen; empty while it is not there.
    QRect geometry() const;
    // The notification area's window, where the items' buttons are.
    QString pluginWindow() const;
    // Windows the area opened over the screen (its menus), newest last.
    QStringList popups() const;

private:
    QStringList windowsOfClass(const QString &windowClass) const;

    const VirtualDesktop &m_desktop;
    Setup m_setup;
    bool m_ok = false;
    QString m_reason;
    QTemporaryDir m_dir;
    std::unique_ptr<SessionBus> m_bus;
    QProcess m_panel;
};
