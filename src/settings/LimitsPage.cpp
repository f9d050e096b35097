/*
 * Edits volume and time limits per connection on a working list of records that the dialog owns.
 * Choosing a connection shows its record in the controls, and each control's handler writes a
 * user's change straight back into that record, so write() needs only the list and never looks at
 * the controls. The entries of ComboProv must be set before load() builds the list, because a
 * record is found by the index of its entry. Two flags keep the handlers from acting on changes
 * the page makes itself.
 */
#include "LimitsPage.h"

#include "LimitsView.h"
#include "UpDown.h"

#include "services/PlayWave.h"
#include "services/SettingsStore.h"
#include "ui/TabStrip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

using namespace OptionControls;

LimitsPage::LimitsPage(RegisterPage &page, QList<AlarmLimitRecord> &records)
    : OptionPage(page), m_records(records)
{
    QWidget *p = &page;
    FrameAlarm[0] = place(new QGroupBox(p), 8, 6, 482, 272);
    QWidget *f = FrameAlarm[0];
    ComboProv = place(new QComboBox(f), 10, 22, 240, 24);
    CheckAlarmProv = check(f, 262, 24, 210);
    FrameVol[0] = place(new QGroupBox(f), 10, 56, 226, 110);
    optionGroup(this, OptionAlarmVol, FrameVol[0], 10, 22, 200, 30);
    // The button spans x 10 to 30, which leaves the rest of its row to the volume box starting at
    // 32; the time row below is built the same way.
    OptionAlarmVol[1]->setFixedWidth(20);
    TextVol = place(new QLineEdit(FrameVol[0]), 32, 52, 100, 22);
    TextVol->setAlignment(Qt::AlignRight);
    TextVol->setMaxLength(15);
    ComboME = place(new QComboBox(FrameVol[0]), 138, 51, 80, 24);
    FrameVol[1] = place(new QGroupBox(f), 246, 56, 226, 110);
    optionGroup(this, OptionAlarmTime, FrameVol[1], 10, 22, 200, 30);
    OptionAlarmTime[1]->setFixedWidth(20);
    const int32_t tops[3] = {LimitsView::kMaxHours, 59, 59};
    for (int i = 0; i < 3; ++i) {
        const int x = 32 + 62 * i;
        TimeEdit[size_t(i)] = place(new QLineEdit(FrameVol[1]), x, 52, 38, 22);
        TimeEdit[size_t(i)]->setAlignment(Qt::AlignCenter);
        TimeEdit[size_t(i)]->setMaxLength(3);
        TimeEdit[size_t(i)]->installEventFilter(this);
        UpDown2[size_t(i)] =
            place(new UpDown(FrameVol[1], TimeEdit[size_t(i)], 0, tops[i], i == 0 ? 3 : 2), x + 38,
                  52, 14, 22);
        // The hour, minute and second boxes use label slots 1, 3 and 4, the same slots
        // applyTexts() fills; 0 and 2 stay null.
        LabelAlarm[size_t(i == 0 ? 1 : i == 1 ? 3 : 4)] = label(FrameVol[1], x, 78, 60);
    }
    TextVol->installEventFilter(this);
    FrameAlarm[1] = place(new QGroupBox(f), 10, 172, 462, 92);
    optionGroup(this, OptionAlarmArt, FrameAlarm[1], 10, 20, 440, 22);
    // The warning choices stay off until a record is shown or the alarm box changes, since they
    // apply only to a ticked alarm.
    for (QRadioButton *b : OptionAlarmArt)
        b->setEnabled(false);

    connect(ComboProv, &QComboBox::currentIndexChanged, this,
            [this] { handle("ComboProv_Click", [this] { ComboProv_Click(); }); });
    onState(CheckAlarmProv, this, "CheckAlarmProv_Click", [this](bool) { CheckAlarmProv_Click(); });
    for (int i = 0; i < 3; ++i)
        onSelect(OptionAlarmArt[size_t(i)], this, "OptionAlarmArt_Click",
                 [this] { OptionAlarmArt_Click(); });
    for (int i = 0; i < 2; ++i) {
        onSelect(OptionAlarmVol[size_t(i)], this, "OptionAlarmVol_Click",
                 [this] { OptionAlarmVol_Click(); });
        onSelect(OptionAlarmTime[size_t(i)], this, "OptionAlarmTime_Click",
                 [this] { OptionAlarmTime_Click(); });
    }
    connect(TextVol, &QLineEdit::textChanged, this,
            [this] { handle("TextVol_Change", [this] { TextVol_Change(); }); });
    connect(ComboME, &QComboBox::currentIndexChanged, this,
            [this] { handle("ComboME_Click", [this] { ComboME_Click(); }); });
    for (int i = 0; i < 3; ++i) {
        connect(TimeEdit[size_t(i)], &QLineEdit::textChanged, this,
                [this, i] { handle("TimeEdit_Change", [this, i] { TimeEdit_Change(i); }); });
        // The arrows add just the sound here; the record takes a new time through the textChanged
        // signal of the box.
        for (auto signal : {&UpDown::UpClick, &UpDown::DownClick})
            connect(UpDown2[size_t(i)], signal, this, [] { PlayWave(Sound::Click); });
    }
}

void LimitsPage::applyTexts()
{
    FrameAlarm[0]->setTitle(text(1080));
    showText(CheckAlarmProv, 1081);
    FrameVol[0]->setTitle(text(1082));
    showText(OptionAlarmVol[0], 1083);
    FrameVol[1]->setTitle(text(1084));
    showText(OptionAlarmTime[0], 1083);
    showText(LabelAlarm[1], 50);
    showText(LabelAlarm[3], 52);
    showText(LabelAlarm[4], 54);
    FrameAlarm[1]->setTitle(text(40));
    showText(OptionAlarmArt[0], 1085);
    showText(OptionAlarmArt[1], 1086);
    showText(OptionAlarmArt[2], 1087);
}

void LimitsPage::setConnections(const QStringList &names)
{
    // Adding entries to an empty combo box selects the first one, which would run ComboProv_Click
    // before the records are loaded. Going back to -1 leaves nothing selected, so choosing entry 0
    // later counts as a change and shows its record.
    const QSignalBlocker quiet(ComboProv);
    ComboProv->addItems(names);
    ComboProv->setCurrentIndex(-1);
}

void LimitsPage::fillUnits()
{
    // Filling the list selects a unit, and that must not reach ComboME_Click as if the user had
    // changed it.
    const QSignalBlocker quiet(ComboME);
    for (const char *unit : LimitsView::kUnits)
        ComboME->addItem(QLatin1String(unit));
    ComboME->setCurrentIndex(0);
}

void LimitsPage::load(const QString &defaultEntry)
{
    if (ComboProv->count() == 0)
        return;
    m_records.clear();
    for (int i = 0; i < ComboProv->count(); ++i)
        m_records.append(AlarmLimitRecord{ComboProv->itemText(i)});
    // Record i is loaded before entry i is selected, because the selection runs ComboProv_Click at
    // once and shows that record. The loop goes on after a match, so the remaining records are
    // loaded too.
    for (int i = 0; i < ComboProv->count(); ++i) {
        m_records[i] = LoadAlarmLimit(ComboProv->itemText(i));
        if (ComboProv->itemText(i) == defaultEntry)
            ComboProv->setCurrentIndex(i);
    }
}

void LimitsPage::selectFirstConnection()
{
    if (ComboProv->count() > 0) {
        ComboProv->setCurrentIndex(0);
        ComboProv->repaint();
    } else {
        // Without a connection there is no record to act on.
        FrameAlarm[0]->setEnabled(false);
    }
}

void LimitsPage::write() const
{
    // m_records is a reference and stays non-const even in a const method; without as_const the
    // loop could detach the list and copy it.
    for (const AlarmLimitRecord &r : std::as_const(m_records)) {
        const QString section = AlarmLimitSection(r.Name);
        WriteSetting(section, QStringLiteral("AlarmActiv"), r.AlarmActiv);
        WriteSetting(section, QStringLiteral("VolActiv"), r.VolActiv);
        WriteSetting(section, QStringLiteral("vol"), r.vol);
        WriteSetting(section, QStringLiteral("ZeitActiv"), r.ZeitActiv);
        WriteSetting(section, QStringLiteral("Zeit"), r.Zeit);
        WriteSetting(section, QStringLiteral("Warnung"), r.Warnung);
    }
}

bool LimitsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == TextVol || watched == TimeEdit[0] ||
                                              watched == TimeEdit[1] || watched == TimeEdit[2])) {
        // Only what types a character meets the filter (and pasting, which types text): Enter,
        // Tab, Esc, Backspace and the keys that select, copy or cut do what they do anywhere.
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString typed = key->text();
        // A key held with Ctrl (not Ctrl+Alt, which may stand for AltGr) is a shortcut.
        const Qt::KeyboardModifiers mods = key->modifiers();
        const bool shortcut = (mods & Qt::MetaModifier) ||
                              ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier));
        const bool character = !typed.isEmpty() && typed.at(0).isPrint() && !shortcut;
        // The range is spelled out because QChar's own digit test also accepts digits of other
        // scripts. An empty text passes as digits, but a key without text is not a character and
        // goes through anyway.
        const bool digits = std::all_of(typed.begin(), typed.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        if ((character && !digits) || key->matches(QKeySequence::Paste)) {
            PlayWave(Sound::Click);
            // Returning true ends the event here, so the box never receives the key.
            return true;
        }
    }
    return OptionPage::eventFilter(watched, event);
}

// Gives null while nothing is selected or the records are not loaded yet, which lets the handlers
// run during setup without effect. The pointer leads into the list, so fetch it anew in each
// handler and do not keep it across a change of the list.
AlarmLimitRecord *LimitsPage::selectedRecord()
{
    const int k = ComboProv->currentIndex();
    return k >= 0 && k < m_records.size() ? &m_records[k] : nullptr;
}

void LimitsPage::ComboProv_Click()
{
    const AlarmLimitRecord *r = selectedRecord();
    if (!r)
        return;
    const LimitsView::Shown v = LimitsView::show(*r, LimitsView::kiloFactor());
    // Setting the controls below runs their handlers. Without this flag, showing a record with a
    // limit but its alarm off would pass through alarmBoxFollowsLimits() and switch the alarm on
    // in the record.
    m_showingRecord = true;
    CheckAlarmProv->setChecked(v.alarm);
    OptionAlarmVol[v.volumeLimit ? 1 : 0]->setChecked(true);
    {
        const QSignalBlocker quiet(ComboME);
        ComboME->setCurrentIndex(v.unit);
    }
    TextVol->setText(v.volume);
    OptionAlarmTime[v.timeLimit ? 1 : 0]->setChecked(true);
    for (int i = 0; i < 3; ++i)
        TimeEdit[size_t(i)]->setText(v.time[size_t(i)]);
    selectOption(OptionAlarmArt, v.warning);
    m_showingRecord = false;
    // The enable rules hold also where no value changed.
    for (QRadioButton *b : OptionAlarmArt)
        b->setEnabled(CheckAlarmProv->isChecked());
    TextVol->setEnabled(OptionAlarmVol[1]->isChecked());
    ComboME->setEnabled(OptionAlarmVol[1]->isChecked());
    for (int i = 0; i < 3; ++i)
        UpDown2[size_t(i)]->setEnabled(OptionAlarmTime[1]->isChecked());
}

void LimitsPage::CheckAlarmProv_Click()
{
    const bool on = CheckAlarmProv->isChecked();
    for (QRadioButton *b : OptionAlarmArt)
        b->setEnabled(on);
    // The buttons above follow the box in both cases, but the record changes only when the user,
    // not ComboProv_Click, moved it.
    if (AlarmLimitRecord *r = selectedRecord(); r && !m_showingRecord)
        r->AlarmActiv = on;
}

void LimitsPage::OptionAlarmArt_Click()
{
    AlarmLimitRecord *r = selectedRecord();
    const int i = selectedOption(OptionAlarmArt);
    if (r && i >= 0 && !m_showingRecord)
        LimitsView::applyWarning(*r, i);
}

void LimitsPage::OptionAlarmVol_Click()
{
    const bool on = OptionAlarmVol[1]->isChecked();
    TextVol->setEnabled(on);
    ComboME->setEnabled(on);
    if (AlarmLimitRecord *r = selectedRecord(); r && !m_showingRecord) {
        r->VolActiv = on;
        alarmBoxFollowsLimits();
    }
}

void LimitsPage::OptionAlarmTime_Click()
{
    const bool on = OptionAlarmTime[1]->isChecked();
    for (UpDown *u : UpDown2)
        u->setEnabled(on);
    if (AlarmLimitRecord *r = selectedRecord(); r && !m_showingRecord) {
        r->ZeitActiv = on;
        alarmBoxFollowsLimits();
    }
}

// Ties the alarm to the limits whenever one is switched: with volume and time both on, dropping
// volume keeps the alarm, and dropping time as well clears it. The user can still change the box
// by hand until the next switch.
void LimitsPage::alarmBoxFollowsLimits()
{
    CheckAlarmProv->setChecked(OptionAlarmVol[1]->isChecked() || OptionAlarmTime[1]->isChecked());
    // setChecked() signals nothing when the tick stays the same, so the handler is called directly
    // to bring the record and the buttons into line. After a real change it runs a second time
    // with the same result.
    CheckAlarmProv_Click();
}

void LimitsPage::TextVol_Change()
{
    // The last argument separates the two callers of applyVolume: true for an edited number, false
    // when ComboME_Click reports a new unit.
    if (AlarmLimitRecord *r = selectedRecord(); r && !m_showingRecord)
        LimitsView::applyVolume(*r, TextVol->text(), ComboME->currentIndex(),
                                LimitsView::kiloFactor(), true);
}

void LimitsPage::ComboME_Click()
{
    if (AlarmLimitRecord *r = selectedRecord(); r && !m_showingRecord)
        LimitsView::applyVolume(*r, TextVol->text(), ComboME->currentIndex(),
                                LimitsView::kiloFactor(), false);
}

void LimitsPage::TimeEdit_Change(int index)
{
    if (m_timeBusy)
        return;
    // setText() below fires textChanged again and would re-enter this handler. If clampTimeBox
    // turned 75 into 59, the nested call returns at the check above, and the record is updated
    // once, from the corrected text.
    m_timeBusy = true;
    QLineEdit *box = TimeEdit[size_t(index)];
    const QString clamped = LimitsView::clampTimeBox(index, box->text());
    if (clamped != box->text())
        box->setText(clamped);
    // The record keeps one time value, so a change in any box passes all three.
    if (AlarmLimitRecord *r = selectedRecord(); r && !m_showingRecord)
        LimitsView::applyTime(*r, {TimeEdit[0]->text(), TimeEdit[1]->text(), TimeEdit[2]->text()});
    m_timeBusy = false;
}
