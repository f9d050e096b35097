/*
 * Plays the panel side of a tray on a session bus of its own, so that tests can read and click a
 * program's tray icon without a desktop. The constructor brings up the bus, a connection to it and
 * then the watcher, and stops at the first failure with a reason. Programs register through the
 * adaptor, which writes into the host's list; each entry joins the service and the object path.
 * The reading and clicking methods split such an entry at its first slash to know whom to call.
 */
#include "StatusNotifierHost.h"

#include "ProgramRun.h"
#include "SessionBus.h"
#include "VirtualDesktop.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItem = QStringLiteral("org.kde.StatusNotifierItem");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
// Qt keeps connections by name for the whole process, so one host at a time can use this one.
const QString kConnectionName = QStringLiteral("status-notifier-host");

// a(iiay) as the item sends it.
QList<StatusNotifierHost::Pixmap> pixmapsOf(const QDBusArgument &arg)
{
    // The argument is a read cursor: fields must be taken in the order they were sent, and the
    // caller's argument stands behind the array afterwards.
    QList<StatusNotifierHost::Pixmap> out;
    arg.beginArray();
    while (!arg.atEnd()) {
        StatusNotifierHost::Pixmap p;
        arg.beginStructure();
        arg >> p.width >> p.height >> p.argb;
        arg.endStructure();
        out << p;
    }
    arg.endArray();
    return out;
}

} // namespace

// As a child of the host the adaptor is found by ExportAdaptors and is deleted with the host.
StatusNotifierWatcherAdaptor::StatusNotifierWatcherAdaptor(StatusNotifierHost *host)
    : QDBusAbstractAdaptor(host), m_host(host)
{
}

QStringList StatusNotifierWatcherAdaptor::registeredItems() const
{
    return m_host->m_items;
}

void StatusNotifierWatcherAdaptor::RegisterStatusNotifierItem(const QString &service,
                                                              const QDBusMessage &message)
{
    // An item names its service, or only its object path on the sender's connection.
    const QString item =
        service.startsWith('/') ? message.service() + service : service + kItemPath;
    // From sender ":1.7" the argument "/Tray" gives ":1.7/Tray"; the argument "org.example.App"
    // gives "org.example.App/StatusNotifierItem". A repeated registration keeps one entry, but the
    // signal goes out again.
    if (!m_host->m_items.contains(item))
        m_host->m_items << item;
    emit StatusNotifierItemRegistered(item);
}

void StatusNotifierWatcherAdaptor::RegisterStatusNotifierHost(const QString &)
{
    emit StatusNotifierHostRegistered();
}

// The member first names a connection that is not open, so after an early return the destructor
// finds it disconnected and leaves it alone.
StatusNotifierHost::StatusNotifierHost() : m_connection(kConnectionName)
{
    if (!m_bus.ok()) {
        m_reason = m_bus.reason();
        return;
    }
    m_address = m_bus.address();
    m_connection = QDBusConnection::connectToBus(m_address, kConnectionName);
    if (!m_connection.isConnected()) {
        m_reason = "no connection to the private bus: " + m_connection.lastError().message();
        return;
    }
    new StatusNotifierWatcherAdaptor(this);
    // The object goes in before the name: once the name has an owner, a program may call the
    // watcher at once.
    if (!m_connection.registerObject("/StatusNotifierWatcher", this,
                                     QDBusConnection::ExportAdaptors) ||
        !m_connection.registerService(kWatcher)) {
        m_reason = "the watcher cannot be registered: " + m_connection.lastError().message();
        return;
    }
    m_ok = true;
}

StatusNotifierHost::~StatusNotifierHost()
{
    // The members are still alive here, so the connection is dropped while the private bus runs.
    if (m_connection.isConnected()) {
        m_connection.unregisterObject("/StatusNotifierWatcher");
        QDBusConnection::disconnectFromBus(kConnectionName);
    }
}

QDBusMessage StatusNotifierHost::itemCall(const QString &item, const QString &interface,
                                          const QString &method) const
{
    // ":1.7/StatusNotifierItem" splits at 4 into ":1.7" and "/StatusNotifierItem". Entries made at
    // registration always hold a slash.
    const qsizetype slash = item.indexOf('/');
    return QDBusMessage::createMethodCall(item.left(slash), item.mid(slash), interface, method);
}

QDBusMessage StatusNotifierHost::property(const QString &item, const QString &name) const
{
    QDBusMessage call = itemCall(item, "org.freedesktop.DBus.Properties", "Get");
    call << kItem << name;
    // A failure or a timeout after 10 s comes back as an error message, which is why the callers
    // check the reply's type first.
    return m_connection.call(call, QDBus::Block, 10000);
}

qint64 StatusNotifierHost::processOf(const QString &item) const
{
    const QDBusReply<uint> pid = m_connection.interface()->servicePid(item.left(item.indexOf('/')));
    // The bus gives an unsigned number; the wider signed type leaves -1 free for "no such
    // process".
    return pid.isValid() ? qint64(pid.value()) : -1;
}

QList<StatusNotifierHost::Pixmap> StatusNotifierHost::iconPixmap(const QString &item) const
{
    const QDBusMessage reply = property(item, "IconPixmap");
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get wraps the value in a variant, and a structured value inside it arrives still packed as a
    // QDBusArgument.
    const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
    return pixmapsOf(value.value<QDBusArgument>());
}

QString StatusNotifierHost::toolTipTitle(const QString &item) const
{
    const QDBusMessage reply = property(item, "ToolTip");
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QString();
    // (icon name, icon pixmaps, title, text)
    const QDBusArgument arg =
        reply.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>();
    QString iconName, title, text;
    arg.beginStructure();
    arg >> iconName;
    // The pixmaps are read only to move the cursor on to the title.
    pixmapsOf(arg);
    arg >> title >> text;
    arg.endStructure();
    return title;
}

void StatusNotifierHost::activate(const QString &item, int x, int y) const
{
    QDBusMessage call = itemCall(item, kItem, "Activate");
    call << x << y;
    m_connection.call(call, QDBus::NoBlock);
}

QStringList StatusNotifierHost::menuLabels(const QString &item, QString *error) const
{
    // error must not be null, as the failure branch writes to it.
    const QDBusMessage reply = property(item, "Menu");
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        *error = "no Menu property: " + reply.errorMessage();
        return {};
    }
    const QString path =
        reply.arguments().first().value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
    const SessionBus::MenuItem menu =
        SessionBus::menuLayout(m_connection, item.left(item.indexOf('/')), path, error);
    QStringList labels;
    for (const SessionBus::MenuItem &c : menu.children)
        labels << c.label();
    return labels;
}

QString StatusNotifierHost::startProgram(const VirtualDesktop &desktop, ProgramRun &run,
                                         const QString &scenario) const
{
    desktop.prepare(run);
    // Set after prepare, so that this host's bus is the last address given to the run.
    run.setEnv("DBUS_SESSION_BUS_ADDRESS", address());
    run.setScenario(scenario);
    // Nothing takes entries out of the list, so this expects a host on which no program has
    // registered yet.
    if (!run.start() || !run.waitFor([&] { return !items().isEmpty(); }, 15000))
        return QString();
    return items().first();
}
