#pragma once

#include "OptionPage.h"

#include "services/AlarmLimit.h"

#include <QList>
#include <QStringList>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class UpDown;

// Page 5 of the settings dialog, limits per connection: for the connection chosen, the
// volume and online-time quotas, whether the limit alarm is on and how often it warns. The
// page edits only the dialog's working copy of the limit records, record i for entry i of
// ComboProv (LimitsView shows a record and turns the boxes back into it); saving writes them.
class LimitsPage : public OptionPage {
    Q_OBJECT
public:
    LimitsPage(RegisterPage &page, QList<AlarmLimitRecord> &records);

    void applyTexts() override;
    // The connections of ComboProv (none selected) and the units of the volume.
    void setConnections(const QStringList &names);
    void fillUnits();
    // Each connection's record from the store; the default entry is shown.
    void load(const QString &defaultEntry);
    // Shows the first connection; without one the page is switched off.
    void selectFirstConnection();
    // Every record into its key.
    void write() const;

    std::array<QGroupBox *, 2> FrameAlarm{};
    QComboBox *ComboProv = nullptr;
    QCheckBox *CheckAlarmProv = nullptr;
    std::array<QRadioButton *, 3> OptionAlarmArt{};
    std::array<QGroupBox *, 2> FrameVol{};
    std::array<QRadioButton *, 2> OptionAlarmVol{};
    QLineEdit *TextVol = nullptr;
    QComboBox *ComboME = nullptr;
    std::array<QRadioButton *, 2> OptionAlarmTime{};
    std::array<QLineEdit *, 3> TimeEdit{};
    std::array<UpDown *, 3> UpDown2{};
    std::array<QLabel *, 5> LabelAlarm{};

protected:
    // Only digits and Backspace go into the volume and time boxes.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AlarmLimitRecord *selectedRecord();
    void ComboProv_Click();
    void CheckAlarmProv_Click();
    void OptionAlarmArt_Click();
    void OptionAlarmVol_Click();
    void OptionAlarmTime_Click();
    void alarmBoxFollowsLimits();
    void TextVol_Change();
    void ComboME_Click();
    void TimeEdit_Change(int index);

    QList<AlarmLimitRecord> &m_records;
    bool m_timeBusy = false;
    // True while a record is being shown: the boxes' handlers then leave it alone.
    bool m_showingRecord = false;
};
