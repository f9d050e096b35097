/*
 * Holds the idle warning and the automatic disconnect as two rules with like controls, index 0 for
 * the warning and 1 for the disconnect. load() fills the controls from the running settings and
 * corrects the running minutes, write() stores the controls and apply() copies them to the running
 * settings. While both rules are ticked, the handlers keep the disconnect spinner's minimum one
 * minute above the warning, so the spinner's range enforces the order of the two times.
 */
#include "IdlePage.h"

#include "UpDown.h"

#include "services/AppState.h"
#include "services/PlayWave.h"
#include "services/SettingsStore.h"
#include "ui/TabStrip.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using namespace OptionControls;

IdlePage::IdlePage(RegisterPage &page) : OptionPage(page)
{
    QWidget *p = &page;
    // The switch, the minute box with its spinner and the unit of one idle rule.
    auto minutes = [this](QWidget *f, int i, int32_t top) {
        Check_Leerlauf[size_t(i)] = check(f, 10, 20, 280);
        UpDown1[size_t(i)] = lockedNumberBox(f, 300, 19, 1, top, Text1[size_t(i)]);
        Text1[size_t(i)]->setToolTip(QStringLiteral("Intervall 1-%1 Min.").arg(top));
        Label6[size_t(i)] = label(f, 362, 22, 100);
    };
    Frame[6] = place(new QGroupBox(p), 8, 6, 482, 130);
    QWidget *f6 = Frame[6];
    // The warning tops out at 120 and the disconnect at 240, so the highest minimum the warning
    // can impose, 121, still fits the second spinner.
    minutes(f6, 0, 120);
    optionGroup(this, OptionWarnung, f6, 22, 46, 200, 22);
    OptionWarnung[1]->setChecked(true);
    Command1 = place(new QPushButton(f6), 230, 66, 110, 24);
    CheckReset = check(f6, 230, 100, 240);
    CheckReset->setChecked(true);
    Frame[4] = place(new QGroupBox(p), 8, 142, 482, 136);
    QWidget *f4 = Frame[4];
    minutes(f4, 1, 240);
    Label8 = label(f4, 10, 48, 460);
    optionGroup(this, Check_Shutdown, f4, 22, 68, 440, 21);
    Check_Shutdown[0]->setChecked(true);

    for (int i = 0; i < 2; ++i) {
        onState(Check_Leerlauf[size_t(i)], this, "Check_Leerlauf_Click",
                [this, i](bool) { Check_Leerlauf_Click(i); });
        connect(UpDown1[size_t(i)], &UpDown::Change, this,
                [this] { handle("UpDown1_Change", [this] { UpDown1_Change(); }); });
    }
    for (int i = 0; i < 3; ++i)
        onSelect(OptionWarnung[size_t(i)], this, "OptionWarnung_Click",
                 [this, i] { OptionWarnung_Click(i); });
    connect(Command1, &QPushButton::clicked, this,
            [this] { handle("Command1_Click", [this] { Command1_Click(); }); });
}

void IdlePage::applyTexts()
{
    showText(Label6[0], 1059);
    showText(Label6[1], 1059);
    Frame[6]->setTitle(text(1050));
    showText(Check_Leerlauf[0], 1051);
    // The text numbers do not run with the index: button 0, the choice without a sound, takes the
    // last of the three.
    showText(OptionWarnung[1], 1052);
    showText(OptionWarnung[2], 1053);
    showText(OptionWarnung[0], 1054);
    showText(Command1, 1055);
    showText(CheckReset, 1056);
    Frame[4]->setTitle(text(1057));
    showText(Check_Leerlauf[1], 1058);
    showText(Label8, 1090);
    showText(Check_Shutdown[0], 1091);
    showText(Check_Shutdown[1], 1092);
    showText(Check_Shutdown[2], 1093);
}

void IdlePage::load(RunningSettingsData &s)
{
    // Reading the value back gives the running copy the minutes the spinner accepted, so the
    // comparison with the disconnect time below uses the corrected number.
    UpDown1[0]->setValue(s.LeerLaufMSG_ZEIT1);
    s.LeerLaufMSG_ZEIT1 = int16_t(UpDown1[0]->value());
    setBox(Check_Leerlauf[0], s.LeerLaufMSG_ON);
    selectOption(OptionWarnung, s.LeerLaufMSG_TON);
    // Saved with the page, so shown from the running copy too: else the next save would
    // turn it back on.
    setBox(CheckReset, s.LeerlaufRESET);

    int32_t off =
        std::clamp<int32_t>(s.LeerlaufOFF_ZEIT, UpDown1[1]->minimum(), UpDown1[1]->maximum());
    // With the warning ticked at 30 minutes and a disconnect of 20, the disconnect becomes 31. An
    // unticked warning does not raise it here.
    if (s.LeerLaufMSG_ZEIT1 > off && Check_Leerlauf[0]->isChecked())
        off = s.LeerLaufMSG_ZEIT1 + 1;
    UpDown1[1]->setValue(off);
    setBox(Check_Leerlauf[1], s.LeerlaufOFF_ON);
    // Ticking the switch may raise the disconnect minutes above the warning minutes.
    s.LeerlaufOFF_ZEIT = int16_t(UpDown1[1]->value());

    selectOption(
        Check_Shutdown,
        ReadNumber(QStringLiteral("Global"), QStringLiteral("DisConnectRun"), 0, 3).toInt());
}

void IdlePage::write(const RunningSettingsData &s) const
{
    const QString compat = QStringLiteral("Compatibility");
    // A negative index means that no sound button is chosen; the running value is then stored
    // instead, and apply() likewise leaves it as it is.
    const int warningSound = selectedOption(OptionWarnung);
    WriteSetting(compat, QStringLiteral("LeerLaufMSG.ON"), Check_Leerlauf[0]->isChecked());
    WriteSetting(compat, QStringLiteral("LeerLaufMSG.ZEIT1"), UpDown1[0]->value());
    WriteSetting(compat, QStringLiteral("LeerLaufMSG.TON"),
                 warningSound >= 0 ? warningSound : int(s.LeerLaufMSG_TON));
    WriteSetting(compat, QStringLiteral("LeerlaufOFF.ON"), Check_Leerlauf[1]->isChecked());
    WriteSetting(compat, QStringLiteral("LeerlaufOFF.ZEIT"), UpDown1[1]->value());
    // The page has no control for this value, so it is 0 both here and in apply().
    WriteSetting(compat, QStringLiteral("LeerlaufOFF.TON"), 0);
    WriteSetting(compat, QStringLiteral("LeerlaufRESET"), CheckReset->isChecked());

    // This choice is kept in the store alone: load() reads it from there and apply() does not
    // carry it.
    const int action = selectedOption(Check_Shutdown);
    if (action >= 0)
        writeNumber32(QStringLiteral("Global"), QStringLiteral("DisConnectRun"), action);
}

void IdlePage::apply(RunningSettingsData &s) const
{
    s.LeerLaufMSG_ON = Check_Leerlauf[0]->isChecked();
    s.LeerLaufMSG_ZEIT1 = int16_t(UpDown1[0]->value());
    if (const int i = selectedOption(OptionWarnung); i >= 0)
        s.LeerLaufMSG_TON = int16_t(i);
    s.LeerlaufOFF_ON = Check_Leerlauf[1]->isChecked();
    s.LeerlaufOFF_ZEIT = int16_t(UpDown1[1]->value());
    s.LeerlaufOFF_TON = 0;
    s.LeerlaufRESET = CheckReset->isChecked();
}

void IdlePage::Check_Leerlauf_Click(int index)
{
    const bool on = Check_Leerlauf[size_t(index)]->isChecked();
    UpDown1[size_t(index)]->setEnabled(on);
    if (index == 0) {
        for (QRadioButton *b : OptionWarnung)
            b->setEnabled(on);
        // Without a warning the disconnect may again start at 1 minute.
        if (!on)
            UpDown1[1]->setMinimum(1);
    } else {
        for (QRadioButton *b : Check_Shutdown)
            b->setEnabled(on);
        Label6[1]->setEnabled(on);
    }
    // Ticking either box brings the minimum up to date. If the disconnect was unticked at a
    // minimum of 31 and the warning has since moved to 50, ticking it again raises the minimum to
    // 51.
    if (on)
        UpDown1_Change();
}

// Only the disconnect gives way: a warning moved to 45 sets its minimum to 46, and the warning's
// own range stays as it is.
void IdlePage::UpDown1_Change()
{
    if (Check_Leerlauf[0]->isChecked() && Check_Leerlauf[1]->isChecked())
        UpDown1[1]->setMinimum(UpDown1[0]->value() + 1);
}

void IdlePage::OptionWarnung_Click(int index)
{
    Command1->setVisible(index != 0);
}

void IdlePage::Command1_Click()
{
    if (OptionWarnung[1]->isChecked())
        PlayWave(Sound::IdleWarning);
    else if (OptionWarnung[2]->isChecked())
        PlayWave(Sound::Click);
}
