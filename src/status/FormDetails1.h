#pragma once

#include "DetailsTexts.h"

#include "ui/SingleWindow.h"
#include "ui/SkinnedWindow.h"

#include <array>

struct SaveRecord;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The connection details window: the line error counters, frames, compression, bytes and
// speed, and the name, device, addresses, start, duration, idle time and account data of
// the running or last connection, as the connection data object gives its record.
class FormDetails1 : public SkinnedWindow, public SingleWindow<FormDetails1> {
    Q_OBJECT
public:
    static constexpr int kWidth = 544;
    static constexpr int kHeight = 332;

    explicit FormDetails1(QWidget *owner = nullptr);

    // Fills the value labels from a connection's record.
    void fill(const SaveRecord &record);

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

// Refills the details window from the record of the running or last connection
// (cRAS_Data::lastRecord) and shows it when it is not visible; without a record an open one
// closes and nothing is shown. Unless mute, a refresh
// while offline first tells that the data is that of the last connection.
void Details_Aktualisieren(bool mute);
