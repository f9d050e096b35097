// The real program in a Wayland session: headless Weston with XWayland, Qt's Wayland platform
// installed. With an X display there it runs on X, where its windows can place themselves and
// find the tray; without one it runs on Wayland and says what does not work.

#include "Harness.h"
#include "ProgramRun.h"
#include "VirtualDesktop.h"

#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

VirtualDesktop::Options westonWithTray()
{
    VirtualDesktop::Options o;
    o.server = VirtualDesktop::Server::Weston;
    return o;
}

// The picture of a failure: the program's windows and where they stood.
std::string windowsOf(const VirtualDesktop &desktop, qint64 pid)
{
    QString out;
    for (const QString &w : desktop.windowsOf(pid)) {
        const QRect r = desktop.geometry(w);
        out += QStringLiteral("\"%1\" %2,%3 %4x%5; ")
                   .arg(desktop.windowName(w))
                   .arg(r.x())
                   .arg(r.y())
                   .arg(r.width())
                   .arg(r.height());
    }
    return out.toStdString();
}

// The windows made on the root while it was watched.
std::string windowsText(const VirtualDesktop &desktop)
{
    QString out;
    for (const VirtualDesktop::RootWindow &w : desktop.rootWindows())
        out += QStringLiteral("%1 %2,%3 %4x%5%6%7; ")
                   .arg(w.id)
                   .arg(w.geometry.x())
                   .arg(w.geometry.y())
                   .arg(w.geometry.width())
                   .arg(w.geometry.height())
                   .arg(w.overrideRedirect ? " override" : "")
                   .arg(w.mapped ? " mapped" : "");
    return out.toStdString();
}

} // namespace

TEST(WaylandDesktop, WithXWaylandTheProgramRunsOnXAndItsStatusWindowKnowsItsPlaceAndTheTray)
{
    VirtualDesktop desktop(westonWithTray());
    REQUIRE_HARNESS(desktop.ok(), desktop.reason().toStdString());
    ProgramRun run;
    desktop.prepare(run);
    run.captureErrors();
    run.setSetting("Position\\FormAnzeige1", "Status", "0");
    run.setSetting("Position\\FormAnzeige1", "Top", "300");
    run.setSetting("Position\\FormAnzeige1", "Left", "200");
    // The programs it starts get the session's environment, not the platform it chose.
    const QString started = run.env().path("started.env");
    run.writeHomeFile(".local/share/brontel/BR_Start/List0/startlist0.desktop",
                      QStringLiteral("[Desktop Entry]\nType=Application\nName=List 0\n"
                                     "Exec=/bin/sh -c \"env > '%1'\" startlist0\n")
                          .arg(started)
                          .toUtf8());
    // Another program dials: the status window opens at the connect and closes at the end.
    run.setScenario("entry \"T-Online\" number 0191011\n"
                    "external \"T-Online\" at 1s connect 1s for 8s\n");
    ASSERT_TRUE(run.start());
    const qint64 pid = run.process().processId();

    // On X: its icon sits in the tray of the X display.
    QString icon;
    ASSERT_TRUE(run.waitFor([&] { return !(icon = desktop.trayIconOf(pid)).isEmpty(); }, 15000))
        << "no tray icon of the program on the X display; standard error: "
        << run.errors().toStdString();
    QString status;
    ASSERT_TRUE(run.waitFor(
        [&] {
            status = desktop.windowsOf(pid, "^Status").value(0);
            return !status.isEmpty() && desktop.geometry(status).topLeft() == QPoint(200, 300);
        },
        15000))
        << "the status window did not open at its remembered place: " << windowsOf(desktop, pid);
    const QRect statusRect = desktop.geometry(status);
    const QRect iconRect = desktop.geometry(icon);

    // Closing, it zooms into the tray: the caption band runs over the screen from the window
    // into the icon, in a window of its own over both.
    ASSERT_TRUE(desktop.watchRootWindows());
    ASSERT_TRUE(run.waitFor([&] { return desktop.windowsOf(pid, "^Status").isEmpty(); }, 20000))
        << "the status window did not close";
    EXPECT_TRUE(run.waitFor(
        [&] {
            for (const VirtualDesktop::RootWindow &w : desktop.rootWindows())
                if (w.mapped && !w.reparented && w.geometry.contains(statusRect) &&
                    w.geometry.intersects(iconRect))
                    return true;
            return false;
        },
        5000))
        << "no animation from the window to the tray; windows made: " << windowsText(desktop);
    EXPECT_TRUE(run.running());
    EXPECT_FALSE(run.errors().contains("Wayland")) << run.errors().toStdString();
    QFile env(started);
    ASSERT_TRUE(env.open(QIODevice::ReadOnly));
    const QList<QByteArray> inherited = env.readAll().split('\n');
    auto has = [&](const QByteArray &name) {
        return std::any_of(inherited.begin(), inherited.end(),
                           [&](const QByteArray &line) { return line.startsWith(name + '='); });
    };
    EXPECT_TRUE(has("WAYLAND_DISPLAY"));
    EXPECT_FALSE(has("QT_QPA_PLATFORM"));
}

TEST(WaylandDesktop, WithoutAnXDisplayItRunsOnWaylandSaysOnceWhatDoesNotWorkAndKeepsThePlaces)
{
    VirtualDesktop desktop(westonWithTray());
    REQUIRE_HARNESS(desktop.ok(), desktop.reason().toStdString());
    ProgramRun run;
    desktop.prepare(run);
    run.unsetEnv("DISPLAY");
    run.captureErrors();
    run.setSetting("Position\\FormAnzeige1", "Status", "0");
    run.setSetting("Position\\FormAnzeige1", "Top", "300");
    run.setSetting("Position\\FormAnzeige1", "Left", "200");
    run.setScenario("entry \"T-Online\" number 0191011\n"
                    "external \"T-Online\" at 1s connect 1s for 2s\n");
    // The start-up runs to its end.
    ASSERT_TRUE(run.start()) << run.errors().toStdString();
    EXPECT_TRUE(run.running());
    const QString errors = run.errors();
    EXPECT_EQ(errors.count("running on Wayland"), 1) << errors.toStdString();
    // Qt's X tray is not tried there: no warning of Qt's beside the program's line.
    EXPECT_FALSE(errors.contains("QObject::connect")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("remembered positions")) << errors.toStdString();
    // Nothing of it is on the X display.
    EXPECT_TRUE(desktop.windowsOf(run.process().processId()).isEmpty());
    // The status window opened and closed before the connection was logged; the place it
    // cannot know did not replace the remembered one.
    ASSERT_TRUE(run.waitFor([&] { return !run.monthLogLines().isEmpty(); }, 20000));
    EXPECT_EQ(run.setting("Position\\FormAnzeige1", "Top"), "300");
    EXPECT_EQ(run.setting("Position\\FormAnzeige1", "Left"), "200");
}
