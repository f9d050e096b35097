#pragma once

#include "SessionBus.h"

#include <QByteArray>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class ProgramRun;
class StatusNotifierHost;
class VirtualDesktop;

// The watcher's D-Bus face (org.kde.StatusNotifierWatcher): items register with it, and it
// tells that a host shows them.
class StatusNotifierWatcherAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    explicit StatusNotifierWatcherAdaptor(StatusNotifierHost *host);

    QStringList registeredItems() const;
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message);
    void RegisterStatusNotifierHost(const QString &service);

signals:
    void StatusNotifierItemRegistered(const QString &item);
    void StatusNotifierItemUnregistered(const QString &item);
    void StatusNotifierHostRegistered();

private:
    StatusNotifierHost *m_host;
};

// A notification area of the StatusNotifierItem kind, as KDE Plasma and GNOME's AppIndicator
// extension are: a private session bus (dbus-daemon with a configuration of its own) with a
// watcher and a host on it. It keeps the items that register, reads their icon and tool tip
// and clicks them as a panel does. The bus ends with it.
class StatusNotifierHost : public QObject {
    Q_OBJECT
public:
    struct Pixmap {
        int width = 0;
        int height = 0;
        QByteArray argb; // 32-bit ARGB pixels, big-endian
    };

    StatusNotifierHost();
    ~StatusNotifierHost() override;

    // Whether the bus and the watcher came up; why not in reason().
    bool ok() const { return m_ok; }
    QString reason() const { return m_reason; }
    // What DBUS_SESSION_BUS_ADDRESS names for the program.
    QString address() const { return m_address; }
    // The bus, as any other program of the session reaches it.
    const SessionBus &bus() const { return m_bus; }

    // The registered items, each "service/path", oldest first.
    QStringList items() const { return m_items; }
    // Starts the program on the desktop with this host on its session bus, on that line (the
    // scenario); its item once it registered, "" when it did not start or did not register.
    QString startProgram(const VirtualDesktop &desktop, ProgramRun &run,
                         const QString &scenario) const;

    // The process whose connection serves the item.
    qint64 processOf(const QString &item) const;
    QList<Pixmap> iconPixmap(const QString &item) const;
    QString toolTipTitle(const QString &item) const;
    // The left click of a panel; the item answers when its handler is done, so it does not
    // wait for it.
    void activate(const QString &item, int x, int y) const;
    // What a panel draws for the right click: the item's exported menu (its top level's
    // labels), "" and the reason when there is none.
    QStringList menuLabels(const QString &item, QString *error) const;

private:
    friend class StatusNotifierWatcherAdaptor;
    QDBusMessage itemCall(const QString &item, const QString &interface,
                          const QString &method) const;
    QDBusMessage property(const QString &item, const QString &name) const;

    bool m_ok = false;
    QString m_reason;
    QString m_address;
    SessionBus m_bus;
    QDBusConnection m_connection;
    QStringList m_items;
};
