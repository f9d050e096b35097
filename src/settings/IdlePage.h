#pragma once

#include "OptionPage.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class UpDown;
struct RunningSettingsData;

// Page 3 of the settings dialog, idle handling: the idle warning with its minutes, its sound
// (with a sound test) and the offer to extend the idle time; the automatic disconnect with
// its minutes, never before the warning, and what follows the disconnect.
class IdlePage : public OptionPage {
    Q_OBJECT
public:
    explicit IdlePage(RegisterPage &page);

    void applyTexts() override;
    // The warning and disconnect from the running settings, their minutes brought into the
    // spinners' ranges (the running minutes take the result); the action after a disconnect
    // from the store.
    void load(RunningSettingsData &s);
    void write(const RunningSettingsData &s) const;
    void apply(RunningSettingsData &s) const;

    // Frame(4), (6) of the window's frames.
    std::array<QGroupBox *, 7> Frame{};
    std::array<QLabel *, 2> Label6{};
    std::array<QCheckBox *, 2> Check_Leerlauf{};
    // Text1(0), (1) with UpDown1(0), (1): warning and disconnect minutes.
    std::array<QLineEdit *, 2> Text1{};
    std::array<UpDown *, 2> UpDown1{};
    std::array<QRadioButton *, 3> OptionWarnung{};
    QPushButton *Command1 = nullptr;
    QCheckBox *CheckReset = nullptr;
    QLabel *Label8 = nullptr;
    std::array<QRadioButton *, 3> Check_Shutdown{};

    // A change of any minute spinner of the dialog (the mail page's too): while both boxes
    // are ticked, the disconnect starts at the warning minutes + 1.
    void UpDown1_Change();

private:
    void Check_Leerlauf_Click(int index);
    void OptionWarnung_Click(int index);
    void Command1_Click();
};
