/*
 * Runs a private dbus-daemon and talks to it as a tray host would. The constructor writes a
 * configuration, starts the daemon, reads the address it prints and connects; only when all of
 * that succeeds is m_ok set, otherwise m_reason says which step failed. The queries and clicks
 * then go over that one connection as blocking calls. A typical path finds an item by process id,
 * reads its properties, fetches its menu layout and sends an event back with an id from that
 * layout.
 */
#include "SessionBus.h"

#include "ProgramRun.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <atomic>

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

// The path is escaped because it lands inside XML: a folder named "a&b" must appear as "a&amp;b"
// or the daemon cannot parse the file.
QByteArray configuration(const QString &socket)
{
    return QStringLiteral("<busconfig>\n"
                          "  <type>session</type>\n"
                          "  <listen>unix:path=%1</listen>\n"
                          "  <auth>EXTERNAL</auth>\n"
                          "  <standard_session_servicedirs/>\n"
                          "  <policy context=\"default\">\n"
                          "    <allow user=\"*\"/>\n"
                          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                          "    <allow eavesdrop=\"true\"/>\n"
                          "    <allow own=\"*\"/>\n"
                          "  </policy>\n"
                          "</busconfig>\n")
        .arg(socket.toHtmlEscaped())
        .toUtf8();
}

// The reads must follow the wire order: id, property map, array of children. Each child arrives as
// a variant wrapping the same structure, hence the unwrapping before the recursion.
SessionBus::MenuItem readItem(const QDBusArgument &arg)
{
    SessionBus::MenuItem item;
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        item.children << readItem(child.variant().value<QDBusArgument>());
    }
    arg.endArray();
    arg.endStructure();
    return item;
}

} // namespace

// Looks at direct children only, and the first of equal labels wins. The pointer leads into this
// item's own list, so it is valid only while the item lives and its children are unchanged.
const SessionBus::MenuItem *SessionBus::MenuItem::child(const QString &label) const
{
    for (const MenuItem &c : children)
        if (c.label() == label)
            return &c;
    return nullptr;
}

SessionBus::SessionBus(const QProcessEnvironment &env)
    : m_connection(QStringLiteral("unconnected"))
{
    // Qt keeps connections by name for the whole process, so each object needs its own: the first
    // gets test-session-bus-1, the next test-session-bus-2.
    static std::atomic<int> count{0};
    m_name = QStringLiteral("test-session-bus-%1").arg(++count);
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) {
        m_reason = "dbus-daemon is not installed";
        return;
    }
    // Every user may enter the folder of the socket.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                            QFileDevice::ExeOther);
    const QString socket = m_dir.filePath("bus");
    QFile f(m_dir.filePath("bus.conf"));
    if (!f.open(QIODevice::WriteOnly) || f.write(configuration(socket)) < 0) {
        m_reason = "the bus configuration cannot be written";
        return;
    }
    // Writes are buffered; closing puts the configuration on disk before the daemon reads it.
    f.close();
    m_bus.setProcessEnvironment(env);
    m_bus.setStandardErrorFile(m_dir.filePath("bus.log"));
    // Without forking, the daemon stays the process m_bus watches and can end. Its address goes to
    // standard output, where the loop below waits for it.
    m_bus.start("dbus-daemon", {"--nofork", "--nopidfile", "--config-file=" + f.fileName(),
                                "--print-address=1"});
    QElapsedTimer t;
    t.start();
    // Ends at a full line, at the daemon's exit or after about 10 seconds; the last two normally
    // leave the address empty.
    while (!m_bus.canReadLine() && m_bus.state() != QProcess::NotRunning && t.elapsed() < 10000)
        m_bus.waitForReadyRead(100);
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    if (m_address.isEmpty()) {
        QFile log(m_dir.filePath("bus.log"));
        log.open(QIODevice::ReadOnly);
        m_reason = "dbus-daemon did not start: " + QString::fromLocal8Bit(log.readAll()).trimmed();
        return;
    }
    m_connection = QDBusConnection::connectToBus(m_address, m_name);
    if (!m_connection.isConnected()) {
        m_reason = "no connection to the bus: " + m_connection.lastError().message();
        return;
    }
    m_ok = true;
}

// Also runs after a failed start; m_name is set before the first early return. m_dir is declared
// before m_bus, so the folder is removed after the process object is gone.
SessionBus::~SessionBus()
{
    QDBusConnection::disconnectFromBus(m_name);
    endProcess(m_bus);
}

// m_ok is tested first because an unconnected QDBusConnection has no interface object to ask.
bool SessionBus::hasOwner(const QString &name) const
{
    return m_ok && m_connection.interface()->isServiceRegistered(name).value();
}

// Needs a connected bus. The hyphen closing the prefix keeps process 12 from matching an item of
// process 123.
QString SessionBus::itemOf(qint64 pid) const
{
    const QString prefix = QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(pid);
    for (const QString &name : m_connection.interface()->registeredServiceNames().value())
        if (name.startsWith(prefix))
            return name;
    return QString();
}

// An empty list can mean no watcher, a failed call or no items.
QStringList SessionBus::registeredItems() const
{
    if (!hasOwner(kWatcher))
        return {};
    QDBusMessage get = QDBusMessage::createMethodCall(
        kWatcher, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get");
    get << kWatcher << QStringLiteral("RegisteredStatusNotifierItems");
    const QDBusMessage reply = m_connection.call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant().toStringList();
}

// An invalid QVariant marks a failed read; converted with toBool() it looks like a false property,
// so check isValid() where that matters.
QVariant SessionBus::itemProperty(const QString &service, const QString &name) const
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, "/StatusNotifierItem",
                                                      "org.freedesktop.DBus.Properties", "Get");
    get << QStringLiteral("org.kde.StatusNotifierItem") << name;
    const QDBusMessage reply = m_connection.call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QVariant();
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QDBusMessage SessionBus::activate(const QString &service, const QPoint &at) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, "/StatusNotifierItem",
                                                       "org.kde.StatusNotifierItem", "Activate");
    call << at.x() << at.y();
    return m_connection.call(call, QDBus::Block, 5000);
}

SessionBus::MenuItem SessionBus::menuLayout(const QDBusConnection &connection,
                                            const QString &service, const QString &path,
                                            QString *error)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, "com.canonical.dbusmenu", "GetLayout");
    // Parent 0 is the root, depth -1 asks for all levels, and the empty list asks for all
    // properties.
    call << 0 << -1 << QStringList();
    const QDBusMessage reply = connection.call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
        if (error)
            *error = reply.errorName() + ": " + reply.errorMessage();
        // A default item has id 0, which is also the root's, so failure needs the negative id.
        MenuItem none;
        none.id = -1;
        return none;
    }
    return readItem(reply.arguments()[1].value<QDBusArgument>());
}

QDBusMessage SessionBus::menuClick(const QString &service, const QString &path, int id) const
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, "com.canonical.dbusmenu", "Event");
    // The argument types form the call's signature: the data must travel as a variant and the
    // timestamp as unsigned, hence QDBusVariant and 0u.
    call << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    return m_connection.call(call, QDBus::Block, 5000);
}
