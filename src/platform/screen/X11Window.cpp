/*
 * Tells an X11 window manager to keep a window off the task bar and pager, or not to give it the
 * focus. The public functions store the wish in a MapHints object attached to the widget, and its
 * event filter writes the window's properties at each show. Giving the focus back is the
 * exception: it is written at once, because the filter writes refusals only. Each change reads the
 * property, alters it and writes it back, so that entries set by Qt stay. Off the xcb platform
 * there is no connection and nothing is written.
 */
#include "X11Window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

struct Connection {
    xcb_connection_t *c = nullptr;
    xcb_window_t window = 0;
};

// The X connection and the window's id; none off X or before the window has one.
Connection x11(QWidget *window)
{
    // Other platforms may answer for X too (offscreen does), with windows that are not X's.
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    const auto *x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x || !x->connection())
        return {};
    // winId() creates the native window when the widget has none yet.
    return {x->connection(), xcb_window_t(window->winId())};
}

// Each name costs one round trip to the server and is then remembered. A failed request gives
// XCB_ATOM_NONE and is not stored, so the next call asks again.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    static QHash<QByteArray, xcb_atom_t> known;
    const QByteArray key(name);
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(key.size()), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (a != XCB_ATOM_NONE)
        known.insert(key, a);
    return a;
}

// A property of 32-bit items; empty when the window has none of that type.
QList<uint32_t> read32(const Connection &x, xcb_atom_t property, xcb_atom_t type)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(x.c, 0, x.window, property, type, 0, 64);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(x.c, cookie, nullptr), &std::free);
    QList<uint32_t> out;
    // For a missing property the server answers with format 0 and no type, which ends here as an
    // empty list.
    if (!reply || reply->format != 32 || reply->type != type)
        return out;
    const auto *items = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes are 3 items.
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append(items[i]);
    return out;
}

void write32(const Connection &x, xcb_atom_t property, xcb_atom_t type, const QList<uint32_t> &items)
{
    xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, x.window, property, type, 32,
                        uint32_t(items.size()), items.constData());
}

void skipTaskbarNow(QWidget *window)
{
    const Connection x = x11(window);
    if (!x.c)
        return;
    const xcb_atom_t state = atom(x.c, "_NET_WM_STATE");
    // Writing replaces the whole property, so the states already there are read first and the new
    // ones added, without duplicates.
    QList<uint32_t> states = read32(x, state, XCB_ATOM_ATOM);
    for (const char *name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        if (const xcb_atom_t a = atom(x.c, name); a && !states.contains(a))
            states.append(a);
    write32(x, state, XCB_ATOM_ATOM, states);
    // xcb only queues requests; without the flush they could still be waiting when the window is
    // mapped.
    xcb_flush(x.c);
}

void focusableNow(QWidget *window, bool on)
{
    const Connection x = x11(window);
    if (!x.c)
        return;
    // WM_HINTS: flags, input, ...; bit 0 of the flags says that input is set.
    constexpr uint32_t kInputHint = 1;
    QList<uint32_t> hints = read32(x, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
    // A missing or short property is filled up to its nine fields with zeros; their flag bits stay
    // clear, so they count as not set.
    if (hints.size() < 9)
        hints.resize(9, 0);
    // The other flags are kept: 2 becomes 3.
    hints[0] |= kInputHint;
    hints[1] = on ? 1 : 0;
    write32(x, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, hints);

    // The input hint alone does not settle it: a window that lists WM_TAKE_FOCUS is still offered
    // the focus by message, so the entry has to go and come back together with the hint.
    const xcb_atom_t protocols = atom(x.c, "WM_PROTOCOLS");
    const xcb_atom_t takeFocus = atom(x.c, "WM_TAKE_FOCUS");
    QList<uint32_t> list = read32(x, protocols, XCB_ATOM_ATOM);
    const bool has = list.contains(takeFocus);
    if (on && !has)
        list.append(takeFocus);
    else if (!on && has)
        list.removeAll(takeFocus);
    // The list was altered just when the wish and the entry differed; otherwise there is nothing
    // to write.
    if (on != has)
        write32(x, protocols, XCB_ATOM_ATOM, list);
    xcb_flush(x.c);
}

// The window's hints of its next map: set when Qt has made the native window and before it
// maps it (a widget's show event comes in between), so that Qt keeps them.
class MapHints : public QObject {
public:
    explicit MapHints(QWidget *window) : QObject(window) { window->installEventFilter(this); }

    // Finds the window's one hint keeper or makes it. The window owns it as a child, so it goes
    // when the window does. MapHints has no Q_OBJECT, so dynamic_cast has to tell it from the
    // other children.
    static MapHints &of(QWidget *window)
    {
        for (QObject *child : window->children())
            if (auto *h = dynamic_cast<MapHints *>(child))
                return *h;
        return *new MapHints(window);
    }

    bool offTaskbar = false;
    bool focusable = true;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto *window = static_cast<QWidget *>(watched);
            // Repeated at each show, since a native window that was rebuilt in the meantime starts
            // without these entries.
            if (offTaskbar)
                skipTaskbarNow(window);
            if (!focusable)
                focusableNow(window, false);
        }
        // The event is only observed; returning true would keep the show event from the widget.
        return false;
    }
};

} // namespace

namespace X11Window {

// Takes effect at the window's next show; a window already on the screen is not changed by this
// call.
void keepOffTaskbar(QWidget *window)
{
    if (window)
        MapHints::of(window).offTaskbar = true;
}

void setFocusable(QWidget *window, bool on)
{
    if (!window)
        return;
    MapHints &hints = MapHints::of(window);
    // Windows start as focusable, so giving the focus back to one that was never refused it leaves
    // its properties alone.
    if (hints.focusable == on)
        return;
    hints.focusable = on;
    // Asking only for a created window keeps winId() from making the native window too early. A
    // refusal waits for the next show.
    if (on && window->testAttribute(Qt::WA_WState_Created))
        focusableNow(window, true);
}

} // namespace X11Window
