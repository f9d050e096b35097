// The real program with a real StatusNotifierItem host: Xfce's panel on an X display of the
// test's own, clicked through the X server.

#include "Harness.h"
#include "MatePanel.h"
#include "ProgramRun.h"
#include "SessionBus.h"
#include "VirtualDesktop.h"
#include "XfcePanel.h"

#include "services/Resources.h"

#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>

#include <gtest/gtest.h>

namespace {

// The program's item on the bus once the watcher shows it: its service, "" till then.
QString itemOf(SessionBus &bus, qint64 pid)
{
    const QString name = bus.itemOf(pid);
    if (!name.isEmpty())
        for (const QString &item : bus.registeredItems())
            if (item.startsWith(name))
                return name;
    return QString();
}

QString labelOf(const QString &caption)
{
    QString out = caption;
    out.replace('_', "__");
    out.replace(QRegularExpression("&(?!&)"), "_");
    return out.replace("&&", "&");
}

bool near(const QRect &window, const QRect &icon, int reach)
{
    return window.adjusted(-reach, -reach, reach, reach).intersects(icon);
}

// How far the window's corner nearest to the icon is from it.
int cornerDistance(const QRect &window, const QRect &icon)
{
    int best = INT_MAX;
    for (const QPoint c :
         {window.topLeft(), window.topRight(), window.bottomLeft(), window.bottomRight()}) {
        const int dx = std::max({icon.left() - c.x(), 0, c.x() - icon.right()});
        const int dy = std::max({icon.top() - c.y(), 0, c.y() - icon.bottom()});
        best = std::min(best, int(std::hypot(dx, dy)));
    }
    return best;
}

// A left click on the icon, the pointer staying there as a person's does; the program's own
// menu that opens, "" when none did.
QString leftClickMenu(const VirtualDesktop &desktop, ProgramRun &run, qint64 pid, const QRect &icon)
{
    desktop.click(icon.center());
    QString own;
    run.waitFor(
        [&] {
            for (const QString &w : desktop.windowsOf(pid))
                if (desktop.isPopup(w))
                    own = w;
            return !own.isEmpty();
        },
        10000);
    return own;
}

// A right click on the icon; the menu the panel draws for it, "" when none came.
QString rightClickMenu(const VirtualDesktop &desktop, ProgramRun &run, const DesktopPanel &panel,
                       const QRect &icon)
{
    const QStringList before = panel.popups();
    desktop.click(icon.center(), 3);
    QString popup;
    run.waitFor(
        [&] {
            for (const QString &w : panel.popups())
                if (!before.contains(w))
                    popup = w;
            return !popup.isEmpty();
        },
        10000);
    return popup;
}

std::string placeText(const QRect &menu, const QRect &icon, const QRect &panel)
{
    return QStringLiteral("the menu opened at %1,%2 %3x%4, the icon is at %5,%6, the panel at "
                          "%7,%8 %9x%10")
        .arg(menu.x())
        .arg(menu.y())
        .arg(menu.width())
        .arg(menu.height())
        .arg(icon.x())
        .arg(icon.y())
        .arg(panel.x())
        .arg(panel.y())
        .arg(panel.width())
        .arg(panel.height())
        .toStdString();
}

} // namespace

TEST(StatusNotifierHosts, OnXfcesPanelTheItemHasTheTrayMenuAndBothClicksReachTheProgram)
{
    VirtualDesktop desktop(VirtualDesktop::Options::withoutTray());
    REQUIRE_HARNESS(desktop.ok(), desktop.reason().toStdString());
    XfcePanel panel(desktop);
    REQUIRE_HARNESS(panel.ok(), panel.reason().toStdString());

    // The program runs in German and starts before the panel.
    ProgramRun run;
    desktop.prepare(run);
    run.setEnv("DBUS_SESSION_BUS_ADDRESS", panel.bus().address());
    run.setSetting(QString(), "LanguageDLL", appDir() + "/BR_German.rcc");
    run.setScenario("entry \"T-Online\" number 0191011\n");
    ASSERT_TRUE(run.start());
    const qint64 pid = run.process().processId();
    REQUIRE_HARNESS(panel.start(), panel.reason().toStdString());

    // The item registers with the panel's watcher, as no menu itself and with a menu.
    QString item;
    ASSERT_TRUE(run.waitFor([&] { return !(item = itemOf(panel.bus(), pid)).isEmpty(); }, 15000))
        << "the program's item did not register; items: "
        << panel.bus().registeredItems().join(' ').toStdString();
    EXPECT_FALSE(panel.bus().itemProperty(item, "ItemIsMenu").toBool());
    const QString menuPath =
        panel.bus().itemProperty(item, "Menu").value<QDBusObjectPath>().path();
    ASSERT_FALSE(menuPath.isEmpty());
    EXPECT_NE(menuPath, "/NO_DBUSMENU");

    // The exported menu is the tray menu in the program's language: every top-level item,
    // the headings disabled with their titles.
    Resources german;
    german.Load(appDir() + "/BR_German.rcc");
    ASSERT_TRUE(german.isLoaded());
    QString error;
    const SessionBus::MenuItem menu = panel.bus().menuLayout(item, menuPath, &error);
    ASSERT_GE(menu.id, 0) << error.toStdString();
    const struct {
        int text;
        bool heading;
    } topLevel[] = {{140, true},  {1013, false}, {106, false}, {107, false}, {108, true},
                    {109, false}, {110, false},  {111, true},  {112, false}, {1024, false},
                    {202, false}, {114, true},   {115, false}, {121, false}, {125, false},
                    {130, true},  {131, false},  {132, false}, {133, false}};
    ASSERT_EQ(menu.children.size(), qsizetype(std::size(topLevel)));
    for (qsizetype i = 0; i < menu.children.size(); ++i) {
        const QString caption = german.LoadResString(topLevel[i].text);
        SCOPED_TRACE(caption.toStdString());
        const SessionBus::MenuItem &it = menu.children[i];
        EXPECT_EQ(it.label(), topLevel[i].heading ? QString(caption).remove('&') : labelOf(caption));
        if (topLevel[i].heading) {
            EXPECT_FALSE(it.enabled());
        }
    }
    // Offline: the status window and the hang-up submenu are disabled; the dial submenu
    // holds the entry.
    EXPECT_FALSE(menu.children[1].enabled());
    EXPECT_FALSE(menu.children[10].enabled());
    ASSERT_EQ(menu.children[8].children.size(), 1);
    EXPECT_EQ(menu.children[8].children[0].label(), "T-Online");
    EXPECT_TRUE(menu.children[8].properties.contains("icon-data"));
    const SessionBus::MenuItem *exitMenu = &menu.children.last();
    const SessionBus::MenuItem *exitItem = exitMenu->child(labelOf(german.LoadResString(139)));
    ASSERT_NE(exitItem, nullptr);

    // A right click on the icon opens the panel's own drawing of that menu; its Help item
    // (by its access key) opens the program's help.
    const QString plugin = panel.pluginWindow();
    const QRect icon = desktop.geometry(plugin);
    ASSERT_FALSE(icon.isEmpty());
    const QString popup = rightClickMenu(desktop, run, panel, icon);
    ASSERT_FALSE(popup.isEmpty()) << "the panel drew no menu for the right click";
    EXPECT_TRUE(near(desktop.geometry(popup), icon, 8));
    EXPECT_TRUE(desktop.windowsOf(pid).isEmpty()) << "the program opened a menu of its own";
    desktop.key("h");
    EXPECT_TRUE(run.waitFor([&] { return !run.record().filter("help: ").isEmpty(); }, 10000))
        << "the panel's Help item did not reach the program";
    ASSERT_TRUE(run.waitFor([&] { return !desktop.isPopup(popup) || panel.popups().isEmpty(); },
                            10000));

    // A left click opens the program's own menu at the icon, above the panel, which reserves
    // the screen's bottom edge: the menu leaves the panel, its icons and its clock in sight.
    const QString own = leftClickMenu(desktop, run, pid, icon);
    ASSERT_FALSE(own.isEmpty()) << "the left click opened no menu of the program";
    const QRect ownRect = desktop.geometry(own);
    const QRect bar = panel.geometry();
    EXPECT_TRUE(near(ownRect, icon, 24)) << placeText(ownRect, icon, bar);
    EXPECT_LT(ownRect.bottom(), bar.top()) << placeText(ownRect, icon, bar);
    desktop.key("Escape");
    ASSERT_TRUE(run.waitFor([&] { return desktop.windowsOf(pid).isEmpty(); }, 10000));

    // "Beenden" chosen in the exported menu ends the program after its question.
    const QDBusMessage answer = panel.bus().menuClick(item, menuPath, exitItem->id);
    EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
    ASSERT_TRUE(run.waitForExit(20000)) << "the program did not end";
    EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(run.boxes().filter("answered 1 by time-out").size(), 1)
        << run.boxes().join('\n').toStdString();
}

TEST(StatusNotifierHosts, OnMatesPanelBothClicksOpenTheirMenuAtTheIcon)
{
    VirtualDesktop desktop(VirtualDesktop::Options::withoutTray());
    REQUIRE_HARNESS(desktop.ok(), desktop.reason().toStdString());
    MatePanel panel(desktop);
    REQUIRE_HARNESS(panel.ok(), panel.reason().toStdString());
    REQUIRE_HARNESS(panel.start(), panel.reason().toStdString());

    ProgramRun run;
    desktop.prepare(run);
    run.setEnv("DBUS_SESSION_BUS_ADDRESS", panel.bus().address());
    run.setScenario("entry \"T-Online\" number 0191011\n");
    ASSERT_TRUE(run.start());
    const qint64 pid = run.process().processId();
    QString item;
    ASSERT_TRUE(run.waitFor([&] { return !(item = itemOf(panel.bus(), pid)).isEmpty(); }, 15000))
        << "the program's item did not register; items: "
        << panel.bus().registeredItems().join(' ').toStdString();

    // The area grows by the icon's button once it shows the item.
    QRect icon;
    ASSERT_TRUE(run.waitFor(
        [&] { return (icon = desktop.geometry(panel.pluginWindow())).width() >= 16; }, 10000))
        << "the notification area shows no icon";

    // A right click opens the applet's own drawing of the exported menu at the icon.
    const QString popup = rightClickMenu(desktop, run, panel, icon);
    ASSERT_FALSE(popup.isEmpty()) << "the applet drew no menu for the right click";
    EXPECT_LE(cornerDistance(desktop.geometry(popup), icon), 50);
    EXPECT_TRUE(desktop.windowsOf(pid).isEmpty()) << "the program opened a menu of its own";
    desktop.key("Escape");
    ASSERT_TRUE(
        run.waitFor([&] { return !desktop.isPopup(popup) || panel.popups().isEmpty(); }, 10000))
        << "Esc left the applet's menu open";

    // mate-panel sends with the click a point within its own panel (0, 24 for the icon at
    // its right end); the menu opens at the icon all the same, below the panel.
    const QString own = leftClickMenu(desktop, run, pid, icon);
    ASSERT_FALSE(own.isEmpty()) << "the left click opened no menu of the program";
    const QRect ownRect = desktop.geometry(own);
    const QRect bar = panel.geometry();
    EXPECT_LE(cornerDistance(ownRect, icon), 50) << placeText(ownRect, icon, bar);
    EXPECT_GT(ownRect.top(), bar.bottom()) << placeText(ownRect, icon, bar);
    desktop.key("Escape");
    EXPECT_TRUE(run.waitFor([&] { return desktop.windowsOf(pid).isEmpty(); }, 10000))
        << "Esc left the menu open";
    EXPECT_TRUE(run.running());
}
