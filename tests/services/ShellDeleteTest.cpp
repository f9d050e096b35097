/*
 * Checks how ShellDelete hands its arguments to the current Shell and turns the Shell's result
 * into a bool and an aborted flag. The fixture installs a RecordingShell through ScopedInstance,
 * so those tests delete nothing and read the recorded calls instead. The last test installs a
 * DesktopShell and works on real files below the TestEnv folder, where a delete either removes the
 * file or moves it to the trash.
 */
#include "platform/desktop/Shell.h"
#include "platform/system/ProcessInstance.h"
#include "services/ShellHelpers.h"

#include "TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
struct ShellDeleteTest : ::testing::Test {
    ShellDeleteTest() : scoped(std::make_unique<RecordingShell>()) {}
    // The cast holds because the constructor put a RecordingShell into scoped; installing another
    // kind of Shell there would break it.
    RecordingShell &shell() { return *static_cast<RecordingShell *>(scoped.get()); }
    ScopedInstance<Shell> scoped;
};
} // namespace

TEST_F(ShellDeleteTest, PassesTheFlagsAsGiven)
{
    struct Case {
        bool recycle, progress, confirm, simple, errors;
    } cases[] = {
        {false, false, false, false, false}, // a silent delete for good
        {true, true, true, false, true},     // a start-list entry to the trash
        {false, true, false, true, false},
    };
    QWidget owner;
    for (const Case &c : cases) {
        // The fixture lives through all cases, so the list is emptied to make entry 0 the call of
        // this case.
        shell().deletes.clear();
        EXPECT_TRUE(ShellDelete(QStringList{"/a/b.txt"}, c.recycle, c.progress, c.confirm, c.simple,
                                c.errors, &owner));
        ASSERT_EQ(shell().deletes.size(), 1);
        const auto &d = shell().deletes[0];
        EXPECT_EQ(d.paths, QStringList{"/a/b.txt"});
        EXPECT_EQ(d.flags.recycle, c.recycle);
        EXPECT_EQ(d.flags.showProgress, c.progress);
        EXPECT_EQ(d.flags.confirm, c.confirm);
        EXPECT_EQ(d.flags.simpleProgress, c.simple);
        EXPECT_EQ(d.flags.showErrors, c.errors);
        EXPECT_EQ(d.owner, &owner);
    }
}

TEST_F(ShellDeleteTest, OnePathTextOrAList)
{
    ShellDelete(QString("/x/one"), false, false, false, false, false, nullptr);
    // One text may carry several paths split by null characters; the closing null adds no empty
    // third path.
    ShellDelete(QString("/x/a") + QChar(0) + "/x/b" + QChar(0), false, false, false, false, false,
                nullptr);
    ShellDelete(QStringList{"/x/a", "", "/x/c"}, false, false, false, false, false, nullptr);
    // A null text still reaches the Shell, with an empty path list, so four calls are recorded.
    ShellDelete(QString(), false, false, false, false, false, nullptr);
    ASSERT_EQ(shell().deletes.size(), 4);
    EXPECT_EQ(shell().deletes[0].paths, QStringList{"/x/one"});
    EXPECT_EQ(shell().deletes[1].paths, (QStringList{"/x/a", "/x/b"}));
    EXPECT_EQ(shell().deletes[2].paths, (QStringList{"/x/a", "/x/c"}));
    EXPECT_TRUE(shell().deletes[3].paths.isEmpty());
}

TEST_F(ShellDeleteTest, ResultAndAborted)
{
    bool aborted = false;
    shell().deleteResult = {Shell::Cancelled, true};
    EXPECT_FALSE(ShellDelete(QString("/x"), true, true, true, false, true, nullptr, &aborted));
    EXPECT_TRUE(aborted);
    // aborted is still true from the cancelled call, so the check below proves that a successful
    // call writes false.
    shell().deleteResult = {Shell::Ok, false};
    EXPECT_TRUE(ShellDelete(QString("/x"), true, true, true, false, true, nullptr, &aborted));
    EXPECT_FALSE(aborted);
    shell().deleteResult = {Shell::AccessDenied, false};
    EXPECT_FALSE(ShellDelete(QString("/x"), false, false, false, false, false, nullptr));
}

TEST(ShellDeleteDesktop, DeletesForGoodOrToTheTrash)
{
    TestEnv env;
    ProcessInstance<Shell>::set(std::make_unique<DesktopShell>());
    for (const char *name : {"gone.txt", "trashed.txt"}) {
        // The QFile goes out of scope at the end of each round, which closes the file before it is
        // deleted.
        QFile f(env.path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(ShellDelete(env.path("gone.txt"), false, false, false, false, false, nullptr));
    EXPECT_FALSE(QFileInfo::exists(env.path("gone.txt")));
    EXPECT_TRUE(ShellDelete(env.path("trashed.txt"), true, false, false, false, false, nullptr));
    EXPECT_FALSE(QFileInfo::exists(env.path("trashed.txt")));
    EXPECT_TRUE(QFileInfo::exists(env.path("home/.local/share/Trash/files/trashed.txt")));
    // The file is already gone by now, and deleting a missing path must return false.
    EXPECT_FALSE(ShellDelete(env.path("gone.txt"), false, false, false, false, false, nullptr));
    ProcessInstance<Shell>::reset();
}
