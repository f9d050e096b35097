#include "shell/StartList.h"

#include "TestEnv.h"
#include "services/ShellHelpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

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
    writeFile(dir + "/.hidden.desktop");
    writeFile(dir + "/sub/d.desktop");
    QDir().mkpath(dir + "/folder.desktop");
    EXPECT_EQ(StartListEntries(1),
              (QStringList{dir + "/A.desktop", dir + "/b.desktop", dir + "/c.DESKTOP"}));
}

TEST(StartList, MissingOrEmptyFolderHasNoEntries)
{
    TestEnv env;
    EXPECT_TRUE(StartListEntries(0).isEmpty());
    QDir().mkpath(StartListFolder(2));
    EXPECT_TRUE(StartListEntries(2).isEmpty());
}

TEST(StartList, EntriesStartTheirProgramsWithoutAShell)
{
    TestEnv env;
    const QString dir = StartListFolder(1);
    const QString out = env.path("out");
    QDir().mkpath(out);
    auto entry = [&](const QString &name, const QString &exec) {
        writeFile(
            dir + "/" + name,
            ("[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n").toUtf8());
    };
    entry("a.desktop", "/usr/bin/touch " + out + "/ran-a");
    // A shell would run a second command here; started without one, it is a file name.
    entry("b.desktop", "/usr/bin/touch \"" + out + "/ran b;touch injected\"");
    writeFile(dir + "/notes.txt", "Exec=/usr/bin/touch " + (out + "/notes").toUtf8() + "\n");

    for (const QString &path : StartListEntries(1))
        EXPECT_EQ(StartProgramm(path, "open"), 0) << path.toStdString();

    QElapsedTimer waited;
    waited.start();
    const QString a = out + "/ran-a", b = out + "/ran b;touch injected";
    while (!(QFile::exists(a) && QFile::exists(b)) && waited.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(b));
    EXPECT_FALSE(QFile::exists(out + "/ran"));
    EXPECT_FALSE(QFile::exists(dir + "/injected"));
    EXPECT_FALSE(QFile::exists(out + "/notes"));
}
