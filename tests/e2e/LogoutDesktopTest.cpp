// The real program when its X server goes away under it (a logout, a crash of the server),
// with each of its windows open.

#include "Harness.h"
#include "ProgramRun.h"
#include "VirtualDesktop.h"

#include <gtest/gtest.h>

TEST(LogoutDesktop, TheXServerGoingAwayEndsTheProgramWithoutACrashWhateverWindowIsOpen)
{
    // The tray menu's keys of the windows: time tools, network and address tools, log
    // evaluation, settings, about box.
    const char *keys[] = {"TT2", "IT0", "AT2", "Log", "Optionen", "Info"};
    for (const char *key : keys) {
        SCOPED_TRACE(key);
        VirtualDesktop desktop;
        REQUIRE_HARNESS(desktop.ok(), desktop.reason().toStdString());
        ProgramRun run;
        desktop.prepare(run);
        run.setScenario("entry \"T-Online\" number 0191011\n");
        run.setUserScript(QStringLiteral("0s tray %1\n").arg(key));
        ASSERT_TRUE(run.start());
        const qint64 pid = run.process().processId();
        ASSERT_TRUE(run.waitFor([&] { return !desktop.trayIconOf(pid).isEmpty(); }, 15000));
        // The window on the screen beside the icon.
        ASSERT_TRUE(run.waitFor([&] { return desktop.windowsOf(pid).size() > 1; }, 15000))
            << "the window did not open";
        desktop.stopServer();
        ASSERT_TRUE(run.waitForExit(20000)) << "the program runs on without its display";
        EXPECT_EQ(run.process().exitStatus(), QProcess::NormalExit)
            << "the program ended by signal " << run.process().exitCode();
    }
}
