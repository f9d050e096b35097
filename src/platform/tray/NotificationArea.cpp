/*
 * Passes requests to add, modify and delete tray icons to whatever area the desktop offers and
 * turns clicks on an icon into callback messages to its window. One area serves the process:
 * instance() makes it on first use, set() replaces it and reset() drops it. On a real desktop a
 * switching area forwards requests to the StatusNotifierItem host or the X tray and keeps its own
 * copy of the icons, which it replays when the host comes or goes. On the offscreen and minimal
 * platforms a recording area logs the requests in lists instead.
 */
#include "NotificationArea.h"

#include "StatusNotifierArea.h"
#include "platform/system/ProcessInstance.h"

#include <QGuiApplication>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

namespace {

constexpr int kTipLength = 63;

std::unique_ptr<NotificationArea> &areaSlot()
{
    static ProcessSlot<NotificationArea> slot;
    return slot.value;
}

// Clicks come as the button's release: Context gives WM_RBUTTONUP, 517. A reason without a case of
// its own, such as Unknown, ends as WM_MOUSEMOVE.
int32_t mouseMessage(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return WM_LBUTTONUP;
    case QSystemTrayIcon::Context:
        return WM_RBUTTONUP;
    case QSystemTrayIcon::DoubleClick:
        return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::MiddleClick:
        return WM_MBUTTONUP;
    default:
        return WM_MOUSEMOVE;
    }
}

// The desktop's tray: one QSystemTrayIcon per icon. Qt shows it once a tray exists, also
// when the tray starts after the program.
class QtNotificationArea : public NotificationArea {
public:
    // Deleting an icon also drops its queued activations, whose lambda uses this area. An entry
    // may already be null, which delete accepts.
    ~QtNotificationArea() override
    {
        for (auto &icon : m_icons)
            delete icon.data();
    }

    bool notify(uint32_t message, const NotifyIconData &data) override
    {
        const Key key{data.hWnd, data.uID};
        auto it = m_icons.find(key);
        switch (message) {
        case NIM_ADD: {
            // An entry whose QPointer has become null counts as not added, so the add goes on and
            // replaces it.
            if (!data.hWnd || (it != m_icons.end() && *it))
                return false;
            auto *tray = new QSystemTrayIcon;
            apply(*tray, data);
            NotifyIconWindow *window = data.hWnd;
            const uint32_t callback =
                (data.uFlags & NotifyIconData::NIF_MESSAGE) ? data.uCallbackMessage : 0;
            m_callbacks[key] = callback;
            // The callback runs after the icon's own mouse event has returned: what it does
            // (a menu, the program's end) may delete the icon and the window of that event.
            QObject::connect(
                tray, &QSystemTrayIcon::activated, tray,
                [this, key, window](QSystemTrayIcon::ActivationReason reason) {
                    // Looked up at delivery, so a NIM_MODIFY in between takes effect, and after a
                    // NIM_DELETE the value is 0 and the window, perhaps gone by then, is not
                    // touched. For this a window has to delete its icons before it dies.
                    const uint32_t cb = m_callbacks.value(key);
                    if (cb)
                        window->notifyIconMessage(cb, mouseMessage(reason), std::nullopt);
                },
                Qt::QueuedConnection);
            m_icons[key] = tray;
            tray->show();
            return true;
        }
        case NIM_MODIFY:
            if (it == m_icons.end() || !*it)
                return false;
            apply(**it, data);
            if (data.uFlags & NotifyIconData::NIF_MESSAGE)
                m_callbacks[key] = data.uCallbackMessage;
            return true;
        case NIM_DELETE:
            if (it == m_icons.end() || !*it)
                return false;
            (*it)->hide();
            (*it)->deleteLater();
            // The entry goes at once while the icon object waits for the event loop, so a NIM_ADD
            // of the same key can follow directly.
            m_icons.erase(it);
            m_callbacks.remove(key);
            return true;
        default:
            return false;
        }
    }

    QRect iconGeometry(const NotifyIconWindow *hWnd, uint32_t uID) const override
    {
        auto it = m_icons.constFind(Key{const_cast<NotifyIconWindow *>(hWnd), uID});
        if (it == m_icons.constEnd() || !*it)
            return QRect();
        return (*it)->geometry();
    }

    bool present() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

private:
    // Two windows may use the same id, so both parts make the key; qHash() has to cover the same
    // two fields as operator==.
    struct Key {
        NotifyIconWindow *window;
        uint32_t id;
        bool operator==(const Key &o) const { return window == o.window && id == o.id; }
    };
    friend size_t qHash(const Key &k, size_t seed) { return qHashMulti(seed, k.window, k.id); }

    static void apply(QSystemTrayIcon &tray, const NotifyIconData &data)
    {
        if (data.uFlags & NotifyIconData::NIF_ICON)
            tray.setIcon(data.hIcon);
        // The tip goes with every change of the icon; the same tip again is not set.
        if (data.uFlags & NotifyIconData::NIF_TIP) {
            // Cut before comparing: a tip of 80 characters would otherwise differ from the 63
            // already set and be set again.
            const QString tip = data.szTip.left(kTipLength);
            if (tray.toolTip() != tip)
                tray.setToolTip(tip);
        }
    }

    QHash<Key, QPointer<QSystemTrayIcon>> m_icons;
    QHash<Key, uint32_t> m_callbacks;
};

// The desktop's notification area: the StatusNotifierItem host while the session bus has
// one, else the X tray. The icons move when a host comes or goes. Qt's own tray icon would
// itself be an item of such a host when it finds one; it is only made while there is none,
// so it stays on the X tray. Wayland has no X tray.
class DesktopNotificationArea : public NotificationArea {
public:
    // The first choice of area is read here; later ones go through choose(). On a platform other
    // than xcb there is no second area, so without a host active() is null.
    DesktopNotificationArea()
        : m_xTray(QGuiApplication::platformName() == QLatin1String("xcb"))
    {
        m_statusNotifier.hostChanged = [this] { choose(); };
        m_onStatusNotifier = m_statusNotifier.present();
    }

    bool notify(uint32_t message, const NotifyIconData &data) override
    {
        auto it = std::find_if(m_icons.begin(), m_icons.end(), [&](const NotifyIconData &d) {
            return d.hWnd == data.hWnd && d.uID == data.uID;
        });
        // The copy below is kept even when no area takes the request: on Wayland without a host
        // NIM_ADD returns false, yet choose() adds the icon once a host appears.
        const bool ok = active() && active()->notify(message, data);
        if (message == NIM_ADD && it == m_icons.end() && data.hWnd) {
            m_icons.append(data);
        } else if (message == NIM_MODIFY && it != m_icons.end()) {
            // What a later move to the other area adds: the newest of each part.
            if (data.uFlags & NotifyIconData::NIF_MESSAGE)
                it->uCallbackMessage = data.uCallbackMessage;
            if (data.uFlags & NotifyIconData::NIF_ICON)
                it->hIcon = data.hIcon;
            if (data.uFlags & NotifyIconData::NIF_TIP)
                it->szTip = data.szTip;
            // Flags add up: an icon added with 3 (message and icon) and modified with 4 (tip)
            // holds 7, so the replayed NIM_ADD carries all three parts.
            it->uFlags |= data.uFlags;
        } else if (message == NIM_DELETE && it != m_icons.end()) {
            m_icons.erase(it);
        }
        return ok;
    }

    QRect iconGeometry(const NotifyIconWindow *hWnd, uint32_t uID) const override
    {
        return active() ? active()->iconGeometry(hWnd, uID) : QRect();
    }

    bool present() const override
    {
        if (m_onStatusNotifier)
            return true;
        return m_xTray && xTray().present();
    }

    void menuChanged(const NotifyIconWindow *hWnd, uint32_t uID) override
    {
        if (active())
            active()->menuChanged(hWnd, uID);
    }

private:
    NotificationArea *active() const
    {
        if (m_onStatusNotifier)
            return &m_statusNotifier;
        return m_xTray ? &xTray() : nullptr;
    }

    // Made on first need and kept after a host takes over, by then without icons; const callers
    // need it, hence the mutable member.
    QtNotificationArea &xTray() const
    {
        if (!m_qt)
            m_qt = std::make_unique<QtNotificationArea>();
        return *m_qt;
    }

    // The deletes have to run while m_onStatusNotifier still names the old area, and the adds
    // after it has changed. Both call the area directly, not notify(), which would change m_icons
    // during the loop.
    void choose()
    {
        const bool host = m_statusNotifier.present();
        if (host == m_onStatusNotifier)
            return;
        for (const NotifyIconData &d : std::as_const(m_icons))
            if (active())
                active()->notify(NIM_DELETE, d);
        m_onStatusNotifier = host;
        for (const NotifyIconData &d : std::as_const(m_icons))
            if (active())
                active()->notify(NIM_ADD, d);
    }

    bool m_xTray;
    mutable StatusNotifierArea m_statusNotifier;
    mutable std::unique_ptr<QtNotificationArea> m_qt;
    bool m_onStatusNotifier = false;
    QList<NotifyIconData> m_icons;
};

} // namespace

std::unique_ptr<NotificationArea> NotificationArea::makeDefault()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return std::make_unique<RecordingNotificationArea>();
    return std::make_unique<DesktopNotificationArea>();
}

NotificationArea &NotificationArea::instance()
{
    auto &p = areaSlot();
    if (!p)
        p = makeDefault();
    return *p;
}

// Destroys the previous area, so references from instance() end here; a null area makes the next
// instance() build the default.
void NotificationArea::set(std::unique_ptr<NotificationArea> area)
{
    areaSlot() = std::move(area);
}

void NotificationArea::reset()
{
    areaSlot().reset();
}

bool RecordingNotificationArea::notify(uint32_t message, const NotifyIconData &data)
{
    // A program that runs all day on this area keeps only the newer half of a long record.
    if (calls.size() >= kMaxCalls)
        calls.remove(0, kMaxCalls / 2);
    // Logged before the checks below, so refused requests are recorded too. At 4096 calls the
    // oldest 2048 go first, leaving 2049 with this one.
    calls.append(
        Call{message, data.uID, data.uFlags,
             (data.uFlags & NotifyIconData::NIF_ICON) ? data.hIcon.cacheKey() : 0,
             (data.uFlags & NotifyIconData::NIF_TIP) ? data.szTip.left(kTipLength) : QString()});
    // An add matches on the id alone, as icon() and send() find icons by id; modify and delete
    // need the window as well.
    auto found = std::find_if(icons.begin(), icons.end(), [&](const Icon &i) {
        return i.uID == data.uID && (message == NIM_ADD || i.hWnd == data.hWnd);
    });
    switch (message) {
    case NIM_ADD:
        if (!data.hWnd || found != icons.end())
            return false;
        icons.append(Icon{data.hWnd, data.uID,
                          (data.uFlags & NotifyIconData::NIF_MESSAGE) ? data.uCallbackMessage : 0,
                          (data.uFlags & NotifyIconData::NIF_ICON) ? data.hIcon : QIcon(),
                          (data.uFlags & NotifyIconData::NIF_TIP) ? data.szTip.left(kTipLength)
                                                                  : QString()});
        return true;
    case NIM_MODIFY:
        if (found == icons.end())
            return false;
        if (data.uFlags & NotifyIconData::NIF_MESSAGE)
            found->uCallbackMessage = data.uCallbackMessage;
        if (data.uFlags & NotifyIconData::NIF_ICON)
            found->icon = data.hIcon;
        if (data.uFlags & NotifyIconData::NIF_TIP)
            found->tip = data.szTip.left(kTipLength);
        return true;
    case NIM_DELETE:
        if (found == icons.end())
            return false;
        icons.erase(found);
        return true;
    default:
        return false;
    }
}

QRect RecordingNotificationArea::iconGeometry(const NotifyIconWindow *hWnd, uint32_t uID) const
{
    for (const Icon &i : icons)
        if (i.hWnd == hWnd && i.uID == uID)
            return geometry;
    return QRect();
}

// The pointer holds until the icons list changes next.
const RecordingNotificationArea::Icon *RecordingNotificationArea::icon(uint32_t uID) const
{
    for (const Icon &i : icons)
        if (i.uID == uID)
            return &i;
    return nullptr;
}

bool RecordingNotificationArea::send(uint32_t uID, int32_t lParam, std::optional<QPoint> anchor)
{
    const Icon *i = icon(uID);
    if (!i || !i->hWnd || !i->uCallbackMessage)
        return false;
    // Copied first, since the handler may delete the icon and with it the entry i points to.
    // Unlike the Qt area's queued call, this one has finished when send() returns.
    NotifyIconWindow *window = i->hWnd;
    const uint32_t cb = i->uCallbackMessage;
    window->notifyIconMessage(cb, lParam, anchor);
    return true;
}
