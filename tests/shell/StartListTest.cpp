/*
 * Checks where the start lists' folders lie and which files in them count as entries. Each test
 * creates its own environment first, because the folder paths are derived from the data location
 * that it redirects.
 */
#include "shell/StartList.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString &path, const QByteArray &text = "[Desktop Entry]\n")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST(StartList, FoldersLieBelowTheProgramsDataFolder)
{
    TestEnv env;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    EXPECT_TRUE(data.startsWith(env.root()));
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(StartListFolder(n), data + "/brontel/BR_Start/List" + QString::number(n));
}

TEST(StartList, EntriesAreTheDesktopFilesByNameWithoutHiddenOnesOrSubfolders)
{
    TestEnv env;
    const QString dir = StartListFolder(1);
    writeFile(dir + "/b.desktop");
    writeFile(dir + "/A.desktop");
    writeFile(dir + "/c.DESKTOP");
    writeFile(dir + "/notes.txt");
    // From here on come the ones to be left out: a hidden file, a file one level down and a folder
    // that merely bears the suffix.
    writeFile(dir + "/.hidden.desktop");
    writeFile(dir + "/sub/d.desktop");
    QDir().mkpath(dir + "/folder.desktop");
    EXPECT_EQ(StartListEntries(1),
              (QStringList{dir + "/A.desktop", dir + "/b.desktop", dir + "/c.DESKTOP"}));
}

TEST(StartList, MissingOrEmptyFolderHasNoEntries)
{
    TestEnv env;
    // List 0 has no folder yet, list 2 gets an empty one; both give an empty list.
    EXPECT_TRUE(StartListEntries(0).isEmpty());
    QDir().mkpath(StartListFolder(2));
    EXPECT_TRUE(StartListEntries(2).isEmpty());
}
