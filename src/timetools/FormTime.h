#pragma once

#include "services/ListRecords.h"
#include "ui/SingleWindow.h"
#include "ui/SkinnedWindow.h"

#include <array>
#include <bitset>

class CityMap;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class RegisterHeader;
class RegisterPage;
class TimerObject;

// The time tools window: tab 0 compares the computer clock live with the selected time
// server and synchronises it, tab 1 queries any listed server once, tab 2 is the world clock
// on the map, tab 3 the computer's zone and a city's daylight-saving dates of a year. The
// city list floats over tabs 2 and 3.
class FormTime : public SkinnedWindow, public SingleWindow<FormTime> {
    Q_OBJECT
public:
    static constexpr int kWidth = 764;
    static constexpr int kHeight = 400;
    static constexpr int kTickMs = 980;
    static constexpr int kMapTickMs = 300;
    // LED pictures Image2(0..3).
    enum Led { DarkRed, LitRed, DarkGreen, LitGreen };

    explicit FormTime(QWidget *owner = nullptr);
    ~FormTime() override;

    // Loads and shows the window, or brings the loaded one to the front.
    static void Show(QWidget *owner);

    // Fills the city list, by city (CitySort) or by country, and selects the stored city.
    int16_t CityListeErstellen(bool CitySort);

    void xTimer1_ThatTime();
    void CityClockTick();
    void SyncNow();
    void TimeServerShow();
    void TimeServerQueryOnce();
    void CityShow();

    Led led(int index) const { return m_led[index]; }
    double serverTime() const { return ServerTime; }
    const CityRecord &chosenCity() const { return m_city; }

    RegisterHeader *RegisterTop = nullptr;
    std::array<RegisterPage *, 4> Register{};
    std::array<QLabel *, 26> Label1{};
    std::array<QLineEdit *, 4> TextTime{};
    std::array<QLineEdit *, 2> TextDatum{};
    std::array<QLabel *, 3> Image1{};
    QLabel *Label2 = nullptr;
    QPushButton *synchronisieren = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Bef_exit = nullptr;
    std::array<QPushButton *, 4> Bef_Help{};
    QComboBox *ComboTimeServer = nullptr;
    std::array<QLabel *, 5> LabelServerWert{};
    std::array<QLabel *, 2> LabelTimeZone{};
    QWidget *conCityListe = nullptr;
    QListWidget *Cityliste = nullptr;
    std::array<QRadioButton *, 2> OptionCitySort{};
    CityMap *PicMap = nullptr;
    std::array<QLabel *, 3> LabelZeit{};
    QComboBox *Combo1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QLineEdit *Text2 = nullptr;
    std::array<QWidget *, 4> Listx{};
    TimerObject *xTimer1 = nullptr;
    TimerObject *xTimerMap = nullptr;

protected:
    void onLoad() override;
    void onUnload() override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Activate();
    void setLed(int index, Led led);
    void setValue(int label, const QString &text);
    void showServerTime();
    void showComputerZone();
    void placeCityList(int page);

    double ServerTime = 0;
    int16_t m_serverType = 0;
    int m_ticks = 0;
    bool m_tickOn = false;
    std::array<Led, 3> m_led{DarkRed, DarkRed, DarkRed};
    // Labels of Label1 that show a value instead of their text.
    std::bitset<26> m_valueShown;
    CityRecord m_city;
};
