#include "StatusNotifierHost.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItem = QStringLiteral("org.kde.StatusNotifierItem");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kConnectionName = QStringLiteral("status-notifier-host");

// A bus of the session kind that only this user may connect to (no other user is allowed),
// listening on the given socket.
QByteArray busConfiguration(const QString &socket)
{
    return QStringLiteral("<busconfig>\n"
                          "  <type>session</type>\n"
                          "  <listen>unix:path=%1</listen>\n"
                          "  <auth>EXTERNAL</auth>\n"
                          "  <policy context=\"default\">\n"
                          "    <allow send_destination=\"*\"/>\n"
                          "    <allow receive_sender=\"*\"/>\n"
                          "    <allow own=\"*\"/>\n"
                          "  </policy>\n"
                          "</busconfig>\n")
        .arg(socket.toHtmlEscaped())
        .toUtf8();
}

// a(iiay) as the item sends it.
QList<StatusNotifierHost::Pixmap> pixmapsOf(const QDBusArgument &arg)
{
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
    if (!m_host->m_items.contains(item))
        m_host->m_items << item;
    emit StatusNotifierItemRegistered(item);
}

void StatusNotifierWatcherAdaptor::RegisterStatusNotifierHost(const QString &)
{
    emit StatusNotifierHostRegistered();
}

StatusNotifierHost::StatusNotifierHost() : m_connection(kConnectionName)
{
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) {
        m_reason = "dbus-daemon is not installed";
        return;
    }
    const QString socket = m_dir.filePath("bus");
    const QString config = m_dir.filePath("bus.conf");
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly) || f.write(busConfiguration(socket)) < 0) {
        m_reason = "the bus configuration cannot be written";
        return;
    }
    f.close();
    m_bus.setStandardErrorFile(m_dir.filePath("bus.log"));
    m_bus.start("dbus-daemon",
                {"--nofork", "--nopidfile", "--config-file=" + config, "--print-address=1"});
    QElapsedTimer t;
    t.start();
    while (!m_bus.canReadLine() && m_bus.state() != QProcess::NotRunning && t.elapsed() < 10000)
        m_bus.waitForReadyRead(100);
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    if (m_address.isEmpty()) {
        QFile log(m_dir.filePath("bus.log"));
        log.open(QIODevice::ReadOnly);
        m_reason = "dbus-daemon did not start: " + QString::fromLocal8Bit(log.readAll()).trimmed();
        return;
    }
    m_connection = QDBusConnection::connectToBus(m_address, kConnectionName);
    if (!m_connection.isConnected()) {
        m_reason = "no connection to the private bus: " + m_connection.lastError().message();
        return;
    }
    new StatusNotifierWatcherAdaptor(this);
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
    if (m_connection.isConnected()) {
        m_connection.unregisterObject("/StatusNotifierWatcher");
        QDBusConnection::disconnectFromBus(kConnectionName);
    }
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        if (!m_bus.waitForFinished(3000)) {
            m_bus.kill();
            m_bus.waitForFinished(3000);
        }
    }
}

QDBusMessage StatusNotifierHost::itemCall(const QString &item, const QString &interface,
                                          const QString &method) const
{
    const qsizetype slash = item.indexOf('/');
    return QDBusMessage::createMethodCall(item.left(slash), item.mid(slash), interface, method);
}

QDBusMessage StatusNotifierHost::property(const QString &item, const QString &name) const
{
    QDBusMessage call = itemCall(item, "org.freedesktop.DBus.Properties", "Get");
    call << kItem << name;
    return m_connection.call(call, QDBus::Block, 10000);
}

qint64 StatusNotifierHost::processOf(const QString &item) const
{
    const QDBusReply<uint> pid = m_connection.interface()->servicePid(item.left(item.indexOf('/')));
    return pid.isValid() ? qint64(pid.value()) : -1;
}

QList<StatusNotifierHost::Pixmap> StatusNotifierHost::iconPixmap(const QString &item) const
{
    const QDBusMessage reply = property(item, "IconPixmap");
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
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

void StatusNotifierHost::contextMenu(const QString &item, int x, int y) const
{
    QDBusMessage call = itemCall(item, kItem, "ContextMenu");
    call << x << y;
    m_connection.call(call, QDBus::NoBlock);
}
