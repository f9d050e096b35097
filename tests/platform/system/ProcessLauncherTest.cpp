/*
 * Starts real programs through the detached launcher and checks that the returned handle tells
 * when they end, is empty when nothing could start, and can be dropped without ending the program.
 * The recording launcher is checked for the same handle behaviour without running anything.
 */
#include "platform/system/ProcessLauncher.h"

#include "TestEnv.h"

#include <QDeadlineTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Polls in steps of 10 ms and gives true as soon as the program has ended, so a large limit costs
// time only when a test fails.
bool endsWithin(StartedProcess &p, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        if (p.waitEnded(10))
            return true;
    return false;
}

} // namespace

TEST(DetachedProcessLauncher, TellsWhenAProgramHasEnded)
{
    DetachedProcessLauncher launcher;
    auto quick = launcher.start("/bin/true", {}, QString());
    ASSERT_TRUE(quick);
    EXPECT_TRUE(endsWithin(*quick, 10000));
    EXPECT_TRUE(quick->waitEnded(10)); // stays ended

    auto slow = launcher.start("/bin/sleep", {"0.3"}, QString());
    ASSERT_TRUE(slow);
    EXPECT_FALSE(slow->waitEnded(10));
    EXPECT_TRUE(endsWithin(*slow, 10000));
}

TEST(DetachedProcessLauncher, AProgramThatCannotStartGivesNoHandle)
{
    DetachedProcessLauncher launcher;
    EXPECT_FALSE(launcher.start("/nonexistent/program", {}, QString()));
    EXPECT_FALSE(launcher.start("", {}, QString()));
}

TEST(DetachedProcessLauncher, DroppingTheHandleLeavesTheProgramRunning)
{
    TestEnv env;
    // sh -c takes the first argument after the script as $0, so the script receives this path
    // without it being pasted into the text.
    const QString marker = env.path("done");
    DetachedProcessLauncher launcher;
    // Arguments go to the program as they are: no shell splits or expands them.
    auto p = launcher.start("/bin/sh", {"-c", "sleep 0.2; touch \"$0\"", marker}, env.root());
    ASSERT_TRUE(p);
    // The shell is still in its 0.2 s sleep here, so the marker can appear only if it outlives the
    // handle.
    p.reset();
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(marker) && !deadline.hasExpired())
        ::usleep(10000);
    EXPECT_TRUE(QFileInfo::exists(marker));
}

TEST(RecordingProcessLauncher, RecordsAndEndsWhenTold)
{
    RecordingProcessLauncher launcher;
    // Two polls answer false and the third answers true.
    launcher.pollsUntilEnded = 2;
    auto p = launcher.start("mailer", {"-compose"}, "/tmp");
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->waitEnded(10));
    EXPECT_FALSE(p->waitEnded(10));
    EXPECT_TRUE(p->waitEnded(10));
    ASSERT_EQ(launcher.starts.size(), 1);
    EXPECT_EQ(launcher.starts[0].program, "mailer");
    EXPECT_EQ(launcher.starts[0].arguments, QStringList{"-compose"});
    launcher.failStarts = true;
    EXPECT_FALSE(launcher.start("x", {}, {}));
}
