/*
 * Checks the folder helpers: creating a path, the windows folders below the user's data folder,
 * and the folders that the Shell supplies. The first two tests work on disk inside a TestEnv, and
 * the third uses a RecordingShell with prepared answers.
 */
#include "services/SystemFolders.h"
#include "platform/desktop/Shell.h"
#include "platform/system/ProcessInstance.h"

#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(SystemFolders, MakePath)
{
    TestEnv env;
    const QString base = env.path("mk");
    QFile file(env.path("afile"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        QString path;
        bool result;
        QString mustExist; // "" none
    } cases[] = {
        {base + "/A/B", true, base + "/A/B"},
        {base + "/A/B", true, base + "/A/B"},           // already there
        {"  " + base + "/C/D/  ", true, base + "/C/D"}, // blanks around it
        {base + "/E/", true, base + "/E"},
        {env.path("afile"), false, ""}, // a file, not a folder
        {env.path("afile/x"), false, ""},
        {"A/B", false, ""}, // not absolute: nothing created
        {"", false, ""},
        {"C:\\A\\B", false, ""},
    };
    const QString cwd = QDir::currentPath();
    // The current folder moves into the test root, so a relative "A/B" created by mistake would
    // show up there, where the check after the loop looks for it.
    QDir::setCurrent(env.root());
    for (const Case &c : cases) {
        EXPECT_EQ(MakePath(c.path), c.result) << c.path.toStdString();
        if (!c.mustExist.isEmpty()) {
            EXPECT_TRUE(QFileInfo(c.mustExist).isDir());
        }
    }
    EXPECT_FALSE(QFileInfo::exists(env.path("A")));
    QDir::setCurrent(cwd);
}

TEST(SystemFolders, WindowsFoldersBelowTheDataFolder)
{
    TestEnv env;
    EXPECT_EQ(WindowsDir(false), env.path("home/.local/share/brontel/windows"));
    EXPECT_EQ(WindowsDir(true), env.path("home/.local/share/brontel/windows/system"));
    // The folder must be present on disk, not just named.
    EXPECT_TRUE(QFileInfo(WindowsDir(true)).isDir());
}

TEST(SystemFolders, ShellFoldersAndNames)
{
    auto shell = std::make_unique<RecordingShell>();
    shell->documents = "/home/u/Documents";
    shell->browseAnswer = "/data/logs";
    ScopedInstance<Shell> scoped(std::move(shell));
    // shell is empty after the move, so later changes go through this pointer to the same object,
    // which scoped owns.
    auto *rec = static_cast<RecordingShell *>(scoped.get());
    EXPECT_EQ(GetMyDocuments(), "/home/u/Documents");
    EXPECT_EQ(BrowseFolder(nullptr, "Pick"), "/data/logs");
    // An empty answer comes back as an empty text, and the title is still recorded.
    rec->browseAnswer.clear();
    EXPECT_EQ(BrowseFolder(nullptr, "Again"), "");
    EXPECT_EQ(rec->browseTitles, (QStringList{"Pick", "Again"}));
    rec->documents.clear();
    EXPECT_EQ(GetMyDocuments(), "");

    EXPECT_EQ(ExePath(), QCoreApplication::applicationFilePath());
    EXPECT_FALSE(ComputerName().isEmpty());
}
