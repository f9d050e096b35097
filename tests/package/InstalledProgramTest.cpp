// The Debian package unpacked into a folder of its own (ctest's package.build step): the
// program that its menu entry names runs from there, finds everything it loads in its
// program folder and needs nothing of the source or build tree.

#include "Harness.h"
#include "ProgramRun.h"
#include "VirtualDesktop.h"

#include "platform/store/RegistryStore.h"
#include "services/ListImport.h"
#include "services/SettingsStore.h"
#include "services/cRegistry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString kRoot = QStringLiteral(BRONTEL_PACKAGE_ROOT);
const QString kAppFolder = kRoot + QStringLiteral("/usr/" BRONTEL_INSTALL_APPDIR);
const QString kBinFolder = kRoot + QStringLiteral("/usr/" BRONTEL_INSTALL_BINDIR);
const QString kMenuEntry =
    kRoot + QStringLiteral("/usr/" BRONTEL_INSTALL_DATADIR "/applications/brontel.desktop");

// The value of a key of the menu entry's [Desktop Entry] group.
QString menuEntryKey(const QString &key)
{
    QFile f(kMenuEntry);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    bool inGroup = false;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith('['))
            inGroup = line == "[Desktop Entry]";
        else if (inGroup && line.startsWith(key + "="))
            return line.mid(key.size() + 1);
    }
    return QString();
}

class InstalledProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(kAppFolder).isDir())
            GTEST_SKIP() << "no unpacked package in " << kRoot.toStdString()
                         << " (ctest lays it out in its step package.build)";
    }
};

} // namespace

TEST_F(InstalledProgram, TheMenuEntryStartsItFromItsFolderAndItsTrayIconShows)
{
    VirtualDesktop desktop;
    REQUIRE_HARNESS(desktop.ok(), desktop.reason().toStdString());

    // The menu's command, looked up on a PATH that holds the package's binary folder.
    const QString command = menuEntryKey("Exec");
    ASSERT_EQ(command, "brontel");
    const QString launcher = QStandardPaths::findExecutable(command, {kBinFolder});
    ASSERT_EQ(launcher, kBinFolder + "/brontel");
    ASSERT_EQ(QFileInfo(launcher).canonicalFilePath(),
              QFileInfo(kAppFolder + "/brontel").canonicalFilePath());

    ProgramRun run;
    desktop.prepare(run);
    run.setProgram(launcher);
    run.setEnv("PATH", kBinFolder + ":" + qEnvironmentVariable("PATH"));
    run.setScenario("entry \"T-Online\" number 0191011\n");
    // The installed language library; the lists come from the installed list-resource
    // file (start-up ends at once without it).
    run.setSetting(QString(), "LanguageDLL", kAppFolder + "/BR_English.rcc");
    // A run value under the current user that names what this copy's AutoStart names: the
    // start-up moves it to the machine and mirrors it to the desktop's autostart entry.
    {
        cRegistry reg(RegRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                      "Brontel");
        reg.setValueType(RegType::Text);
        reg.setValue(launcher);
        ProcessInstance<RegistryStore>::reset();
    }
    run.setUserScript("1s tray help\n");

    ASSERT_TRUE(run.start()) << "the installed program did not finish its start-up";
    const qint64 pid = run.process().processId();
    ASSERT_TRUE(run.waitFor([&] { return !desktop.trayIconOf(pid).isEmpty(); }, 20000))
        << "no tray icon of the installed program";
    const QString helpPage = QUrl::fromLocalFile(kAppFolder + "/Brontel_en.html").toString();
    EXPECT_TRUE(run.waitFor([&] { return run.record().contains("help: " + helpPage); }, 20000))
        << "the help page of the program folder was not opened:\n"
        << run.record().join('\n').toStdString();
    run.signal(SIGTERM);
    ASSERT_TRUE(run.waitForExit(20000));
    EXPECT_EQ(run.exitCode(), 0);

    EXPECT_EQ(run.setting(QString(), "LanguageDLL"), kAppFolder + "/BR_English.rcc");
    EXPECT_TRUE(cRegistry(RegRoot::CurrentUser, SettingsKey(CityListKey)).KeyExists());
    QFile autostart(run.env().path("home/.config/autostart/brontel.desktop"));
    ASSERT_TRUE(autostart.open(QIODevice::ReadOnly)) << "no autostart entry was written";
    EXPECT_TRUE(autostart.readAll().contains("\nExec=\"" + launcher.toUtf8() + "\"\n"))
        << "the autostart entry does not start the installed program's link";
}

TEST_F(InstalledProgram, ThePrintModuleLoadsFromTheProgramFolder)
{
    QLibrary module(kAppFolder + "/brontel_print");
    EXPECT_NE(module.resolve("brontel_print_support"), nullptr)
        << module.errorString().toStdString();
}

TEST_F(InstalledProgram, NamesNoFolderOfTheSourceOrBuildTree)
{
#ifdef BRONTEL_SANITIZED
    GTEST_SKIP() << "a sanitizer build names its source files for its reports";
#endif
    const QList<QByteArray> trees = {QByteArray(BRONTEL_SOURCE_TREE),
                                     QByteArray(BRONTEL_BUILD_TREE)};
    QDirIterator it(kRoot, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QByteArray bytes = f.readAll();
        for (const QByteArray &tree : trees)
            EXPECT_FALSE(bytes.contains(tree))
                << f.fileName().toStdString() << " names " << tree.constData();
        ++files;
    }
    EXPECT_GT(files, 10);
}
