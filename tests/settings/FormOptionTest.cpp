/*
 * Tests the options dialog from its controls through the save into the settings store and back. A
 * test usually prepares the store, the running settings or the mail accounts first, then opens the
 * dialog, which fills its pages from them, and works the controls directly. Edits go into the
 * dialog's working copies, PendingSettings and DialogAlarmLimits, and reach the running settings
 * and the store with a save. The mail accounts and the tip setting are exceptions that change at
 * once. Message boxes are recorded in boxes, which also supplies the answers.
 */
#include "SettingsTestSupport.h"

#include "services/AutoStart.h"
#include "services/LedScheme.h"
#include "services/ScramblePassword.h"
#include "settings/UpDown.h"
#include "shell/ReadSettings.h"
#include "status/FormAnzeige1.h"
#include "status/ShellWindows.h"
#include "ui/TabStrip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

namespace {

// Stores two servers, Beta as number 1 and Alpha as number 2, so a server's number differs from
// its alphabetical place. The value of the key itself holds the number of the selected one.
void listServers()
{
    const char *names[] = {"Beta", "Alpha"};
    for (int i = 1; i <= 2; ++i) {
        const QString section = QStringLiteral("Listen\\TimeServer\\%1").arg(i);
        WriteSetting(section, "HostURL", QStringLiteral("time%1.example").arg(i));
        WriteSetting(section, "HostIP", QStringLiteral("127.0.0.%1").arg(i));
        WriteSetting(section, "Name", names[i - 1]);
        WriteSetting(section, "Type", i == 1 ? "0" : "1");
    }
    WriteSetting("Listen\\TimeServer", "", "1");
}

// Adds an account to the running list without storing it. Keys are numbered from 1, so the first
// account gets "1".
clsKonto &addAccount(const QString &name, bool on = true, bool verified = true)
{
    ColKonto &accounts = MailAccounts();
    clsKonto &a = accounts.Add(QString::number(accounts.Count() + 1));
    a.Bezeichnung = name;
    a.PopEin = on;
    a.PopVerify = verified;
    // Has to be set before the password, which is scrambled with the user name as its key.
    a.UserName = name.toLower();
    a.UserPass = scrambleToStoredForm("pw-" + name, a.UserName);
    a.PopServer = "127.0.0.1";
    a.PopPort = 110;
    return a;
}

// Every control of every page in a state other than its default.
void changeEverything(FormOption *w)
{
    w->generalPage().CheckAuto->setChecked(true);
    w->generalPage().CheckProto->setChecked(false);
    w->generalPage().CheckSound->setChecked(false);
    w->generalPage().CheckSlowCpu->setChecked(true);
    w->generalPage().Check_Status[1]->setChecked(false);
    w->generalPage().Check_anim->setChecked(true);
    w->generalPage().Check_CPU->setChecked(false);
    w->generalPage().Check_Status[0]->setChecked(false);
    w->mailPage().UpDown1->setValue(17);
    w->mailPage().CheckEMail->setChecked(false);
    w->mailPage().ProvCombo->setCurrentIndex(0);
    w->clockPage().CheckATime->setChecked(false);
    w->clockPage().Option2[0]->setChecked(true);
    w->clockPage().Option4[1]->setChecked(true);
    // Picked by its text, since the row in the box need not be the server's number; -1 would
    // result if listServers had not run before the dialog opened.
    w->clockPage().ComboTimeServer->setCurrentIndex(
        w->clockPage().ComboTimeServer->findText("Beta"));
    w->idlePage().UpDown1[0]->setValue(12);
    w->idlePage().OptionWarnung[2]->setChecked(true);
    w->idlePage().CheckReset->setChecked(false);
    w->idlePage().UpDown1[1]->setValue(20);
    w->idlePage().Check_Shutdown[2]->setChecked(true);
    w->displayPage().Combo_Schema->setCurrentIndex(2);
    w->displayPage().Combo_LED->setCurrentIndex(4);
    w->displayPage().Combo_Speed->setCurrentIndex(w->displayPage().Combo_Speed->findData(64000));
    w->displayPage().Option1[1]->setChecked(true);
    w->limitsPage().ComboProv->setCurrentIndex(0);
    w->limitsPage().OptionAlarmVol[1]->setChecked(true);
    w->limitsPage().ComboME->setCurrentIndex(2);
    // With the unit at index 2, MByte, this stands for 1500 * 1024 * 1024 = 1572864000 bytes, the
    // value the store is checked for.
    w->limitsPage().TextVol->setText("1500");
    w->limitsPage().OptionAlarmTime[1]->setChecked(true);
    // Hours, minutes and seconds: 1 * 3600 + 2 * 60 + 3 = 3723, stored as one number of seconds.
    w->limitsPage().TimeEdit[0]->setText("001");
    w->limitsPage().TimeEdit[1]->setText("02");
    w->limitsPage().TimeEdit[2]->setText("03");
    w->limitsPage().OptionAlarmArt[1]->setChecked(true);
}

} // namespace

TEST_F(OptionTest, OpensOnTheMarkersPageAndAgainKeepsPageAndChanges)
{
    // The marker text names the page to start on, here page 7.
    FormOption *w = open("7");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(RegisterSelected(w), 7);
    EXPECT_EQ(w->infoPage().Text2->toPlainText(), text(3));
    EXPECT_EQ(w->windowTitle(), "Options");
    // Moves to another page and changes a value, so the second open would betray a reload or a
    // jump back to page 7.
    RegisterSelect(w, 3);
    w->idlePage().UpDown1[0]->setValue(9);
    open("7");
    EXPECT_EQ(FormOption::current(), w);
    EXPECT_EQ(RegisterSelected(w), 3);
    EXPECT_EQ(w->idlePage().UpDown1[0]->value(), 9);
    closeDialog();
    // After a real close the marker counts again, and page 3 comes from it and not from the
    // earlier dialog.
    w = open("3");
    EXPECT_EQ(RegisterSelected(w), 3);
    EXPECT_TRUE(w->Register[3]->isVisible());
    EXPECT_FALSE(w->Register[7]->isVisible());
}

TEST_F(OptionTest, TheConnectionListsHoldThePhonebookAndTheLimitsShowTheFirstEntry)
{
    FormOption *w = open();
    for (QComboBox *c : {w->mailPage().ProvCombo, w->limitsPage().ComboProv}) {
        ASSERT_EQ(c->count(), 2);
        EXPECT_EQ(c->itemText(0), "T-Online");
        EXPECT_EQ(c->itemText(1), "Arcor");
    }
    EXPECT_EQ(w->limitsPage().ComboProv->currentIndex(), 0);
    // The working records stand in the order of the phonebook, so a row of ComboProv is also the
    // index into DialogAlarmLimits.
    ASSERT_EQ(w->DialogAlarmLimits.size(), 2);
    EXPECT_EQ(w->DialogAlarmLimits[1].Name, "Arcor");
    // A new record: 1 Byte, 000:00:01, no limits, no alarm, the third warning kind.
    EXPECT_EQ(w->limitsPage().TextVol->text(), "1");
    EXPECT_EQ(w->limitsPage().ComboME->currentText(), "Byte");
    EXPECT_EQ(w->limitsPage().TimeEdit[0]->text() + ":" + w->limitsPage().TimeEdit[1]->text() +
                  ":" + w->limitsPage().TimeEdit[2]->text(),
              "000:00:01");
    EXPECT_TRUE(w->limitsPage().OptionAlarmVol[0]->isChecked());
    EXPECT_TRUE(w->limitsPage().OptionAlarmTime[0]->isChecked());
    EXPECT_FALSE(w->limitsPage().CheckAlarmProv->isChecked());
    EXPECT_TRUE(w->limitsPage().OptionAlarmArt[2]->isChecked());
    // The kind stays marked while it is greyed: the alarm is off, and the choice becomes usable
    // when it is ticked.
    EXPECT_FALSE(w->limitsPage().OptionAlarmArt[2]->isEnabled());
    EXPECT_EQ(w->limitsPage().ComboME->count(), 4);
}

TEST_F(OptionTest, WithoutEntriesTheListsStayEmptyAndTheLimitsPageIsOff)
{
    // A phonebook without entries; must be set before the dialog opens and fills its lists.
    useScenario("");
    FormOption *w = open();
    EXPECT_EQ(w->mailPage().ProvCombo->count(), 0);
    EXPECT_EQ(w->limitsPage().ComboProv->count(), 0);
    EXPECT_TRUE(w->DialogAlarmLimits.isEmpty());
    EXPECT_FALSE(w->limitsPage().FrameAlarm[0]->isEnabled());
    // Saving has to succeed with no provider chosen, and must not leave an AlarmLimit section for
    // an entry that does not exist.
    EXPECT_TRUE(w->Einstellungen_sichern());
    QStringList names;
    int32_t count = 0;
    cRegistry(RegRoot::CurrentUser, SettingsKey("AlarmLimit")).EnumerateSections(names, count);
    EXPECT_EQ(count, 0);
}

// Every saved row: the control's state, its stored value and type, and the same state after
// the next start has read the store.
TEST_F(OptionTest, EverySettingGoesFromItsControlIntoTheStoreAndBack)
{
    // Servers and account have to be there before the dialog opens, because the pages are filled
    // at that point.
    listServers();
    addAccount("Work", false, true);
    FormOption *w = open();
    changeEverything(w);
    ASSERT_TRUE(w->Einstellungen_sichern());

    const QString limit = "AlarmLimit\\T-Online";
    const QString account = "eMail Check\\Work";
    // One expected value in the store. In these rows type 4 holds whole numbers, with -1 for true,
    // and type 1 holds text, with True and False written out. Some values are derived: OFFLINE is
    // the reverse of CheckEMail, so the unticked box gives -1; StatusCOLOR is the row of
    // Combo_Schema plus one, so row 2 gives 3; DisConnectRun 2 comes from Check_Shutdown[2].
    const struct Row {
        QString section;
        const char *name;
        int32_t type;
        QString value;
    } rows[] = {
        {limit, "AlarmActiv", 1, "True"},
        {limit, "VolActiv", 1, "True"},
        {limit, "vol", 1, "1572864000"},
        {limit, "ZeitActiv", 1, "True"},
        {limit, "Zeit", 1, "3723"},
        {limit, "Warnung", 1, "1"},
        {"eMail Check", "OFFLINE", 4, "-1"},
        {"eMail Check", "Zeit", 4, "17"},
        {"eMail Check", "PROVIDER", 1, "T-Online"},
        {account, "ON", 4, "0"},
        {account, "OK", 4, "-1"},
        {account, "USER", 1, "work"},
        {account, "PASS", 1, scrambleToStoredForm("pw-Work", "work")},
        {account, "Server", 1, "127.0.0.1"},
        {account, "Port", 4, "110"},
        {"Compatibility", "LeerLaufMSG.ON", 1, "True"},
        {"Compatibility", "LeerLaufMSG.ZEIT1", 1, "12"},
        {"Compatibility", "LeerLaufMSG.TON", 1, "2"},
        {"Compatibility", "LeerlaufOFF.ON", 1, "True"},
        {"Compatibility", "LeerlaufOFF.ZEIT", 1, "20"},
        {"Compatibility", "LeerlaufOFF.TON", 1, "0"},
        {"Compatibility", "LeerlaufRESET", 1, "False"},
        {"Global", "DisConnectRun", 4, "2"},
        {"Global", "ATime", 1, "False"},
        {"Global", "ATimeOption", 1, "0"},
        {"Global", "ATimeOption2", 1, "1"},
        {"Global", "ATimerServer", 1, "1"},
        {"Global", "SoundOn", 1, "False"},
        {"Global", "Bericht", 1, "False"},
        {"Global", "StatusON", 1, "False"},
        {"Global", "StatusTOP", 1, "False"},
        {"Global", "mod1000", 1, "True"},
        {"Global", "StatusANIM", 1, "True"},
        {"Global", "ModemSpeed", 1, "64000"},
        {"Global", "SlowCPU", 1, "True"},
        {"Global", "StatusCOLOR", 1, "3"},
        {"Global", "LEDColor", 1, "4"},
        {"Global", "AnzCPU", 1, "False"},
    };
    for (const Row &r : rows) {
        // Type and value are compared apart: a number stored as text would look the same by its
        // value alone.
        const auto [type, value] = stored(r.section, r.name);
        EXPECT_EQ(type, r.type) << r.section.toStdString() << "\\" << r.name;
        EXPECT_EQ(value, r.value) << r.section.toStdString() << "\\" << r.name;
    }
    // Starting with the system is not among the rows and is asked for through its own function.
    EXPECT_TRUE(AutoStart());
    // The list's own selection stays the time tools window's.
    EXPECT_EQ(stored("Listen\\TimeServer", "").second, "1");
    closeDialog();

    // The next start reads the store; the dialog shows the same states.
    ProcessInstance<AppState>::reset();
    // The dialog fills its pages from the running settings and the running accounts, so both must
    // be read again before it opens. Otherwise the check would not show that the store held the
    // values.
    ReadRunningSettings(RunningSettings(), nullptr, [] { return true; });
    MailAccounts() = ReadMailAccounts();
    w = open();
    EXPECT_EQ(w->generalPage().CheckAuto->checkState(), Qt::Checked);
    EXPECT_FALSE(w->generalPage().CheckProto->isChecked());
    EXPECT_FALSE(w->generalPage().CheckSound->isChecked());
    EXPECT_TRUE(w->generalPage().CheckSlowCpu->isChecked());
    EXPECT_FALSE(w->generalPage().Check_Status[0]->isChecked());
    EXPECT_FALSE(w->generalPage().Check_Status[1]->isChecked());
    EXPECT_TRUE(w->generalPage().Check_anim->isChecked());
    EXPECT_FALSE(w->generalPage().Check_CPU->isChecked());
    EXPECT_EQ(w->mailPage().UpDown1->value(), 17);
    EXPECT_FALSE(w->mailPage().CheckEMail->isChecked());
    EXPECT_EQ(w->mailPage().ProvCombo->currentText(), "T-Online");
    EXPECT_FALSE(w->clockPage().CheckATime->isChecked());
    EXPECT_TRUE(w->clockPage().Option2[0]->isChecked());
    EXPECT_TRUE(w->clockPage().Option4[1]->isChecked());
    EXPECT_EQ(w->idlePage().UpDown1[0]->value(), 12);
    // changeEverything never touches this box; it is on by default and has to survive the round
    // trip as well.
    EXPECT_TRUE(w->idlePage().Check_Leerlauf[0]->isChecked());
    EXPECT_TRUE(w->idlePage().OptionWarnung[2]->isChecked());
    EXPECT_FALSE(w->idlePage().CheckReset->isChecked());
    EXPECT_TRUE(w->idlePage().Check_Leerlauf[1]->isChecked());
    EXPECT_EQ(w->idlePage().UpDown1[1]->value(), 20);
    EXPECT_TRUE(w->idlePage().Check_Shutdown[2]->isChecked());
    EXPECT_EQ(w->displayPage().Combo_Schema->currentIndex(), 2);
    EXPECT_EQ(w->displayPage().Combo_LED->currentData().toInt(), 4);
    // Compared by the item's data and not by its row, since the speed itself is what gets stored.
    EXPECT_EQ(w->displayPage().Combo_Speed->currentData().toInt(), 64000);
    EXPECT_TRUE(w->displayPage().Option1[1]->isChecked());
    ASSERT_EQ(w->mailPage().List1->count(), 1);
    EXPECT_EQ(w->mailPage().List1->item(0)->text(), "Work");
    EXPECT_EQ(w->mailPage().List1->item(0)->checkState(), Qt::Unchecked);
    // The limits page shows the first entry's record, now in the factor 1000.
    EXPECT_TRUE(w->limitsPage().CheckAlarmProv->isChecked());
    EXPECT_TRUE(w->limitsPage().OptionAlarmVol[1]->isChecked());
    // With the factor 1000 now in force, 1572864000 / 1000000000 is about 1.57 and is shown as 2
    // GByte. The record behind it keeps the exact number, as the check of vol below shows, so
    // opening the page does not round the limit.
    EXPECT_EQ(w->limitsPage().TextVol->text(), "2");
    EXPECT_EQ(w->limitsPage().ComboME->currentText(), "GByte");
    EXPECT_EQ(w->DialogAlarmLimits[0].vol, 1572864000.0);
    EXPECT_TRUE(w->limitsPage().OptionAlarmTime[1]->isChecked());
    EXPECT_EQ(w->limitsPage().TimeEdit[0]->text() + ":" + w->limitsPage().TimeEdit[1]->text() +
                  ":" + w->limitsPage().TimeEdit[2]->text(),
              "001:02:03");
    EXPECT_TRUE(w->limitsPage().OptionAlarmArt[1]->isChecked());
}

TEST_F(OptionTest, SavingTwiceStoresTheSameAndApplyReloadsThePage)
{
    listServers();
    addAccount("Work");
    FormOption *w = open();
    changeEverything(w);
    // Button 2 applies and keeps the dialog open, 1 saves and closes, 0 cancels.
    w->Bef_exit_Click(2);
    EXPECT_EQ(FormOption::current(), w);
    const auto first = stored("Global", "StatusCOLOR");
    w->Bef_exit_Click(2);
    EXPECT_EQ(stored("Global", "StatusCOLOR"), first);
    QStringList names;
    int32_t count = 0;
    cRegistry(RegRoot::CurrentUser, SettingsKey("eMail Check")).EnumerateSections(names, count);
    // The second save must replace the account's section; one entry is left, not two.
    EXPECT_EQ(names, QStringList{"Work"});
    w->Bef_exit_Click(1);
    // The closed dialog is deleted by a posted event, so current() turns null once that event is
    // delivered. The same step follows the other closes in these tests.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormOption::current(), nullptr);
}

TEST_F(OptionTest, CancelEscAndTheCloseImageWriteNothing)
{
    // 0 is the Cancel button, 1 the Escape key and 2 the closing of the window.
    for (int way = 0; way < 3; ++way) {
        FormOption *w = open();
        w->displayPage().Combo_Schema->setCurrentIndex(3);
        if (way == 0)
            w->Bef_exit_Click(0);
        else if (way == 1)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(FormOption::current(), nullptr) << way;
        // Type 0 stands for a value that is not in the store at all, so nothing was written, not
        // even the old colour.
        EXPECT_EQ(stored("Global", "StatusCOLOR").first, 0) << way;
        EXPECT_EQ(RunningSettings().StatusCOLOR, 1);
    }
}

TEST_F(OptionTest, StoredIdleMinutesAreBroughtIntoRange)
{
    // The warning is brought into 1 to 120 first, then the disconnect time to at most 240. While
    // the warning is on, the disconnect time must also lie at least one minute above it. So 30 and
    // 10 give 30 and 31 with the warning on, but stay 30 and 10 with it off; 0 and 0 become 1 and
    // 2.
    const struct {
        int warning;
        bool warningOn;
        int disconnect;
        int shownWarning;
        int shownDisconnect;
    } cases[] = {
        {200, true, 240, 120, 240}, {5, true, 300, 5, 240}, {30, true, 10, 30, 31},
        {30, false, 10, 30, 10},    {0, true, 0, 1, 2},
    };
    for (const auto &c : cases) {
        RunningSettingsData &s = RunningSettings();
        // Written straight into the running settings, past the limits of the spinners, as a stored
        // value out of range would arrive.
        s.LeerLaufMSG_ZEIT1 = int16_t(c.warning);
        s.LeerLaufMSG_ON = c.warningOn;
        s.LeerlaufOFF_ZEIT = int16_t(c.disconnect);
        s.LeerlaufOFF_ON = true;
        FormOption *w = open();
        EXPECT_EQ(w->idlePage().UpDown1[0]->value(), c.shownWarning) << c.warning;
        EXPECT_EQ(w->idlePage().UpDown1[1]->value(), c.shownDisconnect) << c.warning;
        // The running settings are corrected as well, without a save, so the program does not go
        // on with the old minutes.
        EXPECT_EQ(s.LeerLaufMSG_ZEIT1, c.shownWarning);
        EXPECT_EQ(s.LeerlaufOFF_ZEIT, c.shownDisconnect);
        closeDialog();
    }
}

TEST_F(OptionTest, LoadingWritesTheTipSettingAtOnceAndKeepsItAfterCancel)
{
    FormOption *w = open();
    // The value is there although nothing was clicked or saved: loading the page writes it.
    EXPECT_EQ(stored("Optionen", "Tipps").second, "1");
    EXPECT_TRUE(w->generalPage().chkLoadTipsAtStartup->isChecked());
    // This box writes directly on each click, past PendingSettings, so the Cancel below cannot
    // take it back.
    w->generalPage().chkLoadTipsAtStartup->click();
    EXPECT_EQ(stored("Optionen", "Tipps").second, "0");
    w->Bef_exit_Click(0);
    EXPECT_EQ(stored("Optionen", "Tipps").second, "0");
}

// The enable rules of the pages: after an action, which controls are enabled or shown.
TEST_F(OptionTest, EachPagesEnableRules)
{
    FormOption *w = open();
    // A step and the state it must lead to. The rules run in the order of the table on one dialog,
    // so each starts from what the ones before left behind; moving or removing a row can change
    // the later results.
    struct Rule {
        const char *what;
        std::function<void()> act;
        std::function<bool()> holds;
    };
    const Rule rules[] = {
        {"status off greys its options",
         [&] { w->generalPage().Check_Status[0]->setChecked(false); },
         [&] {
             return !w->generalPage().Check_Status[1]->isEnabled() &&
                    !w->generalPage().Check_anim->isEnabled() &&
                    !w->generalPage().Check_CPU->isEnabled();
         }},
        {"status on enables them", [&] { w->generalPage().Check_Status[0]->setChecked(true); },
         [&] {
             return w->generalPage().Check_Status[1]->isEnabled() &&
                    w->generalPage().Check_anim->isEnabled() &&
                    w->generalPage().Check_CPU->isEnabled();
         }},
        {"clock off greys when and how often",
         [&] { w->clockPage().CheckATime->setChecked(false); },
         [&] {
             return !w->clockPage().Option2[0]->isEnabled() &&
                    !w->clockPage().Option2[1]->isEnabled() &&
                    !w->clockPage().Option4[0]->isEnabled() &&
                    !w->clockPage().Option4[1]->isEnabled();
         }},
        {"clock on enables them", [&] { w->clockPage().CheckATime->setChecked(true); },
         [&] {
             return w->clockPage().Option2[0]->isEnabled() &&
                    w->clockPage().Option4[1]->isEnabled();
         }},
        {"warning off greys minutes and sounds",
         [&] { w->idlePage().Check_Leerlauf[0]->setChecked(false); },
         [&] {
             return !w->idlePage().Text1[0]->isEnabled() &&
                    !w->idlePage().UpDown1[0]->isEnabled() &&
                    !w->idlePage().OptionWarnung[1]->isEnabled();
         }},
        {"disconnect off greys minutes, actions and label",
         [&] { w->idlePage().Check_Leerlauf[1]->setChecked(false); },
         [&] {
             return !w->idlePage().Text1[1]->isEnabled() &&
                    !w->idlePage().Check_Shutdown[0]->isEnabled() &&
                    !w->idlePage().Label6[1]->isEnabled();
         }},
        {"both on: disconnect starts above the warning",
         [&] {
             w->idlePage().Check_Leerlauf[0]->setChecked(true);
             w->idlePage().UpDown1[0]->setValue(30);
             w->idlePage().Check_Leerlauf[1]->setChecked(true);
         },
         [&] {
             // The warning stands at 30, so the lowest disconnect time is 31, and a smaller value
             // must have been raised to it.
             return w->idlePage().UpDown1[1]->minimum() == 31 &&
                    w->idlePage().UpDown1[1]->value() >= 31;
         }},
        {"warning off: disconnect may go down to 1",
         [&] {
             w->idlePage().Check_Leerlauf[0]->setChecked(false);
             w->idlePage().UpDown1[1]->setValue(1);
         },
         [&] {
             // Without a warning the lower limit drops from 31 back to 1, and the value 1 set just
             // before must be accepted.
             return w->idlePage().UpDown1[1]->minimum() == 1 &&
                    w->idlePage().UpDown1[1]->value() == 1;
         }},
        {"no sound hides the sound test", [&] { w->idlePage().OptionWarnung[0]->setChecked(true); },
         [&] { return !w->idlePage().Command1->isVisibleTo(w->Register[3]); }},
        {"a sound shows it", [&] { w->idlePage().OptionWarnung[2]->setChecked(true); },
         [&] { return w->idlePage().Command1->isVisibleTo(w->Register[3]); }},
        {"alarm on enables the warning kinds",
         [&] { w->limitsPage().CheckAlarmProv->setChecked(true); },
         [&] { return w->limitsPage().OptionAlarmArt[0]->isEnabled(); }},
        {"a volume limit enables its box and ticks the alarm",
         [&] {
             // Unticked first, so the tick seen afterwards has to come from choosing the volume
             // limit.
             w->limitsPage().CheckAlarmProv->setChecked(false);
             w->limitsPage().OptionAlarmVol[1]->setChecked(true);
         },
         [&] {
             return w->limitsPage().TextVol->isEnabled() && w->limitsPage().ComboME->isEnabled() &&
                    w->limitsPage().CheckAlarmProv->isChecked();
         }},
        {"a time limit enables its boxes",
         [&] { w->limitsPage().OptionAlarmTime[1]->setChecked(true); },
         [&] {
             return w->limitsPage().TimeEdit[0]->isEnabled() &&
                    w->limitsPage().UpDown2[2]->isEnabled();
         }},
        {"both no-limit buttons untick the alarm",
         [&] {
             // The time limit is still on from the rule before, so both have to be switched off
             // before the alarm loses its tick.
             w->limitsPage().OptionAlarmVol[0]->setChecked(true);
             w->limitsPage().OptionAlarmTime[0]->setChecked(true);
         },
         [&] {
             return !w->limitsPage().CheckAlarmProv->isChecked() &&
                    !w->limitsPage().OptionAlarmArt[0]->isEnabled() &&
                    !w->limitsPage().TextVol->isEnabled();
         }},
        {"an entry without saved password shows the password row",
         [&] { w->mailPage().ProvCombo->setCurrentIndex(0); },
         [&] {
             return w->mailPage().EMailText->isVisibleTo(w->Register[1]) &&
                    w->mailPage().Label5[6]->isVisibleTo(w->Register[1]);
         }},
        {"one with a saved password hides it", [&] { w->mailPage().ProvCombo->setCurrentIndex(1); },
         [&] {
             return !w->mailPage().EMailText->isVisibleTo(w->Register[1]) &&
                    !w->mailPage().Label5[7]->isVisibleTo(w->Register[1]);
         }},
    };
    for (const Rule &r : rules) {
        // Carried out even if an earlier rule failed, since EXPECT goes on; one failure can
        // therefore bring others after it.
        r.act();
        EXPECT_TRUE(r.holds()) << r.what;
    }
}

TEST_F(OptionTest, TheDisplayPagePreviewsTheSchemeWithoutChangingTheProgram)
{
    FormOption *w = open();
    // The scheme is one state for the whole program. It starts at 1, whose bright colour equals
    // that of a default LedSchemeColours.
    SetLedScheme(1);
    w->displayPage().Combo_Schema->setCurrentIndex(1); // red
    // The combo box now previews another scheme, but the one used by the program must still be
    // number 1.
    EXPECT_EQ(LedSchemeBright(), LedSchemeColours{}.bright);
    // Switches to scheme 2 just long enough to learn its colour, then back, so that the check on
    // the label compares with the true value.
    SetLedScheme(2);
    const QString red = LedSchemeBright().name();
    SetLedScheme(1);
    EXPECT_TRUE(w->displayPage().Label2->styleSheet().contains(red));
    // The row plus one: row 1 of the combo box is scheme 2.
    EXPECT_EQ(w->PendingSettings.StatusCOLOR, 2);
    w->displayPage().Combo_LED->setCurrentIndex(3);
    EXPECT_EQ(w->PendingSettings.LEDColor, 3);
    // The large preview has to show the same picture as the small lamp at index 3.
    EXPECT_EQ(w->displayPage().Image1->pixmap().toImage(),
              w->displayPage().LED1[3]->pixmap().toImage());
    EXPECT_EQ(RunningSettings().StatusCOLOR, 1);
    w->displayPage().Option1[1]->setChecked(true);
    EXPECT_TRUE(w->PendingSettings.mod1000);
    EXPECT_FALSE(RunningSettings().mod1000);
}

TEST_F(OptionTest, TheLimitsPageEditsOnlyTheWorkingRecords)
{
    WriteSetting("AlarmLimit\\Arcor", "vol", "1600000");
    WriteSetting("AlarmLimit\\Arcor", "VolActiv", "True");
    WriteSetting("AlarmLimit\\Arcor", "AlarmActiv", "False");
    // Set before opening, so the page counts in steps of 1000: 1600000 / 1000000 = 1.6, shown as 2
    // MByte. In steps of 1024 it would be about 1.53.
    RunningSettings().mod1000 = true;
    FormOption *w = open();
    w->limitsPage().ComboProv->setCurrentIndex(1);
    // Showing the record changes nothing in it, even where the page's rules would.
    EXPECT_EQ(w->limitsPage().TextVol->text(), "2");
    EXPECT_EQ(w->limitsPage().ComboME->currentText(), "MByte");
    // A volume limit normally ticks the alarm. The stored record has the limit on and the alarm
    // off, and showing it must not apply that rule.
    EXPECT_FALSE(w->limitsPage().CheckAlarmProv->isChecked());
    // The box shows a rounded 2, but the record keeps the exact bytes until the user edits the
    // field.
    EXPECT_EQ(w->DialogAlarmLimits[1].vol, 1600000);
    EXPECT_FALSE(w->DialogAlarmLimits[1].AlarmActiv);
    EXPECT_TRUE(w->DialogAlarmLimits[1].VolActiv);

    // A letter, a point and a comma are all refused; the box takes digits.
    QTest::keyClicks(w->limitsPage().TextVol, "a.,");
    EXPECT_EQ(w->limitsPage().TextVol->text(), "2");
    w->limitsPage().TextVol->setText("0");
    // A limit of 0 counts as none in the record, while the option on the page stays chosen so that
    // a number can still be entered.
    EXPECT_FALSE(w->DialogAlarmLimits[1].VolActiv);
    EXPECT_TRUE(w->limitsPage().OptionAlarmVol[1]->isChecked());
    // Hours are cut to 750, minutes to 59, as soon as the text changes.
    w->limitsPage().TimeEdit[0]->setText("999");
    EXPECT_EQ(w->limitsPage().TimeEdit[0]->text(), "750");
    w->limitsPage().TimeEdit[1]->setText("75");
    EXPECT_EQ(w->limitsPage().TimeEdit[1]->text(), "59");
    // The last 1 is the second that a new record starts with, 000:00:01; this entry had no stored
    // time. In all, 2700000 + 3540 + 1 = 2703541 seconds.
    EXPECT_EQ(w->DialogAlarmLimits[1].Zeit, 750 * 3600 + 59 * 60 + 1);
    // Switching entries keeps each record's edits.
    w->limitsPage().ComboProv->setCurrentIndex(0);
    w->limitsPage().ComboProv->setCurrentIndex(1);
    EXPECT_EQ(w->limitsPage().TimeEdit[0]->text(), "750");
    // No time is in the store yet: the edits above live in the working record until a save.
    EXPECT_EQ(stored("AlarmLimit\\Arcor", "Zeit").first, 0);
}

TEST_F(OptionTest, SaveAppliesToTheRunningProgramAtOnce)
{
    AppState &app = appState();
    // Being online matters for the save further down, which opens the status window only during a
    // connection.
    app.OnlineFlag = true;
    FormAnzeige1::Show(nullptr);
    ASSERT_TRUE(app.StatusWindowOpen);
    FormOption *w = open();
    w->idlePage().Check_Leerlauf[0]->setChecked(false);
    w->idlePage().OptionWarnung[2]->setChecked(true);
    w->displayPage().Combo_Schema->setCurrentIndex(3);
    w->generalPage().Check_CPU->setChecked(false);
    ASSERT_TRUE(w->Einstellungen_sichern());
    // The idle alert and the tick read the running copies.
    EXPECT_FALSE(RunningSettings().LeerLaufMSG_ON);
    EXPECT_EQ(RunningSettings().LeerLaufMSG_TON, 2);
    EXPECT_EQ(RunningSettings().StatusCOLOR, 4);
    SetLedScheme(4);
    const QColor cyan = LedSchemeBright();
    SetLedScheme(int16_t(RunningSettings().StatusCOLOR));
    EXPECT_EQ(LedSchemeBright(), cyan);
    // The first save updates the status window that is open and must not close it, since its
    // option is still on.
    ASSERT_NE(FormAnzeige1::current(), nullptr);
    EXPECT_EQ(FormAnzeige1::current()->shape(), FormAnzeige1::shapeFor(false, false));

    // Status window at connect off: it closes; on again while online: it opens.
    w->generalPage().Check_Status[0]->setChecked(false);
    ASSERT_TRUE(w->Einstellungen_sichern());
    // Lets a window that was closed by the save be deleted before its state is asked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(app.StatusWindowOpen);
    w->generalPage().Check_Status[0]->setChecked(true);
    ASSERT_TRUE(w->Einstellungen_sichern());
    EXPECT_TRUE(app.StatusWindowOpen);
    // The option stays ticked but the connection is gone, so the next save must not open the
    // window.
    app.OnlineFlag = false;
    // May be null by now, so it is looked up again and not kept from above.
    if (FormAnzeige1 *s = FormAnzeige1::current())
        s->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(w->Einstellungen_sichern());
    EXPECT_FALSE(app.StatusWindowOpen);
    // The status window's helpers live on after the test, so they are reset for the next one.
    ShellWindows::reset();
}

TEST_F(OptionTest, AFailedSaveIsShownAndLeavesTheStoreAndTheProgramAsTheyWere)
{
    // An account that is already stored; its values show below whether a failed save gave back
    // what it had replaced.
    WriteSetting("eMail Check\\Home", "USER", "home");
    MailAccounts() = ReadMailAccounts();
    addAccount("New");
    FormOption *w = open();
    w->displayPage().Combo_Schema->setCurrentIndex(4);
    // The trigger refuses the key of the account "New", so the save breaks off in the database
    // after the dialog has accepted the input, not in the name check.
    ASSERT_TRUE(runSql(env.registryFile(),
                       "CREATE TRIGGER refuse BEFORE INSERT ON keys WHEN NEW.name = 'New' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    // Cleared just before the save, so the single box counted below is the one about the failure.
    boxes.boxes.clear();
    w->Bef_exit_Click(1);
    EXPECT_EQ(FormOption::current(), w) << "the dialog stays open";
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].style, 16);
    // The save is all or nothing: the old account is intact and the changed colour was not written
    // either.
    EXPECT_EQ(stored("eMail Check\\Home", "USER").second, "home");
    EXPECT_EQ(stored("Global", "StatusCOLOR").first, 0);
    // The running settings take over the new values only once the store has accepted them, so they
    // still hold 1.
    EXPECT_EQ(RunningSettings().StatusCOLOR, 1);
}

TEST_F(OptionTest, AccountNamesAreCheckedBeforeAnythingIsWritten)
{
    // Names that differ only in case clash (742), a backslash is refused (741), and so is a name
    // of blanks (740). The name becomes a section under "eMail Check", where a backslash would
    // start another level.
    const struct {
        const char *first;
        const char *second;
        int32_t text;
    } cases[] = {{"Work", "work", 742}, {"Work", "a\\b", 741}, {"Work", " ", 740}};
    for (const auto &c : cases) {
        // The accounts live outside the dialog, so those of the previous case have to go first.
        MailAccounts() = ColKonto();
        addAccount(c.first);
        addAccount(c.second);
        FormOption *w = open();
        boxes.boxes.clear();
        EXPECT_FALSE(w->Einstellungen_sichern());
        ASSERT_EQ(boxes.boxes.size(), 1) << c.second;
        // The first account whose name clashes is named.
        const QString named = c.text == 742 ? c.first : c.second;
        EXPECT_EQ(boxes.boxes[0].text, AppResources().sprintf(c.text, {named}));
        // Not even the key of the mail settings exists, so the names are checked before the first
        // write.
        EXPECT_FALSE(cRegistry(RegRoot::CurrentUser, SettingsKey("eMail Check")).KeyExists());
        closeDialog();
    }
}

TEST_F(OptionTest, TheMailPageWorksOnTheRunningAccounts)
{
    addAccount("Anna");
    // Off and not verified, so its mark is off and its state text differs from that of its
    // neighbours.
    addAccount("Bert", false, false);
    addAccount("Carl");
    FormOption *w = open("1");
    ASSERT_EQ(w->mailPage().List1->count(), 3);
    EXPECT_EQ(w->mailPage().List1->item(1)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(w->mailPage().Label5[3]->isVisibleTo(w->Register[1]));

    // Delete the second: cancelled first, then confirmed.
    w->mailPage().List1->setCurrentRow(1);
    EXPECT_EQ(w->mailPage().Label5[3]->text(), text(1006));
    EXPECT_EQ(w->mailPage().Label5[4]->text(), text(1008));
    // The recorded box answers with these numbers in turn: 2 is Cancel here, 1 is OK.
    boxes.answers = {2};
    w->mailPage().Bef_MailEdit_Click(1);
    EXPECT_EQ(MailAccounts().Count(), 3);
    boxes.answers = {1};
    w->mailPage().Bef_MailEdit_Click(1);
    EXPECT_EQ(boxes.boxes.last().style, 49);
    EXPECT_EQ(boxes.boxes.last().text, AppResources().sprintf(1060, {QString("Bert")}));
    ASSERT_EQ(MailAccounts().Count(), 2);
    ASSERT_EQ(w->mailPage().List1->count(), 2);
    EXPECT_EQ(w->mailPage().List1->item(1)->text(), "Carl");
    // Each row carries the number of its account. Carl was number 3 and has to become 2, or a
    // later click would reach for an account that is gone.
    EXPECT_EQ(w->mailPage().List1->item(1)->data(Qt::UserRole).toInt(), 2);

    // The former third shows its own state; its mark switches it.
    w->mailPage().List1->setCurrentRow(1);
    EXPECT_EQ(w->mailPage().Label5[3]->text(), text(1005));
    // Switching the mark goes through the row's number to the running account at once, without a
    // save.
    w->mailPage().List1->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(MailAccounts().Item(2).PopEin);
    EXPECT_EQ(w->mailPage().Label5[3]->text(), text(1006));

    // Unticking the online box on the open page tells what it means.
    w->show();
    boxes.boxes.clear();
    // Set before the box is unticked, since the notice quotes the minutes, here 25.
    w->mailPage().UpDown1->setValue(25);
    w->mailPage().CheckEMail->setChecked(false);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, AppResources().sprintf(1002, {QString("25")}));
    EXPECT_EQ(boxes.boxes[0].style, 64);

    // Cancel: the accounts stay deleted for this run, the store keeps what it had.
    w->Bef_exit_Click(0);
    // Deleting works on the running list, so Cancel cannot bring Bert back; the store has not been
    // touched at all.
    EXPECT_EQ(MailAccounts().Count(), 2);
    EXPECT_FALSE(cRegistry(RegRoot::CurrentUser, SettingsKey("eMail Check")).KeyExists());
}

TEST_F(OptionTest, AStoredDialUpPasswordIsShownForAnEntryWithoutOne)
{
    MailAccounts().PROVIDER = "T-Online";
    // Stored under the name of the entry and scrambled with that name as key, so it can be read
    // back for this entry alone.
    WriteSetting("Compatibility", "T-Online", ScramblePassword("secret", "T-Online"));
    FormOption *w = open("1");
    EXPECT_EQ(w->mailPage().ProvCombo->currentText(), "T-Online");
    EXPECT_EQ(w->mailPage().EMailText->text(), "secret");
    EXPECT_EQ(w->mailPage().EMailText->echoMode(), QLineEdit::Password);
    closeDialog();
    // A provider that is no entry falls back to the default entry, else to none.
    MailAccounts().PROVIDER = "Gone";
    // The unknown name is not added to the list. With no default entry to take its place, no row
    // is selected.
    w = open("1");
    EXPECT_EQ(w->mailPage().ProvCombo->currentIndex(), -1);
}

TEST_F(OptionTest, UnsavedWindowKeysAndMinuteBoxes)
{
    FormOption *w = open("3");
    // Typing into the minute boxes is not possible; the spinners change them.
    EXPECT_TRUE(w->idlePage().Text1[0]->isReadOnly());
    // The read-only box hands its focus to the spinner, so keys pressed there reach the spinner.
    EXPECT_EQ(w->idlePage().Text1[0]->focusProxy(), w->idlePage().UpDown1[0]);
    w->idlePage().UpDown1[0]->setValue(6);
    w->idlePage().UpDown1[0]->stepUp();
    EXPECT_EQ(w->idlePage().Text1[0]->text(), "7");
    // The spinner cuts 500 to its upper limit of 120, the same limit that applies to stored
    // values.
    w->idlePage().UpDown1[0]->setValue(500);
    EXPECT_EQ(w->idlePage().UpDown1[0]->value(), 120);
}

TEST_F(OptionTest, ArrowKeysStepTheMinuteSpinnersAndCtrlASelectsANumberBox)
{
    FormOption *w = open("3");
    // The idle minutes: the spinner has the focus of its box.
    w->idlePage().UpDown1[0]->setValue(6);
    // Two steps up from 6 give 8, and the one down after them gives 7; box and spinner must agree.
    QTest::keyClick(w->idlePage().UpDown1[0], Qt::Key_Up);
    QTest::keyClick(w->idlePage().UpDown1[0], Qt::Key_Up);
    EXPECT_EQ(w->idlePage().Text1[0]->text(), "8");
    QTest::keyClick(w->idlePage().UpDown1[0], Qt::Key_Down);
    EXPECT_EQ(w->idlePage().UpDown1[0]->value(), 7);
    // The limits' time: arrows in the box itself.
    w->limitsPage().OptionAlarmVol[1]->setChecked(true);
    w->limitsPage().OptionAlarmTime[1]->setChecked(true);
    w->limitsPage().TimeEdit[1]->setText("05");
    QTest::keyClick(w->limitsPage().TimeEdit[1], Qt::Key_Up);
    // A step keeps the two digits: 05 goes to 06, and two steps down lead to 04.
    EXPECT_EQ(w->limitsPage().TimeEdit[1]->text(), "06");
    QTest::keyClick(w->limitsPage().TimeEdit[1], Qt::Key_Down);
    QTest::keyClick(w->limitsPage().TimeEdit[1], Qt::Key_Down);
    EXPECT_EQ(w->limitsPage().TimeEdit[1]->text(), "04");

    for (QLineEdit *box : {w->limitsPage().TextVol, w->limitsPage().TimeEdit[1]}) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->setText("42");
        // Takes away any selection that setText or an earlier step left, so the one found below
        // must come from Ctrl+A.
        box->deselect();
        // Only the difference counts, since the steps before may have made sounds of their own.
        const qsizetype before = sounds->events().size();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(box->selectedText(), "42");
        EXPECT_EQ(sounds->events().size(), before) << "no click: the key is taken";
        // Everything is still selected here, so a letter that got through would replace the whole
        // number.
        QTest::keyClick(box, Qt::Key_X);
        EXPECT_EQ(box->text(), "42") << "a letter still does not go in";
    }
}

TEST_F(OptionTest, TheTabStripIsDrawnAgainWhenTheDialogTakesItsControlsBack)
{
    FormOption *w = open("1");
    // Taken while the tabs are usable, as the picture they must return to.
    const QImage usable = w->RegisterTop->picture();
    // As while the account dialog is open: the body and its tabs are off, drawn grey.
    w->picBody->setEnabled(false);
    EXPECT_NE(w->RegisterTop->picture(), usable);
    w->picBody->setEnabled(true);
    EXPECT_EQ(w->RegisterTop->picture(), usable) << "the tabs stay grey";
}

TEST_F(OptionTest, AStatusWindowNotOpenedAtConnectLeavesItsOptionsOffWhenTheDialogOpens)
{
    // Set before the dialog opens, since the load copies these running values into the boxes.
    RunningSettings().StatusON = false;
    RunningSettings().StatusTOP = false;
    RunningSettings().AnzCPU = false;
    MailAccounts().OFFLINE = true;
    {
        // Before the load every one of them is ticked, so the load switches them off.
        FormOption fresh;
        // This dialog is built directly, without the load that open performs, so it shows the
        // state the controls start in.
        for (QCheckBox *c :
             {fresh.generalPage().Check_Status[0], fresh.generalPage().Check_Status[1],
              fresh.generalPage().Check_CPU, fresh.mailPage().CheckEMail})
            EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();
    }
    FormOption *w = open("0");
    EXPECT_FALSE(w->generalPage().Check_Status[0]->isChecked());
    EXPECT_FALSE(w->generalPage().Check_Status[1]->isChecked());
    EXPECT_FALSE(w->generalPage().Check_CPU->isChecked());
    // The load switches Check_Status[0] off, and that change must also grey its dependent options.
    // All three have to follow, though no user clicked.
    for (QWidget *c : {static_cast<QWidget *>(w->generalPage().Check_Status[1]),
                       static_cast<QWidget *>(w->generalPage().Check_anim),
                       static_cast<QWidget *>(w->generalPage().Check_CPU)})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_FALSE(w->mailPage().CheckEMail->isChecked());
    // The load unticks CheckEMail as well, which on a visible page would bring up the notice about
    // the minutes.
    EXPECT_TRUE(boxes.boxes.isEmpty()) << "no notice while the dialog loads";
}
