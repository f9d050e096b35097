/*
 * Turns notification-area requests into StatusNotifierItem objects on the bus and brings clicks
 * and menu choices back to the window that owns the icon. notify() creates, changes or removes an
 * entry in m_icons, where the pair of window and number identifies an icon. Apart from that,
 * StatusNotifierWatch calls watcherChanged() when the watcher or its hosts change; this refreshes
 * m_host and, while a host exists, registers the icons again. Both paths need m_bus connected:
 * without it no watch is made and NIM_ADD is refused.
 */
#include "StatusNotifierArea.h"

#include "DBusProperties.h"
#include "StatusNotifierItem.h"
#include "platform/screen/WindowManager.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QObject>

namespace {
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
constexpr int kTipLength = 63;
// Upper bound in milliseconds for the blocking question in watcherChanged(); the calling thread
// stands still that long at worst.
constexpr int kAskMs = 2000;
// Where the user clicked the icon. The host's point is only a hint: a host may give one
// within its own panel or beside every screen. Where the program sees the pointer, the
// click was there; elsewhere (XWayland, Wayland) the host's point, brought onto a screen.
QPoint clickPoint(const QPoint &hostPoint)
{
    const WindowManager &wm = ProcessInstance<WindowManager>::get();
    return wm.pointerIsCurrent() ? wm.cursorPos() : wm.ontoScreens(hostPoint);
}

} // namespace

// Follows the watcher: its coming and going, and the hosts it announces.
class StatusNotifierWatch : public QObject {
    Q_OBJECT
public:
    StatusNotifierWatch(StatusNotifierArea &area, QDBusConnection bus)
        : m_area(area), m_services(QString::fromLatin1(StatusNotifierItem::kWatcher), bus)
    {
        connect(&m_services, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this] { m_area.watcherChanged(); });
        const QString watcher = QString::fromLatin1(StatusNotifierItem::kWatcher);
        // The connection by name needs a real slot, so hostsChanged() stays under public slots and
        // the class keeps Q_OBJECT and the .moc include at the end.
        for (const char *name : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
            bus.connect(watcher, kWatcherPath, watcher, QString::fromLatin1(name), this,
                        SLOT(hostsChanged()));
    }

public slots:
    void hostsChanged() { m_area.watcherChanged(); }

private:
    // A plain reference: the area must outlive this object, which its destructor ensures by
    // resetting m_watch.
    StatusNotifierArea &m_area;
    QDBusServiceWatcher m_services;
};

// Lives on the heap behind a unique_ptr, because the callbacks set in notify() hold its address;
// growth of m_icons moves only the pointers.
struct StatusNotifierArea::Icon {
    NotifyIconWindow *hWnd = nullptr;
    uint32_t uID = 0;
    // 0 until a NIF_MESSAGE arrives; clicks are then remembered in lastClick but not sent to the
    // window.
    uint32_t callback = 0;
    std::unique_ptr<StatusNotifierItem> item;
    std::optional<QPoint> lastClick;
};

StatusNotifierArea::StatusNotifierArea(const QString &busAddress)
    : m_busAddress(busAddress),
      m_connectionName(QStringLiteral("brontel-status-notifier-watch")),
      m_bus(busAddress.isEmpty()
                ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName)
                : QDBusConnection::connectToBus(busAddress, m_connectionName))
{
    if (!m_bus.isConnected())
        return;
    m_watch = std::make_unique<StatusNotifierWatch>(*this, m_bus);
    // Finds a host that was there before this object. hostChanged cannot be set yet, so the
    // creator learns this first state from present().
    watcherChanged();
}

StatusNotifierArea::~StatusNotifierArea()
{
    m_icons.clear();
    m_watch.reset();
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void StatusNotifierArea::watcherChanged()
{
    bool host = false;
    const QString watcher = QString::fromLatin1(StatusNotifierItem::kWatcher);
    // The name is checked first so that no call goes to a watcher that isn't running. An error, a
    // timeout or an empty reply leaves host false.
    if (m_bus.isConnected() && m_bus.interface()->isServiceRegistered(watcher)) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            watcher, kWatcherPath, QString::fromLatin1(DBusProperties::kInterface),
            QStringLiteral("Get"));
        get << watcher << QStringLiteral("IsStatusNotifierHostRegistered");
        const QDBusMessage reply = m_bus.call(get, QDBus::Block, kAskMs);
        host = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
               reply.arguments().first().value<QDBusVariant>().variant().toBool();
    }
    const bool changed = host != m_host;
    // Stored before hostChanged runs, so a handler that calls present() gets the new state.
    m_host = host;
    // A new watcher knows none of the items yet.
    if (host)
        for (const auto &icon : m_icons)
            icon->item->registerWithWatcher();
    // Runs only when the state flips: a second host arriving registers the icons again but raises
    // no call.
    if (changed && hostChanged)
        hostChanged();
}

bool StatusNotifierArea::present() const
{
    return m_host;
}

StatusNotifierArea::Icon *StatusNotifierArea::find(const NotifyIconWindow *hWnd,
                                                   uint32_t uID) const
{
    for (const auto &icon : m_icons)
        if (icon->hWnd == hWnd && icon->uID == uID)
            return icon.get();
    return nullptr;
}

// Takes over just the fields whose flag is set; the others keep their earlier value, so a
// NIM_MODIFY with NIF_TIP alone leaves picture and callback as they were.
void StatusNotifierArea::apply(Icon &icon, const NotifyIconData &data)
{
    if (data.uFlags & NotifyIconData::NIF_MESSAGE)
        icon.callback = data.uCallbackMessage;
    if (data.uFlags & NotifyIconData::NIF_ICON)
        icon.item->setIcon(data.hIcon);
    if (data.uFlags & NotifyIconData::NIF_TIP)
        icon.item->setToolTip(data.szTip.left(kTipLength));
}

bool StatusNotifierArea::notify(uint32_t message, const NotifyIconData &data)
{
    Icon *found = find(data.hWnd, data.uID);
    switch (message) {
    case NIM_ADD: {
        // Adding the same window and number twice fails and leaves the first icon untouched.
        if (!data.hWnd || found || !m_bus.isConnected())
            return false;
        auto icon = std::make_unique<Icon>();
        icon->hWnd = data.hWnd;
        icon->uID = data.uID;
        // The number goes up even when the item then fails, so no two items of this area share a
        // connection or service name.
        icon->item = std::make_unique<StatusNotifierItem>(m_busAddress, m_nextNumber++,
                                                          data.hWnd->hasNotifyIconMenu());
        if (!icon->item->ok())
            return false;
        Icon *raw = icon.get();
        icon->item->clicked = [raw](int32_t mouse, QPoint hostPoint) {
            // Set before the window gets its message, so iconGeometry() called from the handler
            // already gives this click.
            raw->lastClick = clickPoint(hostPoint);
            if (raw->callback)
                raw->hWnd->notifyIconMessage(raw->callback, mouse, raw->lastClick);
        };
        if (DBusMenu *menu = icon->item->menu()) {
            menu->source = [raw] { return raw->hWnd->notifyIconMenu(); };
            menu->chosen = [raw](int32_t itemData, const QString &key) {
                raw->hWnd->notifyIconMenuChoice(itemData, key);
            };
        }
        // Picture and tip are in place before the watcher hears of the item, since it reads the
        // properties on registration.
        apply(*icon, data);
        icon->item->registerWithWatcher();
        m_icons.push_back(std::move(icon));
        return true;
    }
    case NIM_MODIFY:
        if (!found)
            return false;
        apply(*found, data);
        return true;
    case NIM_DELETE:
        if (!found)
            return false;
        // Destroys the Icon and with it the item, which leaves the bus; found must not be used
        // after this.
        m_icons.erase(std::find_if(m_icons.begin(), m_icons.end(),
                                   [&](const auto &i) { return i.get() == found; }));
        return true;
    default:
        return false;
    }
}

QRect StatusNotifierArea::iconGeometry(const NotifyIconWindow *hWnd, uint32_t uID) const
{
    const Icon *icon = find(hWnd, uID);
    if (!icon || !icon->lastClick)
        return QRect();
    // One pixel at the last click stands in for the icon's rectangle, which this class never
    // learns from the host.
    return QRect(*icon->lastClick, QSize(1, 1));
}

void StatusNotifierArea::menuChanged(const NotifyIconWindow *hWnd, uint32_t uID)
{
    if (Icon *icon = find(hWnd, uID); icon && icon->item->menu())
        icon->item->menu()->changed();
}

#include "StatusNotifierArea.moc"
