// The program's tray item and its menu as any program of the session can call them: calls of
// every signature, ids at the ends of their range, points beside every screen.

#include "Harness.h"
#include "ProgramRun.h"
#include "SessionBus.h"
#include "StatusNotifierHost.h"
#include "VirtualDesktop.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>

#include <climits>

#include <gtest/gtest.h>

// Argument types no method of the item or its menu takes, or takes only in this form: (i),
// and an event (isvu) with its data in a variant or (isiu) as a number.
struct OneInt {
    int32_t i = 0;
};
Q_DECLARE_METATYPE(OneInt)
template <class Data> struct EventOf {
    int32_t id = 0;
    QString name;
    Data data{};
    uint32_t time = 0;
};
using MenuEvent = EventOf<QDBusVariant>;
using IntDataEvent = EventOf<int32_t>;
Q_DECLARE_METATYPE(MenuEvent)
Q_DECLARE_METATYPE(IntDataEvent)

QDBusArgument &operator<<(QDBusArgument &a, const OneInt &v)
{
    a.beginStructure();
    a << v.i;
    a.endStructure();
    return a;
}
const QDBusArgument &operator>>(const QDBusArgument &a, OneInt &v)
{
    a.beginStructure();
    a >> v.i;
    a.endStructure();
    return a;
}
template <class Data> QDBusArgument &operator<<(QDBusArgument &a, const EventOf<Data> &v)
{
    a.beginStructure();
    a << v.id << v.name << v.data << v.time;
    a.endStructure();
    return a;
}
template <class Data> const QDBusArgument &operator>>(const QDBusArgument &a, EventOf<Data> &v)
{
    a.beginStructure();
    a >> v.id >> v.name >> v.data >> v.time;
    a.endStructure();
    return a;
}

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER
#endif
#endif
#ifdef UNDER_ADDRESS_SANITIZER
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kItem = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenu = QStringLiteral("com.canonical.dbusmenu");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString kUnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");

void registerTypes()
{
    qDBusRegisterMetaType<OneInt>();
    qDBusRegisterMetaType<QList<OneInt>>();
    qDBusRegisterMetaType<MenuEvent>();
    qDBusRegisterMetaType<QList<MenuEvent>>();
    qDBusRegisterMetaType<IntDataEvent>();
    qDBusRegisterMetaType<QList<IntDataEvent>>();
    qDBusRegisterMetaType<QList<QList<int>>>();
}

// Arguments of that signature, with values of no meaning.
QVariantList argumentsOf(const QString &signature)
{
    const QVariant oneInts = QVariant::fromValue(QList<OneInt>{OneInt{1}});
    const QVariant intLists = QVariant::fromValue(QList<QList<int>>{{1}, {2}});
    const QVariant v = QVariant::fromValue(QDBusVariant(1));
    if (signature == "ai")
        return {QVariant::fromValue(QList<int>{1, 2})};
    if (signature == "a{sv}")
        return {QVariantMap{{"a", 1}}};
    if (signature == "v")
        return {v};
    if (signature == "i")
        return {1};
    if (signature == "s")
        return {"a"};
    if (signature == "u")
        return {1u};
    if (signature == "dd")
        return {1e300, -1e300};
    if (signature == "xx")
        return {qlonglong(1) << 40, qlonglong(1) << 40};
    if (signature == "ssvs")
        return {"a", "b", v, "c"};
    if (signature == "a(i)")
        return {oneInts};
    if (signature == "aai")
        return {intLists};
    if (signature == "a(isiu)")
        return {QVariant::fromValue(QList<IntDataEvent>{{1, "clicked", 0, 0}})};
    if (signature == "(isvu)")
        return {QVariant::fromValue(MenuEvent{1, "clicked", QDBusVariant(0), 0})};
    if (signature == "a(i)as")
        return {oneInts, QStringList{"label"}};
    if (signature == "aaias")
        return {intLists, QStringList{"label"}};
    return {};
}

struct Call {
    QString path; // "" for the item, else the menu's
    QString interface;
    QString member;
    QString signature; // of the arguments; empty with arguments given
    QVariantList arguments;
    QString answer; // "" a reply, else the error's name
};

// Every method with its own signature (ids and points at the ends of their range), with
// each signature a client might send in its place, and members no one has.
QList<Call> calls(const QString &menuPath)
{
    const QVariant v = QVariant::fromValue(QDBusVariant(0));
    const QDBusVariant v0(0);
    QList<Call> out;
    auto wrong = [&](const QString &path, const QString &interface, const QString &member,
                     QStringList signatures) {
        for (const QString &s : signatures)
            out.append({path, interface, member, s, {}, kInvalidArgs});
    };
    const QStringList any = {"ai", "a{sv}", "v", ""};

    // The menu.
    const QString m = menuPath;
    for (const int id : {INT_MIN, INT_MIN + 1, INT_MAX})
        out.append({m, kMenu, "GetLayout", "", {id, -1, QStringList()}, kInvalidArgs});
    out.append({m, kMenu, "GetLayout", "", {0, -1, QStringList()}, ""});
    out.append({m, kMenu, "GetLayout", "", {0, INT_MIN, QStringList{"label"}}, ""});
    out.append({m, kMenu, "GetLayout", "", {0, INT_MAX, QStringList()}, ""});
    wrong(m, kMenu, "GetLayout", any);
    out.append(
        {m,
         kMenu,
         "GetGroupProperties",
         "",
         {QVariant::fromValue(QList<int>{INT_MIN, INT_MIN + 1, INT_MAX, 0, 0}), QStringList()},
         ""});
    wrong(m, kMenu, "GetGroupProperties", QStringList{"a(i)as", "aaias"} + any);
    out.append({m, kMenu, "GetProperty", "", {0, "children-display"}, ""});
    for (const int id : {INT_MIN, INT_MIN + 1, INT_MAX})
        out.append({m, kMenu, "GetProperty", "", {id, "label"}, kInvalidArgs});
    wrong(m, kMenu, "GetProperty", any);
    for (const int id : {INT_MIN, INT_MIN + 1, INT_MAX, 0})
        out.append({m, kMenu, "Event", "", {id, "clicked", v, 0u}, ""});
    wrong(m, kMenu, "Event", any);
    out.append({m,
                kMenu,
                "EventGroup",
                "",
                {QVariant::fromValue(
                    QList<MenuEvent>{{INT_MIN, "clicked", v0, 0}, {INT_MAX, "hovered", v0, 0}})},
                ""});
    wrong(m, kMenu, "EventGroup", QStringList{"a(i)", "a(isiu)", "(isvu)"} + any);
    for (const int id : {INT_MIN, INT_MAX})
        out.append({m, kMenu, "AboutToShow", "", {id}, ""});
    wrong(m, kMenu, "AboutToShow", any);
    out.append({m,
                kMenu,
                "AboutToShowGroup",
                "",
                {QVariant::fromValue(QList<int>{INT_MIN, INT_MIN + 1, INT_MAX})},
                ""});
    wrong(m, kMenu, "AboutToShowGroup", {"a(i)", "aai", "a{sv}", "v", ""});
    out.append({m, kMenu, "Frobnicate", "", {}, kUnknownMethod});
    out.append({m, "", "Frobnicate", "i", {}, kUnknownMethod});

    // The item.
    const QString i = kItemPath;
    out.append({i, kItem, "Scroll", "", {INT_MIN, "vertical"}, ""});
    wrong(i, kItem, "Scroll", any);
    out.append({i, kItem, "ProvideXdgActivationToken", "", {"a-token"}, ""});
    wrong(i, kItem, "ProvideXdgActivationToken", any);
    for (const char *click : {"Activate", "ContextMenu", "SecondaryActivate"})
        wrong(i, kItem, click, QStringList{"dd", "xx"} + any);
    out.append({i, kItem, "XAyatanaSecondaryActivate", "u", {}, kUnknownMethod});
    out.append({i, kItem, "Frobnicate", "", {}, kUnknownMethod});
    // The middle button opens nothing; the left and right ones open the menu, at the
    // pointer on this X server, whatever point the host gave.
    out.append({i, kItem, "SecondaryActivate", "", {INT_MAX, INT_MIN}, ""});
    out.append({i, kItem, "Activate", "", {INT_MIN, INT_MAX}, ""});
    out.append({i, kItem, "ContextMenu", "", {-2147483647, 5}, ""});

    // The properties of both.
    for (const auto &[path, interface] : {std::pair{m, kMenu}, std::pair{i, kItem}}) {
        out.append({path, kProperties, "Get", "", {interface, "Status"}, ""});
        out.append({path,
                    kProperties,
                    "Get",
                    "",
                    {interface, "NoSuchProperty"},
                    "org.freedesktop.DBus.Error.UnknownProperty"});
        out.append({path, kProperties, "GetAll", "", {interface}, ""});
        out.append({path,
                    kProperties,
                    "Set",
                    "",
                    {interface, "Status", v},
                    "org.freedesktop.DBus.Error.PropertyReadOnly"});
        for (const char *member : {"Get", "GetAll", "Set"})
            wrong(path, kProperties, member, QStringList{"ssvs"} + any);
        out.append({path, kProperties, "Frobnicate", "s", {}, kUnknownMethod});
    }
    return out;
}

QString describe(const Call &c)
{
    return c.path + " " + c.interface + "." + c.member + "(" +
           (c.arguments.isEmpty() ? c.signature : QStringLiteral("...")) + ")";
}

// The property of the item as a host reads it: by Get, and among the rest by GetAll.
std::pair<QVariant, QVariant> itemProperty(const SessionBus &bus, const QString &service,
                                           const QString &name)
{
    QDBusMessage getAll = QDBusMessage::createMethodCall(service, kItemPath, kProperties, "GetAll");
    getAll << kItem;
    const QDBusMessage all = bus.connection().call(getAll, QDBus::Block, 5000);
    const QVariant fromAll = all.arguments().isEmpty()
                                 ? QVariant()
                                 : qdbus_cast<QVariantMap>(all.arguments().first()).value(name);
    return {bus.itemProperty(service, name), fromAll};
}

// The highest resident memory of a process so far, in kB.
qint64 peakMemoryKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts the program on that line with the host on its session bus; the service of its item
// once the item registered, "" when it did not.
QString startOnHost(const VirtualDesktop &desktop, const StatusNotifierHost &host, ProgramRun &run,
                    const QString &scenario)
{
    const QString item = host.startProgram(desktop, run, scenario);
    return item.left(item.indexOf('/'));
}

} // namespace

TEST(StatusNotifierCalls, EveryCallIsAnsweredByItsSignatureAndNoneEndsTheProgram)
{
    registerTypes();
    VirtualDesktop desktop(VirtualDesktop::Options::withoutTray());
    REQUIRE_HARNESS(desktop.ok(), desktop.reason().toStdString());
    StatusNotifierHost host;
    REQUIRE_HARNESS(host.ok(), host.reason().toStdString());
    ProgramRun run;
    const QString service = startOnHost(desktop, host, run, "entry \"T-Online\" number 0191011\n");
    ASSERT_FALSE(service.isEmpty()) << "no item registered with the watcher";
    const qint64 pid = run.process().processId();
    const SessionBus &bus = host.bus();
    const QString menuPath = QStringLiteral("/MenuBar");
    ASSERT_EQ(bus.itemProperty(service, "Menu").value<QDBusObjectPath>().path(), menuPath);

    for (const Call &c : calls(menuPath)) {
        SCOPED_TRACE(describe(c).toStdString());
        QDBusMessage call = QDBusMessage::createMethodCall(service, c.path, c.interface, c.member);
        call.setArguments(c.arguments.isEmpty() ? argumentsOf(c.signature) : c.arguments);
        const QDBusMessage answer = bus.connection().call(call, QDBus::Block, 10000);
        if (c.answer.isEmpty()) {
            EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage)
                << answer.errorName().toStdString() << ": " << answer.errorMessage().toStdString();
        } else {
            EXPECT_EQ(answer.errorName(), c.answer) << answer.errorMessage().toStdString();
        }
        // What the program says it was sent: the signature this call meant to send.
        if (c.answer == kInvalidArgs && c.arguments.isEmpty()) {
            EXPECT_TRUE(answer.errorMessage().contains("not \"" + c.signature + "\""))
                << answer.errorMessage().toStdString();
        }
        ASSERT_TRUE(run.running()) << "the call ended the program";
    }

    // The program goes on: it answers the layout, and its item tells the tip to a screen
    // reader, as a host reads it on every new icon.
    QString error;
    EXPECT_GE(bus.menuLayout(service, menuPath, &error).id, 0) << error.toStdString();
    for (const char *name : {"IconAccessibleDesc", "AttentionAccessibleDesc"}) {
        SCOPED_TRACE(name);
        const auto [got, fromAll] = itemProperty(bus, service, name);
        EXPECT_EQ(got.toString(), "Brontel");
        EXPECT_EQ(fromAll.toString(), "Brontel");
    }

    // The left click's menu is open: Esc closes it, and the exported menu's exit item ends
    // the program after its question, which answers itself.
    ASSERT_TRUE(run.waitFor(
        [&] {
            for (const QString &w : desktop.windowsOf(pid))
                if (desktop.isPopup(w))
                    return true;
            return false;
        },
        10000))
        << "Activate opened no menu";
    desktop.key("Escape");
    ASSERT_TRUE(run.waitFor([&] { return desktop.windowsOf(pid).isEmpty(); }, 10000));
    const SessionBus::MenuItem menu = bus.menuLayout(service, menuPath, &error);
    ASSERT_FALSE(menu.children.isEmpty()) << error.toStdString();
    ASSERT_FALSE(menu.children.last().children.isEmpty());
    const QDBusMessage exit =
        bus.menuClick(service, menuPath, menu.children.last().children.last().id);
    EXPECT_EQ(exit.type(), QDBusMessage::ReplyMessage) << exit.errorMessage().toStdString();
    ASSERT_TRUE(run.waitForExit(30000)) << "the program did not end";
    EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
}

TEST(StatusNotifierCalls, ClicksBesideEveryScreenLeaveTheZoomOnTheScreen)
{
    // XWayland: the program takes the host's point, as it must where its pointer is stale.
    VirtualDesktop::Options options = VirtualDesktop::Options::withoutTray();
    options.server = VirtualDesktop::Server::Weston;
    VirtualDesktop desktop(options);
    REQUIRE_HARNESS(desktop.ok(), desktop.reason().toStdString());
    StatusNotifierHost host;
    REQUIRE_HARNESS(host.ok(), host.reason().toStdString());
    ProgramRun run;
    run.setSetting("Global", "Bericht", "False");
    // AddressSanitizer holds freed memory back for a while, and a peak then counts it too:
    // there it is given back at once.
    if (kAddressSanitizer)
        run.setEnv("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":quarantine_size_mb=0");
    // Another program dials three times: the status window opens at each connect and, at
    // each end, zooms into the tray icon's place, the point of the last click.
    const QString service = startOnHost(desktop, host, run,
                                        "entry \"T-Online\" number 0191011\n"
                                        "external \"T-Online\" at 1s connect 1s for 7s\n"
                                        "external \"T-Online\" at 12s connect 1s for 7s\n"
                                        "external \"T-Online\" at 23s connect 1s for 7s\n");
    ASSERT_FALSE(service.isEmpty()) << "no item registered with the watcher";
    const qint64 pid = run.process().processId();
    // The screen, and the two pixels the zoom's band reaches past a place at its edge.
    const QRect screen = QRect(0, 0, 1024, 768).adjusted(-2, -2, 2, 2);
    ASSERT_TRUE(desktop.watchRootWindows());
    auto status = [&] { return desktop.windowsOf(pid, "^Status").value(0); };

    // Each click far beside the screen, then the window's close; the first click opens the
    // menu, which stays open.
    for (const QPoint at :
         {QPoint(22000, 22000), QPoint(-2147483647, 5), QPoint(INT_MAX, INT_MAX)}) {
        SCOPED_TRACE(testing::Message() << "Activate(" << at.x() << ", " << at.y() << ")");
        QString window;
        ASSERT_TRUE(run.waitFor([&] { return !(window = status()).isEmpty(); }, 20000))
            << "the status window did not open";
        const QRect windowRect = desktop.geometry(window);
        const QDBusMessage answer = host.bus().activate(service, at);
        EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
        const qint64 before = peakMemoryKb(pid);
        ASSERT_GT(before, 0);

        // The program answers the bus all the while the window closes with its zoom, never
        // stalling for a second; the sanitizer build, slower and run with the whole suite at
        // once, for three. (A zoom towards a point beside every screen stalled it for five
        // seconds in either build.)
        qint64 longest = 0;
        QElapsedTimer closing;
        closing.start();
        while (!status().isEmpty() && run.running() && closing.elapsed() < 20000) {
            QElapsedTimer t;
            t.start();
            host.bus().itemProperty(service, "Status");
            longest = std::max(longest, t.elapsed());
        }
        ASSERT_TRUE(run.running()) << "the program ended";
        ASSERT_TRUE(status().isEmpty()) << "the status window did not close";
        EXPECT_LT(longest, kAddressSanitizer ? 3000 : 1000)
            << "the program did not answer for " << longest << " ms";
        const qint64 after = peakMemoryKb(pid);
        EXPECT_LE(after - before, 10 * 1024)
            << "peak memory " << before << " kB, then " << after << " kB";

        // The zoom ran, in a window of its own over the closing one, and every window the
        // X server saw lies on the screen.
        bool zoomed = false;
        for (const VirtualDesktop::RootWindow &w : desktop.rootWindows()) {
            if (!w.mapped || w.reparented)
                continue;
            zoomed = zoomed || w.geometry.contains(windowRect);
            EXPECT_TRUE(screen.contains(w.geometry))
                << "a window beside the screen: " << w.geometry.x() << "," << w.geometry.y() << " "
                << w.geometry.width() << "x" << w.geometry.height();
        }
        EXPECT_TRUE(zoomed) << "no zoom from the window";
    }
}
