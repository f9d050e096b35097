#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <csignal>

// The tray's options item opens the settings dialog; switching the automatic disconnect on
// there and pressing OK makes the running program hang the idle line up.
TEST(Program, TheSettingsDialogSwitchesTheAutomaticDisconnectOnInTheRunningProgram)
{
    ProgramRun run;
    run.setScenario("entry \"T-Online\" number 0191011\n"
                    "line \"T-Online\" linger 1s\n"
                    "traffic \"T-Online\" rx 0 tx 0\n"
                    "external \"T-Online\" at 2s connect 1s for 600s\n");
    run.setSetting("Compatibility", "LeerLaufMSG.ON", "False");
    run.setSetting("Compatibility", "LeerlaufOFF.ON", "False");
    run.setSetting("Compatibility", "LeerlaufOFF.Zeit", "1");
    run.setUserScript("4s tray Optionen\n"
                      "7s click Idle\n"
                      "8s click \"Disconnect after idle minutes:\"\n"
                      "9s click OK\n");
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitFor(
        [&] { return run.setting("Compatibility", "LeerlaufOFF.ON") == "True"; }, 30000))
        << run.record().join("\n").toStdString();
    EXPECT_EQ(run.setting("Compatibility", "LeerlaufOFF.ZEIT"), "1");
    const QStringList clicks = run.record().filter("sim user: click");
    EXPECT_EQ(clicks.size(), 3) << clicks.join("\n").toStdString();
    // A minute of idle line later the program hangs up and logs the connection.
    ASSERT_TRUE(run.waitFor([&] { return !run.monthLogLines().isEmpty(); }, 120000))
        << run.record().join("\n").toStdString();
    run.signal(SIGTERM);
    ASSERT_TRUE(run.waitForExit(20000));
}
