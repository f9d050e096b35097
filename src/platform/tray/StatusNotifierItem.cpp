/*
 * Publishes one tray icon as a D-Bus object and turns the host's calls into clicks. The
 * constructor opens a connection, exports the item and an optional menu and claims the service
 * name; m_ok records whether all of it worked and gates signals and registration. Setters keep the
 * new state and send a signal without content, after which the host reads the values through
 * handleMessage() and properties(). The operators at the top define how pictures and tooltips are
 * laid out on the wire.
 */
#include "StatusNotifierItem.h"

#include "DBusCall.h"
#include "DBusProperties.h"
#include "NotificationArea.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <QtEndian>

// One picture of IconPixmap: width, height, ARGB32 pixels in network byte order.
struct StatusNotifierPixmap {
    int32_t width = 0;
    int32_t height = 0;
    // Holds width * height * 4 bytes, rows top to bottom without padding between them.
    QByteArray argb;
};
// Lets the type travel inside a QVariant, as properties() needs; sending it also takes the
// registration in registerTypes().
Q_DECLARE_METATYPE(StatusNotifierPixmap)

// ToolTip: icon name, icon pictures, title, text.
struct StatusNotifierToolTip {
    QString iconName;
    QList<StatusNotifierPixmap> pixmaps;
    QString title;
    QString text;
};
Q_DECLARE_METATYPE(StatusNotifierToolTip)

QDBusArgument &operator<<(QDBusArgument &arg, const StatusNotifierPixmap &p)
{
    // The order of the fields is the wire format (iiay): two 32-bit integers, then a byte array.
    // Changing it breaks the signature announced in kIntrospection.
    arg.beginStructure();
    arg << p.width << p.height << p.argb;
    arg.endStructure();
    return arg;
}

// Nothing here reads a picture back, but qDBusRegisterMetaType needs both directions to compile.
// It must take the fields in the order they are written.
const QDBusArgument &operator>>(const QDBusArgument &arg, StatusNotifierPixmap &p)
{
    arg.beginStructure();
    arg >> p.width >> p.height >> p.argb;
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const StatusNotifierToolTip &t)
{
    arg.beginStructure();
    // Gives the signature (sa(iiay)ss); the list of pictures goes through the operator above for
    // each element.
    arg << t.iconName << t.pixmaps << t.title << t.text;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, StatusNotifierToolTip &t)
{
    arg.beginStructure();
    arg >> t.iconName >> t.pixmaps >> t.title >> t.text;
    arg.endStructure();
    return arg;
}

namespace {

constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");

// Must run before a value of these types is sent, as QtDBus cannot marshal an unregistered type.
// The static local makes repeated calls, one per item, cost nothing.
void registerTypes()
{
    static const bool done = [] {
        qDBusRegisterMetaType<StatusNotifierPixmap>();
        qDBusRegisterMetaType<QList<StatusNotifierPixmap>>();
        qDBusRegisterMetaType<StatusNotifierToolTip>();
        return true;
    }();
    (void)done;
}

QList<StatusNotifierPixmap> pixmapsOf(const QIcon &icon)
{
    // An icon drawn from a scalable source may name no sizes; three common ones are rendered then.
    QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty())
        sizes = {QSize(16, 16), QSize(22, 22), QSize(32, 32)};
    QList<StatusNotifierPixmap> out;
    for (const QSize &size : sizes) {
        // Each picture at its own size, whatever the program's scale: the host picks.
        const QImage image =
            icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        // A size the icon cannot deliver is left out, so the result may be an empty list, which is
        // still a valid a(iiay).
        if (image.isNull())
            continue;
        StatusNotifierPixmap p;
        p.width = image.width();
        p.height = image.height();
        // A 22 x 22 picture takes 1936 bytes. The cast makes the multiplication run in qsizetype
        // instead of int.
        p.argb.resize(qsizetype(p.width) * p.height * 4);
        uchar *to = reinterpret_cast<uchar *>(p.argb.data());
        // Each row is fetched by constScanLine(), while the target pointer runs on from row to row
        // and ends exactly at the end of the array.
        for (int y = 0; y < image.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            // QRgb is a number in the machine's byte order; the conversion puts alpha first on
            // every machine: 0x80FF0000, a half transparent red, becomes the bytes 80 FF 00 00.
            for (int x = 0; x < image.width(); ++x, to += 4)
                qToBigEndian<quint32>(line[x], to);
        }
        out.append(p);
    }
    return out;
}

// The %1 is filled by introspect() with the Menu property or with nothing. Names and types here
// must agree with properties() and the method table in handleMessage(), since nothing checks that
// at build time.
const char kIntrospection[] =
    "  <interface name=\"org.kde.StatusNotifierItem\">\n"
    "    <property name=\"Category\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"Id\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"Title\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"Status\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"WindowId\" type=\"i\" access=\"read\"/>\n"
    "    <property name=\"IconThemePath\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>\n"
    "%1"
    "    <property name=\"IconName\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
    "    <property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
    "    <property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
    "    <property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>\n"
    "    <property name=\"IconAccessibleDesc\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"AttentionAccessibleDesc\" type=\"s\" access=\"read\"/>\n"
    "    <method name=\"ContextMenu\">\n"
    "      <arg name=\"x\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"y\" type=\"i\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <method name=\"Activate\">\n"
    "      <arg name=\"x\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"y\" type=\"i\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <method name=\"SecondaryActivate\">\n"
    "      <arg name=\"x\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"y\" type=\"i\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <method name=\"Scroll\">\n"
    "      <arg name=\"delta\" type=\"i\" direction=\"in\"/>\n"
    "      <arg name=\"orientation\" type=\"s\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <method name=\"ProvideXdgActivationToken\">\n"
    "      <arg name=\"token\" type=\"s\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <signal name=\"NewTitle\"/>\n"
    "    <signal name=\"NewIcon\"/>\n"
    "    <signal name=\"NewAttentionIcon\"/>\n"
    "    <signal name=\"NewOverlayIcon\"/>\n"
    "    <signal name=\"NewToolTip\"/>\n"
    "    <signal name=\"NewStatus\">\n"
    "      <arg name=\"status\" type=\"s\"/>\n"
    "    </signal>\n"
    "  </interface>\n";

} // namespace

// Each item has its own connection because the object paths are fixed, and one connection can hold
// only one object at a path. The number must therefore be unique among the living items of the
// process. On failure the object still exists, with ok() false.
StatusNotifierItem::StatusNotifierItem(const QString &busAddress, int number, bool withMenu)
    : m_connectionName(QStringLiteral("brontel-status-notifier-%1").arg(number)),
      m_connection(busAddress.isEmpty()
                       ? QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                       m_connectionName)
                       : QDBusConnection::connectToBus(busAddress, m_connectionName))
{
    registerTypes();
    // An empty list of the right type, so that IconPixmap can be sent before the first setIcon();
    // an invalid QVariant could not.
    m_pixmaps = QVariant::fromValue(QList<StatusNotifierPixmap>());
    if (!m_connection.isConnected())
        return;
    // Process 4242 with number 3 gives org.kde.StatusNotifierItem-4242-3.
    m_service = QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                    .arg(QCoreApplication::applicationPid())
                    .arg(number);
    if (withMenu) {
        m_menu = std::make_unique<DBusMenu>(m_connection, kMenuPath);
        if (!m_connection.registerVirtualObject(kMenuPath, m_menu.get()))
            return;
    }
    // The objects are exported before the name is claimed, so whoever sees the name finds them
    // there. When the first step fails the name is not requested.
    m_ok = m_connection.registerVirtualObject(kItemPath, this) &&
           m_connection.registerService(m_service);
}

// Also runs after a constructor that stopped halfway. The menu is unregistered here, before m_menu
// is destroyed, so the bus never points to a dead object.
StatusNotifierItem::~StatusNotifierItem()
{
    if (m_connection.isConnected()) {
        m_connection.unregisterService(m_service);
        m_connection.unregisterObject(kItemPath);
        if (m_menu)
            m_connection.unregisterObject(kMenuPath);
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void StatusNotifierItem::registerWithWatcher()
{
    // An item that failed to set up stays silent.
    if (!m_ok)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kWatcher), QStringLiteral("/StatusNotifierWatcher"),
        QString::fromLatin1(kWatcher), QStringLiteral("RegisterStatusNotifierItem"));
    call << m_service;
    // The watcher reads the item before it answers: the answer is not waited for.
    m_connection.asyncCall(call);
}

void StatusNotifierItem::setIcon(const QIcon &icon)
{
    // The tray animation shows the same few frames all day: each one's pictures are made
    // once, and the host hears of a new icon only when the picture changed.
    const qint64 key = icon.cacheKey();
    const qreal ratio = qGuiApp->devicePixelRatio();
    // m_ratio starts at 0, so the first call gets past this test whatever the icon's key is.
    if (key == m_iconKey && ratio == m_ratio)
        return;
    // Pictures made for another ratio are dropped. The size limit keeps the cache at 32 entries at
    // most: a change that finds it full empties it and starts again with one.
    if (ratio != m_ratio || m_pixmapCache.size() >= kCachedIcons)
        m_pixmapCache.clear();
    m_iconKey = key;
    m_ratio = ratio;
    auto cached = m_pixmapCache.constFind(key);
    if (cached == m_pixmapCache.cend())
        cached = m_pixmapCache.insert(key, QVariant::fromValue(pixmapsOf(icon)));
    m_pixmaps = *cached;
    // The signal carries no picture; the host asks for IconPixmap again, so m_pixmaps must be set
    // before it.
    signal("NewIcon");
}

// The tip serves as Title and as ToolTip, so a change is announced for both. An unchanged tip
// sends nothing.
void StatusNotifierItem::setToolTip(const QString &tip)
{
    if (tip == m_tip)
        return;
    m_tip = tip;
    signal("NewTitle");
    signal("NewToolTip");
}

// Sends from the item's path and interface. Before m_ok is set nothing goes out, but the setters
// have stored their values, and a later read would show them.
void StatusNotifierItem::signal(const char *name, const QList<QVariant> &args)
{
    if (!m_ok)
        return;
    QDBusMessage s =
        QDBusMessage::createSignal(kItemPath, QString::fromLatin1(kItemInterface),
                                   QString::fromLatin1(name));
    s.setArguments(args);
    m_connection.send(s);
}

// Builds the whole map anew for each property call, so it reflects the members at that moment. The
// type of each value must match the one in kIntrospection.
QVariantMap StatusNotifierItem::properties() const
{
    // The unused picture properties still need a typed empty list to be sent as a(iiay).
    const QVariant none = QVariant::fromValue(QList<StatusNotifierPixmap>());
    StatusNotifierToolTip tip;
    // Only the title is filled; icon name, pictures and text stay empty.
    tip.title = m_tip;
    QVariantMap p;
    p.insert(QStringLiteral("Category"), QStringLiteral("ApplicationStatus"));
    p.insert(QStringLiteral("Id"), QCoreApplication::applicationName());
    p.insert(QStringLiteral("Title"), m_tip);
    p.insert(QStringLiteral("Status"), QStringLiteral("Active"));
    p.insert(QStringLiteral("WindowId"), int32_t(0));
    p.insert(QStringLiteral("IconThemePath"), QString());
    p.insert(QStringLiteral("ItemIsMenu"), false);
    // Without a menu the host asks ContextMenu; a path to nothing would make it show an
    // empty one.
    if (m_menu)
        p.insert(QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(kMenuPath)));
    // Empty, so that the host falls back on the pictures in IconPixmap.
    p.insert(QStringLiteral("IconName"), QString());
    p.insert(QStringLiteral("IconPixmap"), m_pixmaps);
    p.insert(QStringLiteral("OverlayIconName"), QString());
    p.insert(QStringLiteral("OverlayIconPixmap"), none);
    p.insert(QStringLiteral("AttentionIconName"), QString());
    p.insert(QStringLiteral("AttentionIconPixmap"), none);
    p.insert(QStringLiteral("AttentionMovieName"), QString());
    p.insert(QStringLiteral("ToolTip"), QVariant::fromValue(tip));
    // What a screen reader says of the icon: the tip.
    p.insert(QStringLiteral("IconAccessibleDesc"), m_tip);
    p.insert(QStringLiteral("AttentionAccessibleDesc"), m_tip);
    return p;
}

// Returns true once the call has been answered, by this method or by a helper; false hands the
// message back to QtDBus.
bool StatusNotifierItem::handleMessage(const QDBusMessage &message,
                                       const QDBusConnection &connection)
{
    // Each member with the argument signature it must arrive with; accept() compares the call with
    // this list.
    static constexpr DBusCall::Method kMethods[] = {{"Activate", "ii"},
                                                    {"ContextMenu", "ii"},
                                                    {"SecondaryActivate", "ii"},
                                                    {"Scroll", "is"},
                                                    {"ProvideXdgActivationToken", "s"}};

    if (DBusProperties::isCall(message)) {
        DBusProperties::answer(message, connection, properties());
        return true;
    }
    if (!DBusCall::isFor(message, kItemInterface))
        return false;
    const DBusCall::Method *method = DBusCall::accept(message, connection, kMethods);
    // The call was refused and has its error reply already, so it counts as handled.
    if (!method)
        return true;
    const QLatin1String member(method->member);
    // Stays 0 for Scroll and ProvideXdgActivationToken, which get an empty reply and cause no
    // click.
    int32_t mouse = 0;
    if (member == QLatin1String("Activate"))
        mouse = WM_LBUTTONUP;
    else if (member == QLatin1String("ContextMenu"))
        mouse = WM_RBUTTONUP;
    else if (member == QLatin1String("SecondaryActivate"))
        mouse = WM_MBUTTONUP;
    connection.send(message.createReply());
    if (mouse && clicked) {
        // The click runs after the answer: it may open a menu that waits for the user.
        const QList<QVariant> args = message.arguments();
        // Both arguments exist: the members that set mouse are the ones listed with "ii".
        // ContextMenu(100, 20) thus arrives as WM_RBUTTONUP at (100, 20).
        const QPoint at(args[0].toInt(), args[1].toInt());
        // With this as context the timer is dropped when the item is destroyed first. clicked is
        // tested again because it may have been cleared in between.
        QTimer::singleShot(0, this, [this, mouse, at] {
            if (clicked)
                clicked(mouse, at);
        });
    }
    return true;
}

QString StatusNotifierItem::introspect(const QString &) const
{
    return QString::fromLatin1(kIntrospection)
        .arg(m_menu ? QStringLiteral(
                          "    <property name=\"Menu\" type=\"o\" access=\"read\"/>\n")
                    : QString());
}
