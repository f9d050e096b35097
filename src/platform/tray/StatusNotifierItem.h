#pragma once

#include "DBusMenu.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>

// One icon of a StatusNotifierItem tray (org.kde.StatusNotifierItem), on a bus connection of
// its own: the service org.kde.StatusNotifierItem-<pid>-<number>, the item at
// /StatusNotifierItem and, when it has a menu, the menu the desktop draws at /MenuBar. It
// is no menu itself (ItemIsMenu false), so hosts send a left click as Activate; what the
// host reports arrives at clicked() as the mouse message and the point the host gave (any
// two numbers: a host may give one beside the screen), after the host has its answer. A
// call of another signature than its method's is answered InvalidArgs, an unknown member
// UnknownMethod; an activation token the host provides is taken and not used.
class StatusNotifierItem : public QDBusVirtualObject {
public:
    static constexpr const char *kWatcher = "org.kde.StatusNotifierWatcher";

    // busAddress empty: the session bus.
    StatusNotifierItem(const QString &busAddress, int number, bool withMenu);
    ~StatusNotifierItem() override;
    StatusNotifierItem(const StatusNotifierItem &) = delete;
    StatusNotifierItem &operator=(const StatusNotifierItem &) = delete;

    // Whether the bus took the service.
    bool ok() const { return m_ok; }
    QString service() const { return m_service; }
    // Asks the watcher to show the item (again, when a watcher started since).
    void registerWithWatcher();

    void setIcon(const QIcon &icon);
    void setToolTip(const QString &tip);
    // Null without a menu.
    DBusMenu *menu() const { return m_menu.get(); }

    // WM_LBUTTONUP for Activate, WM_RBUTTONUP for ContextMenu, WM_MBUTTONUP for
    // SecondaryActivate; the point in screen pixels.
    std::function<void(int32_t message, QPoint at)> clicked;

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;
    QString introspect(const QString &path) const override;

private:
    QVariantMap properties() const;
    void signal(const char *name, const QList<QVariant> &args = {});

    QString m_connectionName;
    QDBusConnection m_connection;
    QString m_service;
    bool m_ok = false;
    std::unique_ptr<DBusMenu> m_menu;
    QVariant m_pixmaps; // a(iiay): 32-bit ARGB pixels, big-endian
    // The icon m_pixmaps shows (QIcon::cacheKey; none at first) and each icon's pictures,
    // for the screens' pixel ratio they were made at.
    static constexpr qsizetype kCachedIcons = 32;
    qint64 m_iconKey = -1;
    qreal m_ratio = 0;
    QHash<qint64, QVariant> m_pixmapCache;
    QString m_tip;
};
