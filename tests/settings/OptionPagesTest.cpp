// Pages of the settings dialog alone, each on a page of the test's own and without the
// dialog: what a page loads from the values and the store it is given, and what it writes
// and applies.
#include "SettingsTestSupport.h"

#include "services/LedScheme.h"
#include "settings/UpDown.h"
#include "ui/TabStrip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// One expected store entry. The type is compared together with the text, so a value written under
// another type fails even if it reads the same.
struct StoredRow {
    QString section;
    const char *name;
    int32_t type;
    QString value;
};

// The writes of f in one group of the store; whether it committed.
bool writtenInOneGroup(const std::function<void()> &f)
{
    // The group is opened before f runs, so that the writes of f fall inside it. Callers assert
    // the result, which ends the test before any stored value is read from a failed commit.
    RegistryTransaction group;
    f();
    return group.commit();
}

} // namespace

TEST_F(OptionTest, TheIdlePageAloneBringsItsMinutesIntoRangeAndSavesIntoTheCopyItIsGiven)
{
    // The shutdown choice comes from the store, not from the settings passed to load, so it has to
    // be there before the page loads. The 2 selects Check_Shutdown[2].
    WriteSetting("Global", "DisConnectRun", "2");
    RegisterPage widget(nullptr, 3);
    IdlePage page(widget);
    RunningSettingsData s;
    s.LeerLaufMSG_ZEIT1 = 200;
    s.LeerLaufMSG_TON = 0;
    s.LeerlaufOFF_ZEIT = 10;
    s.LeerlaufRESET = false;
    // Loading also corrects the settings it is given: the warning goes from 200 down to 120, and
    // the disconnect from 10 up to 121, one minute after it. Both the spin boxes and s must show
    // the corrected values.
    page.load(s);
    EXPECT_EQ(page.UpDown1[0]->value(), 120);
    EXPECT_EQ(page.UpDown1[1]->value(), 121) << "the disconnect comes after the warning";
    EXPECT_EQ(s.LeerLaufMSG_ZEIT1, 120);
    EXPECT_EQ(s.LeerlaufOFF_ZEIT, 121);
    EXPECT_TRUE(page.OptionWarnung[0]->isChecked());
    // The page's widget is never shown here, so isVisible would be false in any case. isVisibleTo
    // asks whether the button would appear along with its page.
    EXPECT_FALSE(page.Command1->isVisibleTo(&widget));
    EXPECT_FALSE(page.CheckReset->isChecked());
    EXPECT_TRUE(page.Check_Shutdown[2]->isChecked());

    // Lowering the warning to 30 does not pull the disconnect along; it is still expected at 121
    // below.
    page.UpDown1[0]->setValue(30);
    page.Check_Leerlauf[0]->setChecked(false);
    page.OptionWarnung[2]->setChecked(true);
    page.Check_Shutdown[1]->setChecked(true);
    ASSERT_TRUE(writtenInOneGroup([&] { page.write(s); }));
    const StoredRow rows[] = {
        {"Compatibility", "LeerLaufMSG.ON", 1, "False"},
        {"Compatibility", "LeerLaufMSG.ZEIT1", 1, "30"},
        {"Compatibility", "LeerLaufMSG.TON", 1, "2"},
        {"Compatibility", "LeerlaufOFF.ON", 1, "True"},
        {"Compatibility", "LeerlaufOFF.ZEIT", 1, "121"},
        {"Compatibility", "LeerlaufOFF.TON", 1, "0"},
        {"Compatibility", "LeerlaufRESET", 1, "False"},
        {"Global", "DisConnectRun", 4, "1"},
    };
    for (const StoredRow &r : rows)
        EXPECT_EQ(stored(r.section, r.name), std::make_pair(r.type, r.value)) << r.name;

    page.apply(s);
    EXPECT_FALSE(s.LeerLaufMSG_ON);
    EXPECT_EQ(s.LeerLaufMSG_ZEIT1, 30);
    EXPECT_EQ(s.LeerLaufMSG_TON, 2);
    EXPECT_EQ(s.LeerlaufOFF_ZEIT, 121);
    // Compared with a freshly built settings object, since the program's copy should still hold
    // its default.
    EXPECT_EQ(RunningSettings().LeerLaufMSG_ZEIT1, RunningSettingsData().LeerLaufMSG_ZEIT1)
        << "the program's own copy is not the page's";
}

TEST_F(OptionTest, TheLimitsPageAloneEditsAndWritesTheRecordsItIsHanded)
{
    // Only Beta gets stored values, and no time among them. Alpha has no entries at all, yet still
    // receives a record.
    WriteSetting("AlarmLimit\\Beta", "vol", "2048");
    WriteSetting("AlarmLimit\\Beta", "VolActiv", "True");
    WriteSetting("AlarmLimit\\Beta", "AlarmActiv", "True");
    WriteSetting("AlarmLimit\\Beta", "Warnung", "1");
    RegisterPage widget(nullptr, 5);
    // Declared ahead of the page, which edits this list directly, so the list outlives it.
    QList<AlarmLimitRecord> records;
    LimitsPage page(widget, records);
    // Names and units are filled in first, so that load can select Beta and show its 2048 bytes as
    // 2 KByte.
    page.setConnections({"Alpha", "Beta"});
    page.fillUnits();
    page.load("Beta");
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].Name, "Alpha");
    EXPECT_EQ(records[1].vol, 2048);
    EXPECT_EQ(page.ComboProv->currentIndex(), 1) << "the default entry is shown";
    EXPECT_EQ(page.TextVol->text(), "2");
    EXPECT_EQ(page.ComboME->currentText(), "KByte");
    EXPECT_TRUE(page.CheckAlarmProv->isChecked());
    EXPECT_TRUE(page.OptionAlarmArt[1]->isChecked());

    // Beta has no stored time and starts at one second, so five minutes in the middle box make
    // 301. The record changes right away, before anything is written.
    page.TimeEdit[1]->setText("05");
    EXPECT_EQ(records[1].Zeit, 5 * 60 + 1);
    // From here on edits go to Alpha's record. Beta must keep its 301 seconds although it is no
    // longer shown, and write has to store both records, not just the selected one.
    page.ComboProv->setCurrentIndex(0);
    page.OptionAlarmVol[1]->setChecked(true);
    EXPECT_TRUE(records[0].VolActiv);
    EXPECT_TRUE(records[0].AlarmActiv) << "a limit ticks the alarm";
    ASSERT_TRUE(writtenInOneGroup([&] { page.write(); }));
    EXPECT_EQ(stored("AlarmLimit\\Alpha", "VolActiv").second, "True");
    EXPECT_EQ(stored("AlarmLimit\\Alpha", "AlarmActiv").second, "True");
    EXPECT_EQ(stored("AlarmLimit\\Beta", "Zeit").second, "301");
    EXPECT_EQ(stored("AlarmLimit\\Beta", "vol").second, "2048");
    EXPECT_EQ(stored("AlarmLimit\\Beta", "Warnung").second, "1");
}

TEST_F(OptionTest, TheGeneralAndDisplayPagesShareThePendingValuesTheyAreHanded)
{
    RegisterPage generalWidget(nullptr, 0);
    RegisterPage displayWidget(nullptr, 4);
    // Both pages work on this one object: loading fills it, and changes to the controls reach it
    // before any write.
    PendingSettingsData pending;
    GeneralPage general(generalWidget, pending);
    DisplayPage display(displayWidget, pending);
    RunningSettingsData s;
    s.StatusON = false;
    s.mod1000 = true;
    s.StatusCOLOR = 3;
    s.LEDColor = 2;
    s.ModemSpeed = 64000;
    general.loadSwitches(s);
    display.load(s);
    EXPECT_FALSE(pending.StatusON);
    // The animation box depends on the status switch, which was loaded as off.
    EXPECT_FALSE(general.Check_anim->isEnabled());
    EXPECT_TRUE(pending.mod1000);
    EXPECT_TRUE(display.Option1[1]->isChecked());
    EXPECT_EQ(pending.StatusCOLOR, 3);
    EXPECT_EQ(pending.LEDColor, 2);
    EXPECT_EQ(display.Combo_Speed->currentData().toInt(), 64000);

    general.Check_Status[0]->setChecked(true);
    // The list counts from 0 and the stored colour from 1, so entry 4 becomes colour 5.
    display.Combo_Schema->setCurrentIndex(4);
    display.Option1[0]->setChecked(true);
    EXPECT_TRUE(pending.StatusON);
    EXPECT_EQ(pending.StatusCOLOR, 5);
    EXPECT_FALSE(pending.mod1000);
    // The shared values are written once by the pending object itself, between the general page's
    // own two writes, and all three commit as one group.
    ASSERT_TRUE(writtenInOneGroup([&] {
        general.writeSoundAndReport();
        pending.write();
        general.writeCpuDial();
    }));
    EXPECT_EQ(stored("Global", "StatusON").second, "True");
    EXPECT_EQ(stored("Global", "mod1000").second, "False");
    EXPECT_EQ(stored("Global", "StatusCOLOR").second, "5");
    EXPECT_EQ(stored("Global", "LEDColor").second, "2");
    EXPECT_EQ(stored("Global", "ModemSpeed").second, "64000");

    // Only now do the edits reach s; the program's running settings keep colour 1.
    pending.apply(s);
    EXPECT_TRUE(s.StatusON);
    EXPECT_EQ(s.StatusCOLOR, 5);
    EXPECT_FALSE(s.mod1000);
    EXPECT_EQ(RunningSettings().StatusCOLOR, 1) << "the program's own copy is not the page's";
    // Ends with the LED scheme on the program's running colour, so that later tests do not depend
    // on the colour picked here.
    SetLedScheme(int16_t(RunningSettings().StatusCOLOR));
}
