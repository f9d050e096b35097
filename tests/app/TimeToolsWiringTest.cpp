#include "app/TimeToolsWiring.h"

#include "TestEnv.h"

#include "dialup/ConnectionEvents.h"
#include "status/ShellWindows.h"
#include "timetools/AutoSync.h"

#include <gtest/gtest.h>

TEST(TimeToolsWiring, ANewConnectionStartsTheBackOffAfresh)
{
    TestEnv env;
    ProcessInstance<ConnectionEvents>::reset();
    installTimeTools();
    EXPECT_TRUE(shellWindows().AutoSyncRetry);

    // Three attempts in a row gave no time: the next one waits 40 s.
    AutoSyncSchedule &schedule = AutoSyncSchedule::instance();
    schedule.failed(0);
    schedule.failed(10000);
    schedule.failed(30000);
    ASSERT_EQ(schedule.failures(), 3);
    ASSERT_FALSE(schedule.due(35000));

    emit ConnectionEvents::instance().connected(ConnectionSample{});
    EXPECT_EQ(schedule.failures(), 0);
    // The retry timer's next tick asks, and a failure then waits the first wait again.
    EXPECT_TRUE(schedule.due(35000));
    schedule.failed(35000);
    EXPECT_FALSE(
        schedule.due(35000 + AutoSyncSchedule::waitAfter(1) - AutoSyncSchedule::kEarlyMs - 1));
    EXPECT_TRUE(schedule.due(35000 + AutoSyncSchedule::waitAfter(1)));

    ProcessInstance<ConnectionEvents>::reset();
    ProcessInstance<AutoSyncSchedule>::reset();
    ShellWindows::reset();
}
