#pragma once

#include "OptionPage.h"

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
struct PendingSettingsData;
struct RunningSettingsData;

// Page 0 of the settings dialog, general: start with the desktop, the details window after
// a connection, sounds, the tip of the day, no window animations; the status window's
// switches (open at connect, on top, page cycling, CPU dial), which wait in the pending
// values; the language choice. The tip of the day and the language change at once.
class GeneralPage : public OptionPage {
    Q_OBJECT
public:
    GeneralPage(RegisterPage &page, PendingSettingsData &pending);

    void applyTexts() override;

    // Loading: the tip of the day (its handler stores it at once); the sound, details and
    // CPU boxes and the status window's pending switches; the autostart box.
    void loadTipOfTheDay();
    void loadSwitches(const RunningSettingsData &s);
    void loadAutoStart();
    // Saving, each step on its own: the autostart, the sound and details switches, the CPU
    // dial; the same into the running copies.
    void writeAutoStart() const;
    void writeSoundAndReport() const;
    void writeCpuDial() const;
    void applySoundAndReport(RunningSettingsData &s) const;
    void applyCpuDial(RunningSettingsData &s) const;

    void CmdLangID_Click();
    // The window's texts after a language was chosen.
    std::function<void()> languageChanged;

    // Frame(8), (9), (10) of the window's frames.
    std::array<QGroupBox *, 11> Frame{};
    QCheckBox *CheckAuto = nullptr;
    QCheckBox *CheckProto = nullptr;
    QCheckBox *CheckSound = nullptr;
    QCheckBox *chkLoadTipsAtStartup = nullptr;
    QCheckBox *CheckSlowCpu = nullptr;
    std::array<QCheckBox *, 2> Check_Status{};
    QCheckBox *Check_anim = nullptr;
    QCheckBox *Check_CPU = nullptr;
    std::array<QLabel *, 2> lblLangID{};
    QPushButton *CmdLangID = nullptr;

private:
    void Check_Status_Click(int index);

    PendingSettingsData &m_pending;
};
