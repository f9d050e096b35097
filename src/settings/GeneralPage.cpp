/*
 * Lays out the general switches and moves their values between the screen, the settings store, the
 * running settings and the dialog's pending values. The load methods fill the boxes, handlers pass
 * changes of the status window and slow-CPU boxes into the pending values, and the write and apply
 * methods read the remaining boxes when the caller saves. The tip of the day and the language skip
 * that route and are stored when they change.
 */
#include "GeneralPage.h"

#include "PendingSettings.h"

#include "services/AppState.h"
#include "services/AutoStart.h"
#include "services/PlayWave.h"
#include "services/Resources.h"
#include "services/SettingsStore.h"
#include "services/frmSprachen.h"
#include "ui/TabStrip.h"
#include "ui/UiFont.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace OptionControls;

GeneralPage::GeneralPage(RegisterPage &page, PendingSettingsData &pending)
    : OptionPage(page), m_pending(pending)
{
    QWidget *p = &page;
    Frame[9] = place(new QGroupBox(p), 8, 6, 250, 150);
    CheckAuto = check(Frame[9], 10, 20, 232, true);
    CheckProto = check(Frame[9], 10, 45, 232, true);
    CheckSound = check(Frame[9], 10, 70, 232, true);
    chkLoadTipsAtStartup = check(Frame[9], 10, 95, 232, true);
    CheckSlowCpu = check(Frame[9], 10, 120, 232, true);
    CheckSlowCpu->setToolTip(QStringLiteral("slow CPU Option"));
    Frame[8] = place(new QGroupBox(p), 266, 48, 224, 108);
    Check_Status[0] = check(Frame[8], 10, 20, 206);
    Check_Status[1] = check(Frame[8], 22, 42, 194);
    Check_anim = check(Frame[8], 22, 64, 194);
    Check_CPU = check(Frame[8], 22, 86, 194);
    // Ticked before the load, so that loading them unticked runs their handlers.
    for (QCheckBox *c : {Check_Status[0], Check_Status[1], Check_CPU})
        c->setChecked(true);
    Frame[10] = place(new QGroupBox(p), 8, 164, 482, 66);
    lblLangID[0] = label(Frame[10], 10, 28, 150);
    lblLangID[1] = label(Frame[10], 166, 28, 150);
    lblLangID[1]->setFont(designFont(QStringLiteral("Tahoma"), 8.25, true));
    CmdLangID = place(new QPushButton(Frame[10]), 330, 24, 140, 26);

    for (int i = 0; i < 2; ++i)
        onState(Check_Status[size_t(i)], this, "Check_Status_Click",
                [this, i](bool) { Check_Status_Click(i); });
    onState(Check_anim, this, "Check_anim_Click", [this](bool on) { m_pending.StatusANIM = on; });
    onState(CheckSlowCpu, this, "CheckSlowCpu_Click", [this](bool on) { m_pending.SlowCPU = on; });
    onState(chkLoadTipsAtStartup, this, "chkLoadTipsAtStartup_Click", [](bool on) {
        WriteSetting(QStringLiteral("Optionen"), QStringLiteral("Tipps"), on ? 1 : 0);
    });
    connect(CmdLangID, &QPushButton::clicked, this,
            [this] { handle("CmdLangID_Click", [this] { CmdLangID_Click(); }); });
}

void GeneralPage::applyTexts()
{
    Frame[9]->setTitle(text(130));
    showText(CheckAuto, 1009);
    showText(CheckProto, 1010);
    showText(CheckSound, 1011);
    showText(chkLoadTipsAtStartup, 1012);
    showText(CheckSlowCpu, 1042);
    Frame[8]->setTitle(text(1013));
    showText(Check_Status[0], 1014);
    showText(Check_Status[1], 1015);
    showText(Check_anim, 1016);
    showText(Check_CPU, 1017);
    Frame[10]->setTitle(text(1018));
    showText(lblLangID[0], 1019);
    showText(lblLangID[1], 1);
    showText(CmdLangID, 1020);
}

void GeneralPage::loadTipOfTheDay()
{
    // Any stored number but 0 ticks the box, while the handler writes back only 1 or 0.
    setBox(chkLoadTipsAtStartup,
           ReadNumber(QStringLiteral("Optionen"), QStringLiteral("Tipps"), 1, 3).toInt() != 0);
}

void GeneralPage::loadSwitches(const RunningSettingsData &s)
{
    setBox(CheckSound, s.SoundOn);
    // Without wave output the box is greyed but keeps its tick, so saving still writes the loaded
    // sound choice.
    CheckSound->setEnabled(WaveOutputAvailable());
    setBox(CheckProto, s.Bericht);
    setBox(Check_CPU, s.AnzCPU);

    // Each pending value is set directly as well as through its box, because a box's handler runs
    // only when the tick changes. With StatusTOP on, for example, the box is still ticked from the
    // constructor, no handler runs, and the direct copy alone brings the value over.
    m_pending.StatusON = s.StatusON;
    setBox(Check_Status[0], m_pending.StatusON);
    m_pending.StatusTOP = s.StatusTOP;
    setBox(Check_Status[1], m_pending.StatusTOP);
    m_pending.StatusANIM = s.StatusANIM;
    setBox(Check_anim, m_pending.StatusANIM);
    m_pending.SlowCPU = s.SlowCPU;
    setBox(CheckSlowCpu, m_pending.SlowCPU);
}

void GeneralPage::loadAutoStart()
{
    setBox(CheckAuto, AutoStart());
}

void GeneralPage::writeAutoStart() const
{
    AutoStart(CheckAuto->isChecked());
}

void GeneralPage::writeSoundAndReport() const
{
    WriteSetting(QStringLiteral("Global"), QStringLiteral("SoundOn"), CheckSound->isChecked());
    WriteSetting(QStringLiteral("Global"), QStringLiteral("Bericht"), CheckProto->isChecked());
}

void GeneralPage::writeCpuDial() const
{
    // Check_CPU has no pending value: the box itself holds the choice until it is saved, even
    // while Check_Status[0] has it disabled.
    WriteSetting(QStringLiteral("Global"), QStringLiteral("AnzCPU"), Check_CPU->isChecked());
}

void GeneralPage::applySoundAndReport(RunningSettingsData &s) const
{
    s.SoundOn = CheckSound->isChecked();
    s.Bericht = CheckProto->isChecked();
}

void GeneralPage::applyCpuDial(RunningSettingsData &s) const
{
    s.AnzCPU = Check_CPU->isChecked();
}

// Box 1 only records its state; box 0 also decides whether the boxes that depend on it can be
// used. Disabling them does not clear their ticks, so turning box 0 off and on again brings back
// the earlier choices.
void GeneralPage::Check_Status_Click(int index)
{
    const bool on = Check_Status[size_t(index)]->isChecked();
    if (index == 1) {
        m_pending.StatusTOP = on;
        return;
    }
    m_pending.StatusON = on;
    for (QWidget *w : {static_cast<QWidget *>(Check_Status[1]), static_cast<QWidget *>(Check_anim),
                       static_cast<QWidget *>(Check_CPU)})
        w->setEnabled(on);
}

void GeneralPage::CmdLangID_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The page may be destroyed while SelectLanguage runs, so this pointer is checked before a
    // member is touched. Both ways out restore the cursor, since Qt stacks override cursors and
    // each one set needs its own restore.
    QPointer<GeneralPage> alive(this);
    const QString file = SelectLanguage(false);
    if (!alive) {
        QApplication::restoreOverrideCursor();
        return;
    }
    if (!file.isEmpty() && file != NotSetMarker) {
        // The chosen library replaces the loaded one only once it is known to load.
        Resources trial;
        trial.Load(file);
        if (trial.isLoaded())
            AppResources().Load(file);
    }
    // Reached even when no new library was loaded, so the number comes from whichever library is
    // now in use. A number of 0 or below becomes 3 before it is stored.
    const int32_t number = LanguageNumber(AppResources());
    LanguageIndex() = number > 0 ? number : 3;
    WriteSetting(QStringLiteral("Global"), QStringLiteral("LangID"), LanguageIndex());
    if (languageChanged)
        languageChanged();
    QApplication::restoreOverrideCursor();
}
