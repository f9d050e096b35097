// Pictures of the settings dialog on a real display (scripts/screenshots): every page, with
// two mail accounts, a time-server list, a limit and a start list filled.
#include "SettingsTestSupport.h"

#include "mail/FormKontoEigenschaften.h"
#include "services/ScramblePassword.h"
#include "settings/NewLauncherDialog.h"
#include "shell/StartList.h"
#include "ui/TabStrip.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// Runs its test once for each entry of kShotLanguages; the parameter supplies the locale, the
// resource library and the name under which each picture is saved.
class Screenshots : public OptionTest, public ::testing::WithParamInterface<ShotLanguage> {
protected:
    void SetUp() override
    {
        m_dir = qEnvironmentVariable("BRONTEL_SCREENSHOT_DIR");
        // The skip returns before the base SetUp, so no store or scenario is set up; GoogleTest
        // still calls TearDown afterwards.
        if (m_dir.isEmpty() || QGuiApplication::platformName() == "offscreen")
            GTEST_SKIP() << "only under scripts/screenshots";
        // The base SetUp loads the English library and the British locale, so the language of the
        // parameter has to follow it. LanguageIndex comes last because it is read from the library
        // just loaded.
        OptionTest::SetUp();
        QLocale::setDefault(GetParam().locale());
        AppResources().Load(appDir() + "/" + GetParam().library);
        LanguageIndex() = LanguageNumber(AppResources());
    }
    void shoot(QWidget *w, const QString &file)
    {
        // A failed ASSERT leaves only this helper: the failure is recorded, and the test goes on
        // to its next picture.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // An exposed window may still have paints outstanding; the wait runs the event loop before
        // the picture is taken.
        QTest::qWait(400);
        ASSERT_TRUE(saveWindowShot(w, QDir(m_dir).filePath(GetParam().file(file))));
    }
    QString m_dir;
};

} // namespace

TEST_P(Screenshots, SettingsDialogPages)
{
    // Each row holds host name, address, display name and type, in the order written below; the
    // sections count from 1, so row 0 goes to Listen\TimeServer\1.
    const char *servers[][4] = {{"ptbtime1.ptb.de", "192.53.103.108", "PTB Braunschweig", "0"},
                                {"time.nist.gov", "132.163.97.1", "NIST Boulder", "1"}};
    for (int i = 0; i < 2; ++i) {
        const QString section = QStringLiteral("Listen\\TimeServer\\%1").arg(i + 1);
        WriteSetting(section, "HostURL", servers[i][0]);
        WriteSetting(section, "HostIP", servers[i][1]);
        WriteSetting(section, "Name", servers[i][2]);
        WriteSetting(section, "Type", servers[i][3]);
    }
    // T-Online is also an entry of the phonebook in OptionTest::kScenario, so the limit belongs to
    // a known connection.
    WriteSetting("AlarmLimit\\T-Online", "AlarmActiv", "True");
    WriteSetting("AlarmLimit\\T-Online", "VolActiv", "True");
    WriteSetting("AlarmLimit\\T-Online", "vol", "524288000");
    WriteSetting("AlarmLimit\\T-Online", "Warnung", "1");
    // Accounts are numbered from the count plus one: Work gets "1", which the account dialog at
    // the end asks for, and Home gets "2".
    addShownAccount("Work", true, true);
    addShownAccount("Home", false, false);
    for (const char *name : {"Mail", "News reader"}) {
        QDir().mkpath(StartListFolder(1));
        QFile f(StartListFolder(1) + "/" + name + ".desktop");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[Desktop Entry]\nType=Application\nName=") + name +
                "\nExec=true\nIcon=mail-client\n");
    }
    FormOption *w = open("0");
    ASSERT_NE(w, nullptr);
    for (int page = 0; page < FormOption::kPages; ++page) {
        RegisterSelect(w, page);
        if (page == 1)
            w->mailPage().List1->setCurrentRow(0);
        shoot(w, QStringLiteral("settings-page-%1.png").arg(page));
    }
    // The start lists in their details view, and the new launcher of the middle list as its
    // context menu's add item opens it.
    RegisterSelect(w, 6);
    w->startListPage().chkDetails->setChecked(true);
    shoot(w, QStringLiteral("settings-page-6-details.png"));
    w->startListPage().chkDetails->setChecked(false);
    bool launcherSeen = false;
    // The timer is set before StartListEntry_Add because that call runs the launcher dialog and
    // returns after it closes. The reject ends it without adding an entry.
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<NewLauncherDialog *>(top); d && d->isVisible()) {
                shoot(d, QStringLiteral("new-launcher.png"));
                launcherSeen = true;
                d->reject();
            }
    });
    w->StartListEntry_Add(1);
    EXPECT_TRUE(launcherSeen);
    // The account dialog over the mail page, on the first account.
    RegisterSelect(w, 1);
    QLabel mailIndex(QStringLiteral("1"));
    FormKontoEigenschaften *account = FormKontoEigenschaften::Show(&mailIndex, w);
    ASSERT_NE(account, nullptr);
    shoot(account, QStringLiteral("account-dialog.png"));
    account->close();
}

// With the empty prefix the suite keeps its plain name, and shotLanguageName supplies the part
// after the slash.
INSTANTIATE_TEST_SUITE_P(, Screenshots, ::testing::ValuesIn(kShotLanguages), shotLanguageName);
