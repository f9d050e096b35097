/*
 * Follows one folder through a single watch and checks what each take() hands back. A take() also
 * empties the collected changes, so the steps depend on their order: a quiet start, a batch of
 * changes, then the folder renamed away, after which the watch reports itself lost.
 */
#include "TestEnv.h"
#include "platform/dialup/FolderWatch.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// Several events can name the same entry, so duplicates are dropped and the order is fixed before
// comparing.
QList<QByteArray> sorted(QList<QByteArray> names)
{
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}
} // namespace

TEST(FolderWatch, TellsWhichEntriesChangedUntilTheFolderGoes)
{
    TestEnv env;
    const QString folder = env.path("run");
    ASSERT_TRUE(QDir().mkpath(folder));
    auto write = [&](const char *name, const QByteArray &content) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    };
    write("a.pid", "1\n");
    write("b.pid", "2\n");
    FolderWatch watch;
    EXPECT_TRUE(watch.take().lost); // not watching yet
    ASSERT_TRUE(watch.watch(QFile::encodeName(folder)));
    FolderWatch::Changes c = watch.take();
    EXPECT_FALSE(c.lost);
    EXPECT_TRUE(c.entries.isEmpty());

    write("a.pid", "3\n"); // in place
    write("c.pid", "4\n");
    ASSERT_TRUE(QFile::remove(folder + "/b.pid"));
    ASSERT_TRUE(QFile::rename(folder + "/c.pid", folder + "/d.pid"));
    QFile(folder + "/d.pid").setPermissions(QFileDevice::ReadOwner);
    c = watch.take();
    EXPECT_FALSE(c.lost);
    // The rename reports both names, c.pid and d.pid.
    EXPECT_EQ(sorted(c.entries), (QList<QByteArray>{"a.pid", "b.pid", "c.pid", "d.pid"}));
    EXPECT_TRUE(watch.take().entries.isEmpty());

    ASSERT_TRUE(QDir().rename(folder, folder + ".old"));
    EXPECT_TRUE(watch.take().lost);
    EXPECT_FALSE(watch.watching());
    EXPECT_TRUE(watch.take().lost);
    // The old path no longer exists, so watching cannot start again.
    EXPECT_FALSE(watch.watch(QFile::encodeName(folder)));
}
