#pragma once

#include "OptionPage.h"

#include <array>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
struct PendingSettingsData;
struct RunningSettingsData;

// Page 4 of the settings dialog, display: the status window's colour scheme with its
// preview, the LED colour with its sample digit, the line speed and the kilo factor. Every
// choice waits in the pending values; the program changes only once they are saved.
class DisplayPage : public OptionPage {
    Q_OBJECT
public:
    DisplayPage(RegisterPage &page, PendingSettingsData &pending);

    void applyTexts() override;
    // The pending kilo factor, line speed, scheme and LED colour from the running settings,
    // and the controls that show them.
    void load(const RunningSettingsData &s);

    // Frame(1), (3), (5) of the window's frames.
    std::array<QGroupBox *, 6> Frame{};
    std::array<QLabel *, 2> Label4{};
    QComboBox *Combo_Schema = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QFrame *Shape1 = nullptr;
    std::array<QFrame *, 2> Line1{};
    QComboBox *Combo_LED = nullptr;
    QLabel *Image1 = nullptr;
    // The hidden sample digit of each LED colour.
    std::array<QLabel *, 5> LED1{};
    QLabel *Label3 = nullptr;
    QComboBox *Combo_Speed = nullptr;
    std::array<QRadioButton *, 2> Option1{};

private:
    void Combo_Schema_Click();
    void Combo_LED_Click();
    void fillSchemeAndLedLists();

    PendingSettingsData &m_pending;
};
