/*
 * Checks how clsProcess joins a program name and arguments into a command line, has it started,
 * and reports when the program has ended. The recorded tests put a RecordingProcessLauncher in the
 * ProcessLauncher slot and read back what Exec asked it to start. The real ones install a
 * DetachedProcessLauncher, run small system programs and poll IsTerminated; they set the slot by
 * hand and reset it as their last step.
 */
#include "services/clsProcess.h"
#include "platform/system/ProcessInstance.h"
#include "platform/system/ProcessLauncher.h"

#include "TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The caller's wait loop: poll until the program has ended, processing events.
bool waitTerminated(clsProcess &p)
{
    // Ten seconds cap the wait, so a program that hangs fails the test instead of blocking the
    // run.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (p.IsTerminated())
            return true;
        QCoreApplication::processEvents();
    }
    return false;
}

struct RecordedProcessTest : ::testing::Test {
    RecordedProcessTest() : scoped(std::make_unique<RecordingProcessLauncher>()) {}
    RecordingProcessLauncher &launcher()
    {
        // The cast holds because the constructor puts a RecordingProcessLauncher into scoped.
        return *static_cast<RecordingProcessLauncher *>(scoped.get());
    }
    ScopedInstance<ProcessLauncher> scoped;
};

} // namespace

TEST_F(RecordedProcessTest, CommandLineIsSplitIntoArguments)
{
    struct Case {
        QString program, arguments;
        bool setArguments;
        QStringList argv;
    } cases[] = {
        {"mailer", "", false, {"mailer"}}, // "mailer " with the blank
        {"mailer -compose", "", true, {"mailer", "-compose"}},
        {"\"/opt/My Mail/mail\"", "--to \"a b\"", true, {"/opt/My Mail/mail", "--to", "a b"}},
        {"tool", "a;b $(x) `y` | z", true, {"tool", "a;b", "$(x)", "`y`", "|", "z"}},
    };
    for (const Case &c : cases) {
        // Emptied for each case, so the size check below counts this case's start alone.
        launcher().starts.clear();
        clsProcess p;
        p.ProgramName(c.program);
        if (c.setArguments)
            p.Arguments(c.arguments);
        // The blank is there even with no arguments: "mailer" and "" give "mailer ".
        EXPECT_EQ(p.commandLine(), c.program + " " + c.arguments);
        p.Exec();
        ASSERT_EQ(launcher().starts.size(), 1);
        // Quotes group words and are dropped; ; $( ) ` and | arrive as plain text, since no shell
        // reads them.
        EXPECT_EQ(QStringList{launcher().starts[0].program} + launcher().starts[0].arguments,
                  c.argv);
        EXPECT_EQ(launcher().starts[0].workingDir, QDir::currentPath());
    }
}

TEST_F(RecordedProcessTest, TerminatedBeforeAnyStartAndAfterAFailedOne)
{
    clsProcess p;
    EXPECT_TRUE(p.IsTerminated());
    launcher().failStarts = true;
    p.ProgramName("nothing");
    p.Exec();
    EXPECT_TRUE(p.IsTerminated());
    launcher().failStarts = false;
    // Starts succeed again here, so the result comes from the blank line and not from a refused
    // start.
    p.ProgramName("   ");
    p.Exec(); // a blank command line starts nothing
    EXPECT_TRUE(p.IsTerminated());
}

TEST_F(RecordedProcessTest, RunningUntilItHasEnded)
{
    // Two polls answer "running" and the third "ended"; the fourth checks that the answer stays.
    launcher().pollsUntilEnded = 2;
    clsProcess p;
    p.ProgramName("wizard");
    p.Exec();
    EXPECT_FALSE(p.IsTerminated());
    EXPECT_FALSE(p.IsTerminated());
    EXPECT_TRUE(p.IsTerminated());
    EXPECT_TRUE(p.IsTerminated());
}

TEST(clsProcessReal, ShortLivedPrograms)
{
    ProcessInstance<ProcessLauncher>::set(std::make_unique<DetachedProcessLauncher>());
    clsProcess p;
    p.ProgramName("/bin/true");
    p.Exec();
    EXPECT_TRUE(waitTerminated(p));

    p.ProgramName("/bin/sleep");
    p.Arguments("0.2");
    p.Exec();
    EXPECT_FALSE(p.IsTerminated());
    EXPECT_TRUE(waitTerminated(p));

    p.ProgramName("sleep"); // found on the search path
    p.Arguments("0.2");
    p.Exec();
    EXPECT_FALSE(p.IsTerminated());
    EXPECT_TRUE(waitTerminated(p));

    // The object is reused, so the "0.2" of the run before has to be cleared.
    p.ProgramName("/nonexistent/program");
    p.Arguments("");
    p.Exec();
    EXPECT_TRUE(p.IsTerminated());
    ProcessInstance<ProcessLauncher>::reset();
}

TEST(clsProcessReal, ReleasingTheObjectLeavesTheProgramRunning)
{
    TestEnv env;
    ProcessInstance<ProcessLauncher>::set(std::make_unique<DetachedProcessLauncher>());
    const QString marker = env.path("still-ran");
    {
        clsProcess p;
        p.ProgramName("/bin/sh");
        // The double quotes keep the script one argument for -c; the single quotes guard the path
        // inside the shell.
        p.Arguments("-c \"sleep 0.2; touch '" + marker + "'\"");
        p.Exec();
        EXPECT_FALSE(p.IsTerminated());
    }
    QDeadlineTimer deadline(10000);
    // The object is gone by now, so the marker file is the sign that the program went on.
    while (!QFileInfo::exists(marker) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(QFileInfo::exists(marker));
    ProcessInstance<ProcessLauncher>::reset();
}
