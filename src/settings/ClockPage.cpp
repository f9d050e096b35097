/*
 * Builds the clock synchronisation controls and moves their values between the screen, the
 * settings store and the running settings. load fills the controls; write and apply both read them
 * afresh, one for the store and one for the running copy. Choosing a server reads its entry from
 * the store into the detail labels, and the checkbox switches the option buttons on or off.
 */
#include "ClockPage.h"

#include "services/AppState.h"
#include "services/Resources.h"
#include "services/SettingsStore.h"
#include "timetools/TimeServers.h"
#include "ui/TabStrip.h"
#include "ui/UiFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

using namespace OptionControls;

ClockPage::ClockPage(RegisterPage &page) : OptionPage(page)
{
    QWidget *p = &page;
    CheckATime = check(p, 12, 10, 300);
    CheckATime->setChecked(true);
    optionGroup(this, Option2, p, 28, 36, 220, 22);
    optionGroup(this, Option4, p, 260, 36, 220, 22);
    Option2[1]->setChecked(true);
    Option4[0]->setChecked(true);
    LabelTimeServer[5] = label(p, 12, 92, 300);
    LabelTimeServer[5]->setFont(designFont(QStringLiteral("Tahoma"), 8.25, true));
    ComboTimeServer = place(new QComboBox(p), 12, 114, 300, 24);
    LabelTimeServer[4] = label(p, 322, 118, 170);
    // Rows: address, IP address, name, kind of time.
    const int captions[4] = {0, 1, 3, 2};
    for (int r = 0; r < 4; ++r) {
        // Captions and values are numbered differently: row 2 pairs caption 3 with value 2, and
        // row 3 pairs caption 2 with value 3.
        LabelTimeServer[size_t(captions[r])] = label(p, 12, 150 + 24 * r, 140);
        LabelServerWert[size_t(r)] = label(p, 160, 150 + 24 * r, 330);
    }

    // Connected after the initial setChecked calls, so building the page runs no handler.
    onState(CheckATime, this, "CheckATime_Click", [this](bool) { CheckATime_Click(); });
    connect(ComboTimeServer, &QComboBox::currentIndexChanged, this,
            [this] { handle("ComboTimeServer_Click", [this] { ComboTimeServer_Click(); }); });
}

void ClockPage::applyTexts()
{
    showText(CheckATime, 1032);
    CheckATime->adjustSize();
    showText(Option2[1], 1033);
    showText(Option2[0], 1034);
    showText(Option4[0], 1035);
    showText(Option4[1], 1036);
    showText(LabelTimeServer[5], 1037);
    LabelTimeServer[4]->setText(AppResources().sprintf(1001, {ComboTimeServer->count()}));
    showText(LabelTimeServer[0], 1038);
    showText(LabelTimeServer[1], 1039);
    showText(LabelTimeServer[3], 1040);
    // The kind of time is itself a language text, so the details are filled again when the texts
    // are applied.
    ComboTimeServer_Click();
    showText(LabelTimeServer[2], 1041);
}

void ClockPage::load(const RunningSettingsData &s)
{
    setBox(CheckATime, s.ATime);
    selectOption(Option2, s.ATimeOption);
    selectOption(Option4, s.ATimeOption2);

    {
        // Filling the list can move the current index several times. The signals stay blocked and
        // the handler runs once afterwards, on the final selection.
        const QSignalBlocker quiet(ComboTimeServer);
        FillTimeServerCombo(ComboTimeServer);
    }
    ComboTimeServer_Click();
    LabelTimeServer[4]->setText(AppResources().sprintf(1001, {ComboTimeServer->count()}));
}

void ClockPage::write(const RunningSettingsData &s) const
{
    const QString global = QStringLiteral("Global");
    const int when = selectedOption(Option2);
    const int often = selectedOption(Option4);
    const int server = ComboTimeServer->currentIndex();
    WriteSetting(global, QStringLiteral("ATime"), CheckATime->isChecked());
    WriteSetting(global, QStringLiteral("ATimeOption"), when >= 0 ? when : int(s.ATimeOption));
    WriteSetting(global, QStringLiteral("ATimeOption2"), often >= 0 ? often : int(s.ATimeOption2));
    // The store gets the number in the item's data, not the row in the list, so the order of the
    // list does not matter.
    WriteSetting(global, QStringLiteral("ATimerServer"),
                 server >= 0 ? ComboTimeServer->itemData(server).toInt() : int(s.ATimerServer));
}

void ClockPage::apply(RunningSettingsData &s) const
{
    s.ATime = CheckATime->isChecked();
    // The same fallbacks as in write: a group without a selection leaves the running value alone,
    // and store and running copy agree after a save.
    if (const int i = selectedOption(Option2); i >= 0)
        s.ATimeOption = int16_t(i);
    if (const int i = selectedOption(Option4); i >= 0)
        s.ATimeOption2 = int16_t(i);
    if (const int i = ComboTimeServer->currentIndex(); i >= 0)
        s.ATimerServer = int16_t(ComboTimeServer->itemData(i).toInt());
}

void ClockPage::CheckATime_Click()
{
    const bool on = CheckATime->isChecked();
    for (QRadioButton *b : {Option2[0], Option2[1], Option4[0], Option4[1]})
        b->setEnabled(on);
}

void ClockPage::ComboTimeServer_Click()
{
    const int i = ComboTimeServer->currentIndex();
    // An empty list has index -1, and there is no section to read the details from.
    if (i < 0) {
        for (QLabel *l : LabelServerWert)
            l->clear();
        return;
    }
    // An item with the number 3 is read from the section Listen\TimeServer\3.
    const QString section = QStringLiteral("Listen\\TimeServer\\") +
                            QString::number(ComboTimeServer->itemData(i).toInt());
    LabelServerWert[0]->setText(ReadSetting(section, QStringLiteral("HostURL")));
    LabelServerWert[1]->setText(ReadSetting(section, QStringLiteral("HostIP")));
    LabelServerWert[2]->setText(ReadSetting(section, QStringLiteral("Name")));
    bool numeric = false;
    const double type = ReadSetting(section, QStringLiteral("Type")).trimmed().toDouble(&numeric);
    const bool utc = numeric && type == 0;
    LabelServerWert[3]->setText(text(utc ? 1004 : 1003));
    // A colour of its palette: a style sheet would also give the label the desktop's font.
    QPalette pal = LabelServerWert[3]->palette();
    pal.setColor(QPalette::WindowText, utc ? QColor(0, 0, 128) : QColor(128, 0, 0));
    LabelServerWert[3]->setPalette(pal);
}
