#include "ProgramRun.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

// The tray's hosts list item opens the address tools window, which creates the program's
// own hosts list in its Windows folder.
TEST(Program, TrayOpensTheAddressToolsWithTheirHostsList)
{
    ProgramRun run;
    run.setScenario("entry \"T-Online\" number 0191011\n");
    run.setUserScript("2s tray AT2\n");
    ASSERT_TRUE(run.start());
    const QString hosts = run.env().path("home/.local/share/brontel/windows/hosts1");
    ASSERT_TRUE(run.waitFor([&] { return QFile::exists(hosts); }, 30000)) << hosts.toStdString();
    run.signal(SIGTERM);
    ASSERT_TRUE(run.waitForExit(20000));
    EXPECT_EQ(run.exitCode(), 0);
    QFile f(hosts);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("# created by "));
}
