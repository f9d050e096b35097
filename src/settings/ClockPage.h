#pragma once

#include "OptionPage.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
struct RunningSettingsData;

// Page 2 of the settings dialog, clock synchronisation: whether the clock is synchronised
// automatically, when (at connection set-up or in idle time) and how often (once a day or
// once a run), and the time server with its details from the time-server list.
class ClockPage : public OptionPage {
    Q_OBJECT
public:
    explicit ClockPage(RegisterPage &page);

    void applyTexts() override;
    // The choices from the running settings, the servers from their list.
    void load(const RunningSettingsData &s);
    // The choices into the store; a group without a selected button keeps the running value.
    void write(const RunningSettingsData &s) const;
    void apply(RunningSettingsData &s) const;

    QCheckBox *CheckATime = nullptr;
    std::array<QRadioButton *, 2> Option2{};
    std::array<QRadioButton *, 2> Option4{};
    QComboBox *ComboTimeServer = nullptr;
    std::array<QLabel *, 6> LabelTimeServer{};
    std::array<QLabel *, 4> LabelServerWert{};

private:
    void CheckATime_Click();
    void ComboTimeServer_Click();
};
