#pragma once

#include "NotificationArea.h"

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class StatusNotifierItem;
class StatusNotifierWatch;

// The notification area of the StatusNotifierItem kind (KDE Plasma, Xfce's panel, waybar,
// GNOME's AppIndicator extension): each icon is an item of its own on the session bus, shown
// by the hosts that the watcher (org.kde.StatusNotifierWatcher) knows. The desktop draws the
// icon's menu from what its window offers (NotifyIconWindow::notifyIconMenu) and reports a
// choice there; clicks come with the point where the user clicked: the pointer where the
// program sees it, else the host's point brought onto the screens. A watcher that starts
// later gets the items at once.
class StatusNotifierArea : public NotificationArea {
public:
    // busAddress empty: the session bus.
    explicit StatusNotifierArea(const QString &busAddress = QString());
    ~StatusNotifierArea() override;

    bool notify(uint32_t message, const NotifyIconData &data) override;
    // Around the point of the last click; empty before one.
    QRect iconGeometry(const NotifyIconWindow *hWnd, uint32_t uID) const override;
    // A watcher with a host registered.
    bool present() const override;
    void menuChanged(const NotifyIconWindow *hWnd, uint32_t uID) override;

    // Called when a host comes or goes.
    std::function<void()> hostChanged;

private:
    friend class StatusNotifierWatch;
    struct Icon;
    Icon *find(const NotifyIconWindow *hWnd, uint32_t uID) const;
    void apply(Icon &icon, const NotifyIconData &data);
    void watcherChanged();

    QString m_busAddress;
    QString m_connectionName;
    QDBusConnection m_bus;
    std::unique_ptr<StatusNotifierWatch> m_watch;
    bool m_host = false;
    std::vector<std::unique_ptr<Icon>> m_icons;
    int m_nextNumber = 1;
};
