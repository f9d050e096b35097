/*
 * Drives the About box through its own labels and buttons and checks what it shows, starts, opens
 * and stores. The fixture replaces the process-wide account, launcher and shell and makes itself
 * the message box sink, so a click leaves an entry in a list that the test then reads. Tests get
 * their box from open(), which also keeps it in m_about. A closed box goes away by deferred
 * deletion, so flushDeletes() has to run before m_about can be expected to be null.
 */
#include "UiTestSupport.h"

#include "platform/desktop/Shell.h"
#include "platform/store/RegistryValue.h"
#include "platform/system/ProcessLauncher.h"
#include "platform/system/UserAccount.h"
#include "services/ProgramVersion.h"
#include "services/Resources.h"
#include "services/SettingsStore.h"
#include "services/cRegistry.h"
#include "ui/AbSplash.h"
#include "ui/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Reports a fixed full name, so that the user lines do not depend on who runs the tests.
class Account : public UserAccount {
public:
    explicit Account(QString name) : m_name(std::move(name)) {}
    QString fullName() const override { return m_name; }

private:
    QString m_name;
};

// One message box request as answer() got it. aboutVisible has to be taken at that moment, because
// the About box may be shown again by the time the test looks.
struct Box {
    QString text;
    int32_t style;
    QString title;
    int32_t timeout;
    bool aboutVisible;
};

class AbSplashTest : public UiTest, public MsgBoxSink {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        AppResources().Load(appDir() + "/BR_English.rcc");
        ProcessInstance<UserAccount>::set(std::make_unique<Account>(QString()));
        // The plain pointer is taken before ownership moves to ProcessInstance; it stays valid
        // until TearDown resets the instance. The shell below is handled the same way.
        auto launcher = std::make_unique<RecordingProcessLauncher>();
        m_launcher = launcher.get();
        ProcessInstance<ProcessLauncher>::set(std::move(launcher));
        auto shell = std::make_unique<RecordingShell>();
        m_shell = shell.get();
        ProcessInstance<Shell>::set(std::move(shell));
        setMsgBoxSink(this);
    }
    void TearDown() override
    {
        // The sink is detached first, since it points to this fixture, which is destroyed after
        // the test.
        setMsgBoxSink(nullptr);
        ProcessInstance<Shell>::reset();
        ProcessInstance<ProcessLauncher>::reset();
        ProcessInstance<UserAccount>::reset();
        AppResources().Unload();
        UiTest::TearDown();
    }
    // Answers every box with 1 at once, so a click that raises a message returns without anybody
    // pressing a button.
    int16_t answer(const QString &text, int32_t style, const QString &title,
                   int32_t timeout) override
    {
        boxes.append({text, style, title, timeout, m_about && m_about->isVisible()});
        return 1;
    }
    AbSplash *open(QString user = {}, QString info = {})
    {
        m_about = AbSplash::About(nullptr, user, info);
        return m_about;
    }
    // Writes under any root and full key, which the Windows keys read by the box need;
    // WriteSetting reaches only the program's own settings.
    static void set(int32_t root, const QString &key, const QString &name, const QString &value)
    {
        cRegistry reg(root, key, name);
        reg.setValueType(1);
        reg.setValue(value);
    }

    RecordingProcessLauncher *m_launcher = nullptr;
    RecordingShell *m_shell = nullptr;
    // Becomes null by itself when the box is deleted, which is how the tests detect closing.
    QPointer<AbSplash> m_about;
    QList<Box> boxes;
};

const QString kWindows = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
const QString kSetup = "Software\\Microsoft\\MS Setup (ACME)\\User Info";

TEST_F(AbSplashTest, TextsOfTheProgram)
{
    AbSplash *a = open();
    const ProgramVersion v = runningVersion();
    EXPECT_EQ(
        a->lblVersion->text(),
        QStringLiteral("v%1.%2.%3 (Win9x/NT4/2000)").arg(v.Major).arg(v.Minor).arg(v.Revision));
    EXPECT_EQ(a->windowTitle(), QCoreApplication::applicationName());
    EXPECT_EQ(a->lblTitle->text(), QCoreApplication::applicationName());
    EXPECT_EQ(a->lblMisc->text(), AppResources().LoadResString(2));
    EXPECT_EQ(a->lblWarning->text(), AppResources().LoadResString(4));
    EXPECT_TRUE(a->lblCompanyName->text().startsWith(' '));
    // Only the end is compared: for a program at /a/b/tests the label must end in "tests ",
    // wherever the folder lies.
    EXPECT_TRUE(a->lblPathEXE->text().endsWith(
        QCoreApplication::applicationFilePath().section('/', -1) + " "));
    EXPECT_EQ(a->imgIcon->pixmap().size(), QSize(32, 32)) << "LOGOSMALL";
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(a->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(a->windowFlags() & Qt::FramelessWindowHint) << "a frame of the system";
}

// The sources are added from weakest to strongest and earlier ones stay in place, so each step
// proves precedence: fallback text, account name, setup user, registered owner, then the arguments
// of open(). Reordering the steps would lose that proof. Each box is deleted before the next
// source is set, so the next one is built from the new values.
TEST_F(AbSplashTest, UserLines)
{
    {
        AbSplash *a = open();
        EXPECT_EQ(a->lblUserName->text(), "USER INFORMATION NOT AVAILABLE");
        EXPECT_EQ(a->lblUserInfo->text(), "");
        delete a;
    }
    {
        ProcessInstance<UserAccount>::set(std::make_unique<Account>("Jane Doe"));
        AbSplash *a = open();
        EXPECT_EQ(a->lblUserName->text(), "Jane Doe") << "the account's full name";
        delete a;
    }
    set(RegRoot::CurrentUser, kSetup, "DefName", "Setup User");
    set(RegRoot::CurrentUser, kSetup, "DefCompany", "Setup Company");
    {
        AbSplash *a = open();
        EXPECT_EQ(a->lblUserName->text(), "Setup User");
        EXPECT_EQ(a->lblUserInfo->text(), "Setup Company");
        delete a;
    }
    set(RegRoot::LocalMachine, kWindows, "RegisteredOwner", "Owner");
    set(RegRoot::LocalMachine, kWindows, "RegisteredOrganization", "Org");
    {
        AbSplash *a = open();
        EXPECT_EQ(a->lblUserName->text(), "Owner");
        EXPECT_EQ(a->lblUserInfo->text(), "Org");
        delete a;
    }
    AbSplash *a = open("Given", "Lines");
    EXPECT_EQ(a->lblUserName->text(), "Given");
    EXPECT_EQ(a->lblUserInfo->text(), "Lines");
}

TEST_F(AbSplashTest, SystemInformationProgram)
{
    // Nothing registered: the message, and the box stays.
    open();
    m_about->cmdSysInfo->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, AppResources().LoadResString(726));
    EXPECT_EQ(boxes[0].style, 0);
    EXPECT_EQ(boxes[0].timeout, 0);
    EXPECT_TRUE(m_about);

    // A PATH that cannot be started: the message, not the second key.
    const QString folder = m_env.path("msinfo");
    QDir().mkpath(folder);
    // An empty file is enough, as the launcher only records. It exists already here so that the
    // folder would be a usable second choice while PATH fails.
    QFile exe(folder + "/MSINFO32.EXE");
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    set(RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO", folder);
    set(RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", "/no/such");
    m_launcher->failStarts = true;
    m_about->cmdSysInfo->click();
    EXPECT_EQ(boxes.size(), 2);
    // A failed start is recorded too, so a size of 1 shows that the program in the folder was not
    // tried after PATH.
    ASSERT_EQ(m_launcher->starts.size(), 1);
    EXPECT_EQ(m_launcher->starts[0].program, "/no/such");

    // PATH started: the box closes.
    m_launcher->failStarts = false;
    m_about->cmdSysInfo->click();
    flushDeletes();
    EXPECT_TRUE(m_about.isNull());
    EXPECT_EQ(boxes.size(), 2);

    // Without PATH, the program in the registered folder.
    cRegistry(RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH")
        .DeleteValue();
    open();
    m_about->cmdSysInfo->click();
    // The list runs through the whole test: the failed PATH, the successful PATH, and now the
    // program from the folder make 3.
    ASSERT_EQ(m_launcher->starts.size(), 3);
    EXPECT_EQ(m_launcher->starts.last().program, folder + "/MSINFO32.EXE");
}

TEST_F(AbSplashTest, LinksAndCredits)
{
    open();
    QTest::mouseClick(m_about->lblCompanyName, Qt::LeftButton);
    QTest::mouseClick(m_about->lblCopyright1[0], Qt::LeftButton);
    // Both labels open something through the shell; only the first target is compared.
    ASSERT_EQ(m_shell->opens.size(), 2);
    EXPECT_EQ(m_shell->opens[0].target, AppResources().LoadResString(31));

    QTest::mouseClick(m_about->lblCopyright1[1], Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, AppResources().LoadResString(65535));
    EXPECT_EQ(boxes[0].style, 64);
    EXPECT_EQ(boxes[0].timeout, 5);
    // Seen from inside answer(), while the message was up; the next line checks that the box has
    // come back afterwards.
    EXPECT_FALSE(boxes[0].aboutVisible) << "hidden while the credits show";
    EXPECT_TRUE(m_about->isVisible());
}

TEST_F(AbSplashTest, OnlyACloseButtonInItsFrameEscClosesAndEnterPressesOk)
{
    AbSplash *a = open();
    const Qt::WindowFlags f = a->windowFlags();
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);

    // Focus passes over another button and ends on a label, so Enter must fall to OK and not to
    // the button focused before.
    a->cmdSysInfo->setFocus();
    a->lblMisc->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    flushDeletes();
    EXPECT_TRUE(m_about.isNull()) << "Enter presses OK";
    // With nothing registered, pressing the system information button would have raised a message,
    // so an empty list shows that it was not pressed.
    EXPECT_TRUE(boxes.isEmpty());

    open();
    QTest::keyClick(m_about, Qt::Key_Escape);
    flushDeletes();
    EXPECT_TRUE(m_about.isNull()) << "Esc closes the box";
}

TEST_F(AbSplashTest, ClosingSavesThePositionAndZoomsIntoTheTray)
{
    open();
    m_about->cmdOK->click();
    flushDeletes();
    EXPECT_TRUE(m_about.isNull());
    EXPECT_EQ(ReadSetting("Position\\AbSplash", "Status"), "0");
    // Looks for this one step among those recorded, so other steps of the closing do not disturb
    // the test.
    EXPECT_TRUE(m_anim->steps().contains("sound 1004"));
}

} // namespace
