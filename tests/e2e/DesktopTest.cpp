// The real program on a real X display with a window manager and a tray, driven through
// the X server as a person's mouse and keys drive it.

#include "ProgramRun.h"
#include "StatusNotifierHost.h"
#include "VirtualDesktop.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>

TEST(Desktop, AClickOnTheTrayIconOpensTheMenuAndEscClosesIt)
{
    VirtualDesktop desktop;
    if (!desktop.ok())
        GTEST_SKIP() << desktop.reason().toStdString();
    ProgramRun run;
    desktop.prepare(run);
    run.setScenario("entry \"T-Online\" number 0191011\n");
    ASSERT_TRUE(run.start());
    const qint64 pid = run.process().processId();
    QString icon;
    ASSERT_TRUE(run.waitFor([&] { return !(icon = desktop.trayIconOf(pid)).isEmpty(); }, 15000))
        << "no tray icon of the program";

    const QStringList before = desktop.windowsOf(pid);
    desktop.clickWindow(icon);
    QStringList menu;
    ASSERT_TRUE(run.waitFor(
        [&] {
            menu = desktop.windowsOf(pid);
            return menu.size() > before.size();
        },
        10000))
        << "the tray menu did not open";
    desktop.key("Escape");
    EXPECT_TRUE(run.waitFor([&] { return desktop.windowsOf(pid).size() == before.size(); }, 10000))
        << "Esc left the tray menu open";
    EXPECT_TRUE(run.running());
}

namespace {

VirtualDesktop::Options withoutTray()
{
    VirtualDesktop::Options o;
    o.tray = false;
    return o;
}

// Waits for a visible window of the program that was not there before; "" when none came.
QString newWindow(const VirtualDesktop &desktop, ProgramRun &run, const QStringList &before)
{
    QString found;
    run.waitFor(
        [&] {
            for (const QString &w : desktop.windowsOf(run.process().processId()))
                if (!before.contains(w))
                    found = w;
            return !found.isEmpty();
        },
        10000);
    return found;
}

// From the open tray menu: its last item opens the exit submenu, whose last item ends the
// program; the question before it answers itself after a second.
void exitThroughTheMenu(const VirtualDesktop &desktop, ProgramRun &run, const QString &menu)
{
    const QStringList before = desktop.windowsOf(run.process().processId());
    desktop.clickLastItem(menu);
    const QString submenu = newWindow(desktop, run, before);
    ASSERT_FALSE(submenu.isEmpty()) << "the exit submenu did not open";
    desktop.clickLastItem(submenu);
    ASSERT_TRUE(run.waitForExit(20000)) << "the program did not end";
    EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(run.boxes().filter("BRONTEL is being closed").filter("answered 1 by time-out").size(),
              1)
        << run.boxes().join('\n').toStdString();
}

} // namespace

TEST(Desktop, WithoutANotificationAreaItSaysSoOnceAndTheIconComesWithTheTray)
{
    VirtualDesktop desktop(withoutTray());
    if (!desktop.ok())
        GTEST_SKIP() << desktop.reason().toStdString();
    ProgramRun run;
    desktop.prepare(run);
    run.setScenario("entry \"T-Online\" number 0191011\n");
    ASSERT_TRUE(run.start());
    const qint64 pid = run.process().processId();
    const auto notices = [&] { return run.boxes().filter("no notification area"); };

    // Some seconds after the start-up the notice opens on the screen.
    QString box;
    ASSERT_TRUE(run.waitFor(
        [&] {
            box = desktop.windowsOf(pid).value(0);
            return !notices().isEmpty() && !box.isEmpty();
        },
        20000))
        << "no notice; boxes: " << run.boxes().join('\n').toStdString();
    ASSERT_EQ(notices().size(), 1) << notices().join('\n').toStdString();
    EXPECT_TRUE(notices()[0].startsWith("shown style 64 time-out 0 title \"BRONTEL\": "))
        << notices()[0].toStdString();
    // Its one button, OK, bottom right of the box's body.
    desktop.click(desktop.geometry(box).topLeft() + QPoint(296 + 64, 24 + 156 + 14));
    ASSERT_TRUE(run.waitFor([&] { return notices().filter("answered 1:").size() == 1; }, 10000))
        << "OK did not answer the notice";

    // A tray that starts later gets the icon, and the notice is not shown again.
    ASSERT_TRUE(desktop.startTray());
    QString icon;
    ASSERT_TRUE(run.waitFor([&] { return !(icon = desktop.trayIconOf(pid)).isEmpty(); }, 15000))
        << "no tray icon of the program after the tray started";
    const QStringList before = desktop.windowsOf(pid);
    desktop.clickWindow(icon);
    const QString menu = newWindow(desktop, run, before);
    ASSERT_FALSE(menu.isEmpty()) << "the tray menu did not open";
    EXPECT_EQ(notices().filter("shown").size(), 1);
    exitThroughTheMenu(desktop, run, menu);
}

TEST(Desktop, OnAStatusNotifierTrayTheIconItsTipAndBothClicksWork)
{
    VirtualDesktop desktop(withoutTray());
    if (!desktop.ok())
        GTEST_SKIP() << desktop.reason().toStdString();
    StatusNotifierHost host;
    if (!host.ok())
        GTEST_SKIP() << host.reason().toStdString();
    ProgramRun run;
    desktop.prepare(run);
    run.setEnv("DBUS_SESSION_BUS_ADDRESS", host.address());
    run.setScenario("entry \"T-Online\" number 0191011\n");
    QElapsedTimer started;
    started.start();
    ASSERT_TRUE(run.start());
    const qint64 pid = run.process().processId();

    // The program's item registers, with its icon and its tip.
    ASSERT_TRUE(run.waitFor([&] { return !host.items().isEmpty(); }, 15000))
        << "no item registered with the watcher";
    const QString item = host.items().first();
    EXPECT_EQ(host.processOf(item), pid) << item.toStdString();
    const QList<StatusNotifierHost::Pixmap> icon = host.iconPixmap(item);
    ASSERT_FALSE(icon.isEmpty());
    for (const StatusNotifierHost::Pixmap &p : icon) {
        EXPECT_GT(p.width, 0);
        EXPECT_EQ(p.argb.size(), qsizetype(p.width) * p.height * 4);
    }
    bool drawn = false;
    for (qsizetype i = 0; i < icon[0].argb.size(); i += 4)
        drawn = drawn || icon[0].argb[i] != 0; // alpha comes first
    EXPECT_TRUE(drawn) << "the icon is empty";
    EXPECT_EQ(host.toolTipTitle(item), "Brontel");
    EXPECT_TRUE(desktop.trayIconOf(pid).isEmpty());

    // The right click opens the program's own menu on the X display; Esc closes it.
    const QStringList before = desktop.windowsOf(pid);
    host.contextMenu(item, 500, 400);
    ASSERT_FALSE(newWindow(desktop, run, before).isEmpty()) << "ContextMenu did not open the menu";
    desktop.key("Escape");
    ASSERT_TRUE(run.waitFor([&] { return desktop.windowsOf(pid) == before; }, 10000))
        << "Esc left the menu open";

    // A tray of this kind is a notification area: no notice comes (it would 5 s after the
    // start-up).
    const auto notices = [&] { return run.boxes().filter("no notification area"); };
    run.waitFor([&] { return !notices().isEmpty(); },
                std::max<int>(0, 7000 - int(started.elapsed())));
    EXPECT_TRUE(notices().isEmpty()) << notices().join('\n').toStdString();

    // The left click opens it too, and a click on an item acts.
    host.activate(item, 500, 400);
    const QString menu = newWindow(desktop, run, before);
    ASSERT_FALSE(menu.isEmpty()) << "Activate did not open the menu";
    exitThroughTheMenu(desktop, run, menu);
}
