/*
 * Checks how AutoStart keeps three places in step: the Run value in the machine tree, the one in
 * the current user's tree and the XDG desktop entry. The fixture gives each test its own TestEnv
 * and a fixed application name; setRun plants registry values, and run and entry read back what a
 * call left behind. AutoStart called without an argument asks for the state, yet it may also move
 * an entry, so the tests look at the stores after a query too. The last test needs no fixture and
 * builds small install trees to see which path AutoStartProgram picks.
 */
#include "services/AutoStart.h"

#include "platform/desktop/XdgAutostart.h"
#include "platform/store/RegistryStore.h"
#include "services/ProgramError.h"
#include "services/cRegistry.h"

#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kRun = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");

class AutoStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application name is global to the process, so the old one is kept here and put back
        // in TearDown for the tests that follow.
        m_name = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName("Brontel");
    }
    void TearDown() override { QCoreApplication::setApplicationName(m_name); }

    static QString exe() { return QCoreApplication::applicationFilePath(); }
    // A missing value reads as "(none)", which lets a test tell an absent entry from one holding
    // an empty path.
    static QVariant run(int32_t root)
    {
        cRegistry reg(root, kRun, "Brontel");
        reg.setDefault(QString("(none)"));
        return reg.Value();
    }
    // The value name differs from the one in run() only in letter case, so the tests that plant a
    // value here and read it there also need names to match regardless of case.
    static void setRun(int32_t root, const QString &path)
    {
        cRegistry reg(root, kRun, "brontel");
        reg.setValueType(RegType::Text);
        reg.setValue(path);
    }
    QString entryFile() const { return m_env.root() + "/home/.config/autostart/brontel.desktop"; }
    // An entry that cannot be opened gives an empty array, so the text checks on it fail instead
    // of stopping the test.
    QByteArray entry() const
    {
        QFile f(entryFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TestEnv m_env;
    QString m_name;
};

} // namespace

TEST_F(AutoStartTest, OnAndOffWithTheDesktopEntryMirrored)
{
    EXPECT_EQ(autostartEntryFile("Brontel"), entryFile());
    EXPECT_FALSE(AutoStart());
    // With an argument the call returns the state reached, not whether it succeeded: true here,
    // and false for the switch-off below, even when it is off already.
    EXPECT_TRUE(AutoStart(true));
    EXPECT_EQ(run(RegRoot::LocalMachine), exe());
    const QByteArray text = entry();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.constData();
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nExec=\"" + exe().toUtf8() + "\"\n"));
    EXPECT_TRUE(AutoStart());
    EXPECT_FALSE(AutoStart(false));
    EXPECT_EQ(run(RegRoot::LocalMachine), QString("(none)"));
    EXPECT_FALSE(QFile::exists(entryFile()));
    EXPECT_FALSE(AutoStart());
    EXPECT_FALSE(AutoStart(false));
}

TEST_F(AutoStartTest, MovesTheCurrentUserEntryToTheMachine)
{
    // The blanks around the path must not make it look like another program, and the value moved
    // to the machine tree is expected without them.
    setRun(RegRoot::CurrentUser, "  " + exe() + " ");
    EXPECT_TRUE(AutoStart());
    EXPECT_EQ(run(RegRoot::CurrentUser), QString("(none)"));
    EXPECT_EQ(run(RegRoot::LocalMachine), exe());
    EXPECT_TRUE(QFile::exists(entryFile()));
}

TEST_F(AutoStartTest, LeavesAnotherCopysEntriesAloneUntilToldOtherwise)
{
    // A path other than exe() belongs to another copy. A query reports off and leaves it alone,
    // while an explicit on or off replaces or removes the machine value. The current user's value
    // survives both.
    setRun(RegRoot::CurrentUser, "/opt/other/brontel");
    setRun(RegRoot::LocalMachine, "/opt/other/brontel");
    EXPECT_FALSE(AutoStart());
    EXPECT_EQ(run(RegRoot::CurrentUser), QString("/opt/other/brontel"));
    EXPECT_TRUE(AutoStart(true));
    EXPECT_EQ(run(RegRoot::LocalMachine), exe());
    setRun(RegRoot::LocalMachine, "/opt/other/brontel");
    EXPECT_FALSE(AutoStart(false));
    EXPECT_EQ(run(RegRoot::LocalMachine), QString("(none)"));
    EXPECT_EQ(run(RegRoot::CurrentUser), QString("/opt/other/brontel"));
}

TEST_F(AutoStartTest, AnEntrySwitchedOffByTheDesktopCountsAsOff)
{
    ASSERT_TRUE(AutoStart(true));
    QFile f(entryFile());
    ASSERT_TRUE(f.open(QIODevice::Append));
    // The registry value is still in place, so the off answer below can only come from this line.
    // Switching on again has to undo it.
    f.write("Hidden=true\n");
    f.close();
    EXPECT_FALSE(AutoStart());
    EXPECT_TRUE(AutoStart(true));
    EXPECT_TRUE(AutoStart());
}

TEST_F(AutoStartTest, ChangesNothingWhenTheDesktopEntryCannotBeWritten)
{
    QDir().mkpath(m_env.root() + "/home/.config");
    // A plain file where the autostart folder belongs keeps the entry from being created, and the
    // machine value must then be missing as well.
    QFile blocker(m_env.root() + "/home/.config/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(AutoStart(true));
    EXPECT_EQ(run(RegRoot::LocalMachine), QString("(none)"));
    EXPECT_FALSE(AutoStart());
}

// A machine tree that refuses new keys stands for a user without rights there: the move
// must keep the entry where it was.
TEST_F(AutoStartTest, KeepsTheCurrentUserEntryWhenTheMachineRefusesIt)
{
    setRun(RegRoot::CurrentUser, exe());
    RegistryStore::instance(); // the file exists with its tables
    // The trigger rejects only new rows in keys whose parent is 2, so the current user's value
    // planted before stays readable.
    ASSERT_TRUE(runSql(m_env.registryFile(),
                       "CREATE TRIGGER refuse BEFORE INSERT ON keys WHEN NEW.parent = 2 "
                       "BEGIN SELECT RAISE(ABORT, 'access denied'); END;"));
    try {
        AutoStart();
        FAIL() << "no error";
    } catch (const ProgramError &e) {
        EXPECT_EQ(e.number(), 26001u);
    }
    EXPECT_EQ(run(RegRoot::CurrentUser), exe());
    EXPECT_EQ(run(RegRoot::LocalMachine), QString("(none)"));
    EXPECT_FALSE(QFile::exists(entryFile()));
}

// An installed copy: <prefix>/lib/brontel/brontel and the link <prefix>/bin/brontel.
TEST(AutoStartProgram, NamesTheInstalledLinkOnlyWhenItLeadsToTheProgram)
{
    struct Case {
        const char *name;
        const char *linkTarget; // nullptr: no link; "copy": a plain file in its place
        bool namesLink;
    };
    const Case cases[] = {
        {"relative link", "../lib/brontel/brontel", true},
        {"absolute link", "@/lib/brontel/brontel", true},
        {"no link", nullptr, false},
        {"link to another program", "../lib/other/brontel", false},
        {"dangling link", "../lib/gone/brontel", false},
        {"a copy of the program", "copy", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        // The files are empty, since what counts is where the link leads and not what the program
        // contains.
        const QString exe = root.path() + "/lib/brontel/brontel";
        const QString link = root.path() + "/bin/brontel";
        QDir().mkpath(root.path() + "/lib/brontel");
        QDir().mkpath(root.path() + "/lib/other");
        QDir().mkpath(root.path() + "/bin");
        for (const QString &file : {exe, root.path() + "/lib/other/brontel"}) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        const QString target = QString::fromUtf8(c.linkTarget ? c.linkTarget : "");
        if (target == "copy")
            ASSERT_TRUE(QFile::copy(exe, link));
        else if (!target.isEmpty())
            ASSERT_TRUE(QFile::link(QString(target).replace("@", root.path()), link));
        // The second argument is relative to the program's folder: from lib/brontel,
        // "../../bin/brontel" leads to bin/brontel under the prefix. The link is expected back
        // without any ".." in it, and an empty argument gives the program itself.
        EXPECT_EQ(AutoStartProgram(exe, "../../bin/brontel"), c.namesLink ? link : exe);
        EXPECT_EQ(AutoStartProgram(exe, ""), exe);
    }
}
