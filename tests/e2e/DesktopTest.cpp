// The real program on a real X display with a window manager and a tray, driven through
// the X server as a person's mouse and keys drive it.

#include "ProgramRun.h"
#include "VirtualDesktop.h"

#include <gtest/gtest.h>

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
