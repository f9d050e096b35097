#pragma once

#include "DetailsTexts.h"

#include "ui/SkinnedWindow.h"

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The connection details window: the line error counters, frames, compression, bytes and
// speed, and the name, device, addresses, start, duration, idle time and account data of
// the running or last connection, all taken from the saved record in the registry.
class FormDetails1 : public SkinnedWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 332;

    explicit FormDetails1(QWidget *owner = nullptr);

    // The loaded details window, nullptr while none is loaded.
    static FormDetails1 *current();

    // Fills the value labels from the fields of a save record.
    void fill(const QStringList &fields);

    std::array<QLabel *, 31> Label1{};
    std::array<QLabel *, DetailsTexts::kValues> DUN1{};
    // The password row: never filled and never shown, so no password reaches the screen.
    QCheckBox *Check1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Bef_exit = nullptr;

protected:
    void onLoad() override;
    void changeEvent(QEvent *event) override;

private:
    void applyTexts();
};

// Refills the details window from the saved record and shows it when it is not visible;
// an empty or missing record closes an open one and shows nothing. Unless mute, a refresh
// while offline first tells that the data is that of the last connection.
void Details_Aktualisieren(bool mute);
