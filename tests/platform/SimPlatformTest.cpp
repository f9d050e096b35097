/*
 * Checks that records are kept in memory whether or not the simulated platform is on, but reach
 * the log file only while BRONTEL_PLATFORM is "sim".
 */
#include "platform/SimPlatform.h"

#include "TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(SimPlatform, RecordsToTheLogOnlyUnderSim)
{
    TestEnv env;
    clearSimRecord();
    ::unsetenv("BRONTEL_PLATFORM");
    EXPECT_FALSE(simPlatform());
    simRecord("shell", "open /a");
    EXPECT_FALSE(QFile::exists(simRecordFile()));

    ::setenv("BRONTEL_PLATFORM", "sim", 1);
    EXPECT_TRUE(simPlatform());
    simRecord("session", "9 PowerOff");
    ::unsetenv("BRONTEL_PLATFORM");

    // Both records are in memory, although the first was made with the variable unset.
    EXPECT_EQ(simRecordLines(), (QStringList{"shell: open /a", "session: 9 PowerOff"}));
    EXPECT_TRUE(simRecordFile().startsWith(env.path("home/.local/share/brontel/")));
    QFile f(simRecordFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "session: 9 PowerOff\n");
    clearSimRecord();
}
