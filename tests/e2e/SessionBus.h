#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

// A session bus of the test's own (dbus-daemon with a configuration of its own): any user
// of the machine may connect (a compositor the test runs as another user shares it), and
// the desktop's services start on it when first asked for (Xfce's settings store) with the
// environment given here. It ends with the object, and the services with it.
class SessionBus {
public:
    explicit SessionBus(const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());
    ~SessionBus();
    SessionBus(const SessionBus &) = delete;
    SessionBus &operator=(const SessionBus &) = delete;

    bool ok() const { return m_ok; }
    QString reason() const { return m_reason; }
    // What DBUS_SESSION_BUS_ADDRESS names.
    QString address() const { return m_address; }
    QDBusConnection connection() const { return m_connection; }

    bool hasOwner(const QString &name) const;
    // The bus name of the program's tray item (org.kde.StatusNotifierItem-<pid>-<n>), "" while
    // it has none.
    QString itemOf(qint64 pid) const;
    // The items the watcher (org.kde.StatusNotifierWatcher) shows, each "service/path" or as
    // the watcher names them.
    QStringList registeredItems() const;
    // A property of the item of that service (org.kde.StatusNotifierItem at /StatusNotifierItem).
    QVariant itemProperty(const QString &service, const QString &name) const;
    // A left click on the item at that point of the screen, as a host sends it (Activate).
    QDBusMessage activate(const QString &service, const QPoint &at) const;

    // One item of a menu of the com.canonical.dbusmenu kind, as GetLayout gives it.
    struct MenuItem {
        int id = 0;
        QVariantMap properties;
        QList<MenuItem> children;
        QString label() const { return properties.value("label").toString(); }
        bool enabled() const { return properties.value("enabled", true).toBool(); }
        // The item whose label (with its access-key underscore) is that; null when none.
        const MenuItem *child(const QString &label) const;
    };
    // The whole menu at service and path; an id of -1 when it cannot be read (why in *error).
    MenuItem menuLayout(const QString &service, const QString &path, QString *error = nullptr) const
    {
        return menuLayout(m_connection, service, path, error);
    }
    static MenuItem menuLayout(const QDBusConnection &connection, const QString &service,
                               const QString &path, QString *error = nullptr);
    // Event "clicked" on the item, as a host sends it when the user chooses it.
    QDBusMessage menuClick(const QString &service, const QString &path, int id) const;

private:
    bool m_ok = false;
    QString m_reason;
    QString m_address;
    QString m_name;
    QTemporaryDir m_dir;
    QProcess m_bus;
    QDBusConnection m_connection;
};
