/*
 * Checks that simulated actions are kept in memory in either mode, and are written to the log file
 * only while the simulation is on.
 */
#include "platform/system/SimPlatform.h"

#include "TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(SimPlatform, RecordsToTheLogOnlyUnderSim)
{
    TestEnv env;
    clearSimRecord();
    const QString file = env.path("sim-record.log");
    setSimPlatform(false, file);
    EXPECT_FALSE(simPlatform());
    simRecord("shell", "open /a");
    EXPECT_FALSE(QFile::exists(file));

    setSimPlatform(true, file);
    EXPECT_TRUE(simPlatform());
    EXPECT_EQ(simRecordFile(), file);
    simRecord("session", "9 PowerOff");
    setSimPlatform(false);

    // Memory holds both records in order, while the file read below has just the one made under
    // simulation.
    EXPECT_EQ(simRecordLines(), (QStringList{"shell: open /a", "session: 9 PowerOff"}));
    EXPECT_TRUE(defaultSimRecordFile().startsWith(env.path("home/.local/share/brontel/")));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "session: 9 PowerOff\n");
    clearSimRecord();
}
