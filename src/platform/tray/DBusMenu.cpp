/*
 * Serves a popup menu over D-Bus from snapshots of it. changed() only marks the newest snapshot
 * stale and signals; the next request asks source for the items, gives them a fresh range of ids
 * and keeps the snapshot before it. handleMessage() checks each call, find() turns a bus id into a
 * snapshot and an index counted from 1, and the layout, the properties and the clicks work on that
 * pair. A chosen item is copied and reported later from the event loop, after the reply.
 */
#include "DBusMenu.h"

#include "DBusCall.h"
#include "DBusProperties.h"

#include <QBuffer>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QMetaType>
#include <QSet>
#include <QTimer>

#include <utility>

// The layout a(ia{sv}av) of one item: its id, its properties and its children, each child
// in a variant of its own.
struct DBusMenuLayoutItem {
    int32_t id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};
Q_DECLARE_METATYPE(DBusMenuLayoutItem)

// One entry of a(ia{sv}): an item's id and properties.
struct DBusMenuItemProperties {
    int32_t id = 0;
    QVariantMap properties;
};
Q_DECLARE_METATYPE(DBusMenuItemProperties)

QDBusArgument &operator<<(QDBusArgument &arg, const DBusMenuLayoutItem &item)
{
    arg.beginStructure();
    arg << item.id << item.properties;
    // The element type is given up front, so that an item without children still writes an empty
    // "av" and keeps the signature (ia{sv}av).
    arg.beginArray(qMetaTypeId<QDBusVariant>());
    // Writing the variant comes back to this operator for the child, which is how the whole tree
    // goes out.
    for (const DBusMenuLayoutItem &child : item.children)
        arg << QDBusVariant(QVariant::fromValue(child));
    arg.endArray();
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, DBusMenuLayoutItem &item)
{
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant v;
        arg >> v;
        // The variant holds the child still undecoded; the cast reads it with this same operator,
        // one level down.
        item.children.append(qdbus_cast<DBusMenuLayoutItem>(v.variant()));
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

QDBusArgument &operator<<(QDBusArgument &arg, const DBusMenuItemProperties &item)
{
    arg.beginStructure();
    arg << item.id << item.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, DBusMenuItemProperties &item)
{
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.endStructure();
    return arg;
}

namespace {

void registerTypes()
{
    // The static's initialiser runs once in the process, however many menus are made. The list
    // type needs a registration of its own because GetGroupProperties replies with it.
    static const bool done = [] {
        qDBusRegisterMetaType<DBusMenuLayoutItem>();
        qDBusRegisterMetaType<DBusMenuItemProperties>();
        qDBusRegisterMetaType<QList<DBusMenuItemProperties>>();
        return true;
    }();
    (void)done;
}

QString headingTitle(const QString &caption)
{
    // A heading takes no access key: its "&" are dropped, "&&" is one "&".
    QString out;
    // Skips the "-" that marks the heading. "-A && B_C" becomes "A & B__C": the "_" is doubled
    // because a single one would announce an access key.
    const QString t = caption.mid(1);
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'&') {
            if (i + 1 < t.size() && t[i + 1] == u'&')
                out += u'&', ++i;
            continue;
        }
        out += t[i] == u'_' ? QStringLiteral("__") : QString(t[i]);
    }
    return out;
}

QVariantMap filtered(const QVariantMap &all, const QStringList &names)
{
    if (names.isEmpty())
        return all;
    QVariantMap out;
    // A name the item does not have is left out without an error; GetProperty relies on that to
    // notice a missing property.
    for (const QString &n : names)
        if (all.contains(n))
            out.insert(n, all.value(n));
    return out;
}

// The "in" arguments of each method, put together, must spell its signature in the kMethods table
// of handleMessage(): i, i and as for GetLayout give "iias". The properties must likewise match
// the ones answered there.
const char kIntrospection[] =
    "  <interface name=\"com.canonical.dbusmenu\">\n"
    "    <property name=\"Version\" type=\"u\" access=\"read\"/>\n"
    "    <property name=\"TextDirection\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"Status\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"IconThemePath\" type=\"as\" access=\"read\"/>\n"
    "    <method name=\"GetLayout\">\n"
    "      <arg type=\"i\" name=\"parentId\" direction=\"in\"/>\n"
    "      <arg type=\"i\" name=\"recursionDepth\" direction=\"in\"/>\n"
    "      <arg type=\"as\" name=\"propertyNames\" direction=\"in\"/>\n"
    "      <arg type=\"u\" name=\"revision\" direction=\"out\"/>\n"
    "      <arg type=\"(ia{sv}av)\" name=\"layout\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"GetGroupProperties\">\n"
    "      <arg type=\"ai\" name=\"ids\" direction=\"in\"/>\n"
    "      <arg type=\"as\" name=\"propertyNames\" direction=\"in\"/>\n"
    "      <arg type=\"a(ia{sv})\" name=\"properties\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"GetProperty\">\n"
    "      <arg type=\"i\" name=\"id\" direction=\"in\"/>\n"
    "      <arg type=\"s\" name=\"name\" direction=\"in\"/>\n"
    "      <arg type=\"v\" name=\"value\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"Event\">\n"
    "      <arg type=\"i\" name=\"id\" direction=\"in\"/>\n"
    "      <arg type=\"s\" name=\"eventId\" direction=\"in\"/>\n"
    "      <arg type=\"v\" name=\"data\" direction=\"in\"/>\n"
    "      <arg type=\"u\" name=\"timestamp\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <method name=\"EventGroup\">\n"
    "      <arg type=\"a(isvu)\" name=\"events\" direction=\"in\"/>\n"
    "      <arg type=\"ai\" name=\"idErrors\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"AboutToShow\">\n"
    "      <arg type=\"i\" name=\"id\" direction=\"in\"/>\n"
    "      <arg type=\"b\" name=\"needUpdate\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"AboutToShowGroup\">\n"
    "      <arg type=\"ai\" name=\"ids\" direction=\"in\"/>\n"
    "      <arg type=\"ai\" name=\"updatesNeeded\" direction=\"out\"/>\n"
    "      <arg type=\"ai\" name=\"idErrors\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <signal name=\"ItemsPropertiesUpdated\">\n"
    "      <arg type=\"a(ia{sv})\" name=\"updatedProps\" direction=\"out\"/>\n"
    "      <arg type=\"a(ias)\" name=\"removedProps\" direction=\"out\"/>\n"
    "    </signal>\n"
    "    <signal name=\"LayoutUpdated\">\n"
    "      <arg type=\"u\" name=\"revision\" direction=\"out\"/>\n"
    "      <arg type=\"i\" name=\"parent\" direction=\"out\"/>\n"
    "    </signal>\n"
    "    <signal name=\"ItemActivationRequested\">\n"
    "      <arg type=\"i\" name=\"id\" direction=\"out\"/>\n"
    "      <arg type=\"u\" name=\"timestamp\" direction=\"out\"/>\n"
    "    </signal>\n"
    "  </interface>\n";

} // namespace

DBusMenu::DBusMenu(QDBusConnection connection, QString path)
    : m_connection(std::move(connection)), m_path(std::move(path))
{
    // The types have to be registered before the first reply that carries them.
    registerTypes();
}

// "&File_1 && more" becomes "_File__1 & more". A lone "&" at the very end has no letter to mark
// and is dropped.
QString DBusMenu::label(const QString &caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        if (c == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                out += u'&';
                ++i;
            } else if (i + 1 < caption.size()) {
                out += u'_';
            }
        } else if (c == u'_') {
            out += QStringLiteral("__");
        } else {
            out += c;
        }
    }
    return out;
}

void DBusMenu::changed()
{
    // The items are not fetched here, so several changes in a row cost one call of source, at the
    // next request that needs the menu. The revision still goes up by one for each change.
    m_stale = true;
    ++m_revision;
    QDBusMessage signal = QDBusMessage::createSignal(m_path, QString::fromLatin1(kInterface),
                                                     QStringLiteral("LayoutUpdated"));
    // Parent 0 is the root: the whole layout is to be fetched again, not one submenu.
    signal << m_revision << int32_t(0);
    m_connection.send(signal);
}

void DBusMenu::refresh()
{
    if (!m_stale)
        return;
    // Cleared before source runs, so that a changed() raised from inside source stays marked and
    // leads to another fetch.
    m_stale = false;
    Shown s;
    if (source)
        s.menu = source();
    // Three items in the first menu take the ids 1 to 3 and m_nextId becomes 5, so the next menu
    // starts at 5 and no id means two things. The extra one moves the count on even for an empty
    // menu.
    s.firstId = m_nextId;
    m_nextId += int32_t(s.menu.items.size()) + 1;
    // A desktop may still show the menu before this one; older ones are gone.
    if (m_shown.size() > 1)
        m_shown.removeFirst();
    m_shown.append(std::move(s));
}

// The result points into m_shown, so it holds only until a later find() or refresh() takes a new
// menu: use it before the next call. When null comes back, index is left as it was.
DBusMenu::Shown *DBusMenu::find(int32_t id, int32_t &index)
{
    // m_stale starts out true, so the first request takes a snapshot here and last() below has
    // something to return.
    refresh();
    if (id == 0) {
        // The root has the same id in each menu, so it can only stand for the newest one.
        index = 0;
        return &m_shown.last();
    }
    for (qsizetype i = m_shown.size() - 1; i >= 0; --i) {
        Shown &s = m_shown[i];
        // Any id may come from the bus: counted in 64 bits, none overflows.
        const qint64 n = qint64(id) - s.firstId + 1;
        // With firstId 5, id 6 gives n = 2, the second item. Id 4 gives 0 and the search goes on
        // to the older menu.
        if (n >= 1 && n <= s.menu.items.size()) {
            index = int32_t(n);
            return &s;
        }
    }
    return nullptr;
}

// Items count from 1 and 0 is the root, hence the "index - 1" wherever an item is read. "enabled"
// is written only when false, since the protocol takes a missing one as true.
QVariantMap DBusMenu::properties(Shown &shown, int32_t index, const QStringList &names)
{
    QVariantMap p;
    if (index == 0) {
        p.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        return filtered(p, names);
    }
    const PopupMenu::Item &it = shown.menu.items[index - 1];
    // A heading returns early: it gets neither an icon nor a submenu, even if other items name it
    // as parent.
    if (it.caption.startsWith(u'-')) {
        p.insert(QStringLiteral("label"), headingTitle(it.caption));
        p.insert(QStringLiteral("enabled"), false);
        return filtered(p, names);
    }
    p.insert(QStringLiteral("label"), label(it.caption));
    if (!it.enabled)
        p.insert(QStringLiteral("enabled"), false);
    // An icon number that is negative, past the end of the images or on a null pixmap just means
    // no icon.
    if (it.icon >= 0 && it.icon < shown.menu.images.size() &&
        !shown.menu.images[it.icon].isNull()) {
        auto png = shown.png.find(it.icon);
        // The PNG is made on first use and kept by image number, so items that share an image
        // share the bytes. The cache belongs to the snapshot and goes with it; a new menu with
        // other images never gets old bytes.
        if (png == shown.png.end()) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            shown.menu.images[it.icon].save(&buffer, "PNG");
            png = shown.png.insert(it.icon, bytes);
        }
        p.insert(QStringLiteral("icon-data"), *png);
    }
    // The parent field counts items from 1 like index does, so the two compare directly. One child
    // is enough to make a submenu.
    for (const PopupMenu::Item &child : shown.menu.items)
        if (child.parent == index) {
            p.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
            break;
        }
    return filtered(p, names);
}

QVariant DBusMenu::layout(Shown &shown, int32_t index, int depth, const QStringList &names)
{
    DBusMenuLayoutItem item;
    // The reverse of the sum in find(): firstId 5 and index 2 give id 6. The two must change
    // together.
    item.id = index == 0 ? 0 : shown.firstId + index - 1;
    item.properties = properties(shown, index, names);
    const bool heading = index > 0 && shown.menu.items[index - 1].caption.startsWith(u'-');
    // Depth 0 stops at the item itself. Depth 1 on the root gives the top items without their
    // children, while a negative depth is passed on unchanged and never runs out.
    if (depth != 0 && !heading) {
        for (int32_t i = 1; i <= shown.menu.items.size(); ++i)
            if (shown.menu.items[i - 1].parent == index)
                item.children.append(
                    layout(shown, i, depth < 0 ? depth : depth - 1, names)
                        .value<DBusMenuLayoutItem>());
    }
    return QVariant::fromValue(item);
}

// Needs an index of 1 or more, as the root has no item; click() sees to that. The walk follows the
// parents up to 0: for item 3 inside submenu 2 at the top level, both 3 and 2 must be enabled.
bool DBusMenu::choosable(const Shown &shown, int32_t index) const
{
    const QList<PopupMenu::Item> &items = shown.menu.items;
    const PopupMenu::Item &it = items[index - 1];
    if (it.caption.startsWith(u'-'))
        return false;
    for (const PopupMenu::Item &child : items)
        if (child.parent == index)
            return false; // it opens a submenu
    // Reachable: every item on the way enabled, none a heading.
    for (int32_t j = index; j >= 1; j = items[j - 1].parent)
        if (!items[j - 1].enabled || (j != index && items[j - 1].caption.startsWith(u'-')))
            return false;
    return true;
}

void DBusMenu::click(int32_t id)
{
    int32_t index = 0;
    const Shown *shown = find(id, index);
    // An unknown id, the root, a heading, a submenu or a disabled item is ignored here without an
    // error, whatever the desktop sent.
    if (!shown || index == 0 || !choosable(*shown, index) || !chosen)
        return;
    // A copy, because the snapshot may be dropped before the timer fires.
    const PopupMenu::Item item = shown->menu.items[index - 1];
    // The desktop has its answer before the choice runs (it may open boxes of its own).
    QTimer::singleShot(0, this, [this, item] {
        // Tested again, as the handler may have been taken away since the click. With this object
        // as the timer's context, nothing runs once the menu is destroyed.
        if (chosen)
            chosen(item.itemData, item.key);
    });
}

// True means that the call has been answered, with a result or an error; false leaves it to the
// connection.
bool DBusMenu::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    static constexpr DBusCall::Method kMethods[] = {
        {"GetLayout", "iias"},     {"GetGroupProperties", "aias"}, {"GetProperty", "is"},
        {"Event", "isvu"},         {"EventGroup", "a(isvu)"},      {"AboutToShow", "i"},
        {"AboutToShowGroup", "ai"}};

    // Both helpers return true so that a branch can answer and leave in one statement.
    auto reply = [&](const QList<QVariant> &out) {
        connection.send(message.createReply(out));
        return true;
    };
    auto fail = [&](const QString &text) {
        connection.send(message.createErrorReply(QDBusError::InvalidArgs, text));
        return true;
    };

    // Must come before the isFor() test, which would turn these calls away because they name the
    // properties interface.
    if (DBusProperties::isCall(message)) {
        QVariantMap all;
        // The C++ type decides the type on the bus: uint32_t goes out as "u" and an empty
        // QStringList as "as", as the introspection text promises.
        all.insert(QStringLiteral("Version"), uint32_t(3));
        all.insert(QStringLiteral("TextDirection"), QStringLiteral("ltr"));
        all.insert(QStringLiteral("Status"), QStringLiteral("normal"));
        all.insert(QStringLiteral("IconThemePath"), QStringList());
        DBusProperties::answer(message, connection, all);
        return true;
    }
    if (!DBusCall::isFor(message, kInterface))
        return false;
    const DBusCall::Method *method = DBusCall::accept(message, connection, kMethods);
    // The error reply has already gone out, so the call counts as handled.
    if (!method)
        return true;
    // The signature is checked: each argument is read as the type it is.
    const QString member = QLatin1String(method->member);
    // The signature also fixes the number of arguments, so the indexes below need no check of
    // their own.
    const QList<QVariant> args = message.arguments();

    if (member == QLatin1String("GetLayout")) {
        int32_t index = 0;
        Shown *shown = find(args[0].toInt(), index);
        if (!shown)
            return fail(QStringLiteral("no item ") + args[0].toString());
        return reply({m_revision, layout(*shown, index, args[1].toInt(), args[2].toStringList())});
    }
    if (member == QLatin1String("GetGroupProperties")) {
        // An array of integers arrives undecoded in the variant; qdbus_cast does the decoding.
        const QList<int> ids = qdbus_cast<QList<int>>(args[0]);
        const QStringList names = args[1].toStringList();
        QList<DBusMenuItemProperties> out;
        QSet<int32_t> answered; // each item once, however often it is asked for
        auto add = [&](Shown &shown, int32_t index) {
            const int32_t id = index == 0 ? 0 : shown.firstId + index - 1;
            if (!answered.contains(id)) {
                answered.insert(id);
                out.append({id, properties(shown, index, names)});
            }
        };
        // No ids means everything: the root and each item of the newest menu. refresh() is called
        // directly because no find() has made sure of a snapshot.
        if (ids.isEmpty()) {
            refresh();
            Shown &shown = m_shown.last();
            for (int32_t i = 0; i <= shown.menu.items.size(); ++i)
                add(shown, i);
        }
        // Ids that no kept menu has are passed over. Each snapshot found is used at once, before
        // the next find() can replace it.
        for (int id : ids) {
            int32_t index = 0;
            if (Shown *shown = find(id, index))
                add(*shown, index);
        }
        return reply({QVariant::fromValue(out)});
    }
    if (member == QLatin1String("GetProperty")) {
        int32_t index = 0;
        Shown *shown = find(args[0].toInt(), index);
        const QString name = args[1].toString();
        // An unknown id gives an empty map, so it ends in the same error as an unknown name.
        const QVariantMap p = shown ? properties(*shown, index, {name}) : QVariantMap();
        if (!p.contains(name))
            return fail(QStringLiteral("no property ") + name);
        // Wrapped in QDBusVariant because the method returns "v"; the bare value would go out
        // under its own type.
        return reply({QVariant::fromValue(QDBusVariant(p.value(name)))});
    }
    if (member == QLatin1String("Event")) {
        // Other events are acknowledged and have no effect.
        if (args[1].toString() == QLatin1String("clicked"))
            click(args[0].toInt());
        return reply({});
    }
    if (member == QLatin1String("EventGroup")) {
        QList<int> errors;
        // Has to be const: on a QDBusArgument that is not const, beginStructure() would pick the
        // overload for writing.
        const QDBusArgument events = args[0].value<QDBusArgument>();
        events.beginArray();
        while (!events.atEnd()) {
            int32_t id = 0;
            QString eventId;
            QDBusVariant data;
            uint32_t timestamp = 0;
            events.beginStructure();
            // The order is that of the signature (isvu). The data and the timestamp are not used,
            // but must be read to get past them.
            events >> id >> eventId >> data >> timestamp;
            events.endStructure();
            int32_t index = 0;
            // Only an unknown id is reported as an error; a click that cannot be chosen is not.
            // Choices wait for the event loop, so the reply to the whole group goes out first.
            if (!find(id, index))
                errors.append(id);
            else if (eventId == QLatin1String("clicked"))
                click(id);
        }
        events.endArray();
        return reply({QVariant::fromValue(errors)});
    }
    if (member == QLatin1String("AboutToShow")) {
        // The layout is always the newest: nothing to fetch beyond what LayoutUpdated said.
        return reply({false});
    }
    // AboutToShowGroup
    QList<int> errors;
    // The one method left of the table, so a new entry there needs a branch of its own above. No
    // item is ever said to need an update; unknown ids go into the second list.
    for (int id : qdbus_cast<QList<int>>(args[0])) {
        int32_t index = 0;
        if (!find(id, index))
            errors.append(id);
    }
    return reply({QVariant::fromValue(QList<int>()), QVariant::fromValue(errors)});
}

QString DBusMenu::introspect(const QString &) const
{
    return QString::fromLatin1(kIntrospection);
}
