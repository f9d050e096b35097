#pragma once

#include "services/AlarmLimit.h"
#include "shell/mnu_FO.h"
#include "ui/SkinnedWindow.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QTextEdit;
class RegisterHeader;
class RegisterPage;
class StartListView;
class UpDown;

// The settings dialog: eight pages under a tab strip (0 general, 1 mail check, 2 clock
// synchronisation, 3 idle handling, 4 display, 5 limits per connection, 6 start lists,
// 7 information) and Cancel, OK and Apply. It opens on the page MarkerOption names. Loading
// fills the pages from the running settings, the mail accounts and the store; OK and Apply
// write every setting and apply it to the running program at once. The language, the tip of
// the day, the start lists' files and the mail accounts of the running program change at
// once, without OK or Apply.
class FormOption : public SkinnedWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 555;
    static constexpr int kHeight = 375;
    static constexpr int kPages = 8;

    // The values the general and display pages hold until they are saved.
    struct Pending {
        bool StatusON = false;
        bool StatusTOP = false;
        bool StatusANIM = false;
        bool SlowCPU = false;
        bool mod1000 = false;
        int32_t ModemSpeed = 0;
        int16_t LEDColor = 0;
        int16_t StatusCOLOR = 1;
    };

    explicit FormOption(QWidget *owner = nullptr);
    ~FormOption() override;

    // The loaded dialog, nullptr while none is.
    static FormOption *current();
    // Loads and shows the dialog, or brings the loaded one to the front on its page.
    static void Show(QWidget *owner);

    // The start lists' operations, also called by their context menu.
    void StartListEntry_Add(int16_t index);
    void StartListEntry_Del(int16_t index);
    // Writes every setting and applies it; false (with the error shown) when nothing was
    // written.
    bool Einstellungen_sichern();
    void StartListEntry_Edit(int16_t index, int16_t verb);

    void Einstellungen_laden();
    void StartList_Refresh(int16_t n);
    void Register_Paint(int page);
    void Bef_exit_Click(int index);
    void CmdLangID_Click();
    void Bef_MailEdit_Click(int index);

    Pending PendingSettings;
    // Record i + 1 belongs to entry i of ComboProv.
    QList<AlarmLimitRecord> DialogAlarmLimits;
    // The entry the start lists' context menu acts on; "" while none.
    QString CurrentStartEntry;
    mnu_FO &startListMenu() { return m_menu; }
    // Pops the start lists' menu up at a screen point for a list and carries out the choice.
    std::function<void(const QPoint &at, int16_t list)> popupStartListMenu;
    int currentPage() const { return m_currentPage; }

    // Frame.
    RegisterHeader *RegisterTop = nullptr;
    std::array<RegisterPage *, kPages> Register{};
    std::array<QPushButton *, 3> Bef_exit{};
    std::array<QPushButton *, kPages> Bef_Help{};
    std::array<QLabel *, 6> LOGOImage{};
    std::array<QLineEdit *, 3> Text1{};
    std::array<UpDown *, 3> UpDown1{};
    QLabel *MailIndex = nullptr;
    QLabel *ListStartIndex = nullptr;
    std::array<QGroupBox *, 11> Frame{};

    // Page 0.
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

    // Page 1.
    QLabel *Label7 = nullptr;
    QCheckBox *CheckEMail = nullptr;
    std::array<QLabel *, 8> Label5{};
    QComboBox *ProvCombo = nullptr;
    QLineEdit *EMailText = nullptr;
    QListWidget *List1 = nullptr;
    std::array<QPushButton *, 3> Bef_MailEdit{};

    // Page 2.
    QCheckBox *CheckATime = nullptr;
    std::array<QRadioButton *, 2> Option2{};
    std::array<QRadioButton *, 2> Option4{};
    QComboBox *ComboTimeServer = nullptr;
    std::array<QLabel *, 6> LabelTimeServer{};
    std::array<QLabel *, 4> LabelServerWert{};

    // Page 3.
    std::array<QLabel *, 2> Label6{};
    std::array<QCheckBox *, 2> Check_Leerlauf{};
    std::array<QRadioButton *, 3> OptionWarnung{};
    QPushButton *Command1 = nullptr;
    QCheckBox *CheckReset = nullptr;
    QLabel *Label8 = nullptr;
    std::array<QRadioButton *, 3> Check_Shutdown{};

    // Page 4.
    std::array<QLabel *, 2> Label4{};
    QComboBox *Combo_Schema = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QFrame *Shape1 = nullptr;
    std::array<QFrame *, 2> Line1{};
    QComboBox *Combo_LED = nullptr;
    QLabel *Image1 = nullptr;
    std::array<QLabel *, 5> LED1{};
    QLabel *Label3 = nullptr;
    QComboBox *Combo_Speed = nullptr;
    std::array<QRadioButton *, 2> Option1{};

    // Page 5.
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

    // Page 6.
    std::array<QLabel *, 3> Label9{};
    std::array<StartListView *, 3> lvwIcons{};
    QCheckBox *chkDetails = nullptr;

    // Page 7.
    QLabel *Image3 = nullptr;
    std::array<QPushButton *, 2> Option3{};
    QTextEdit *Text2 = nullptr;

protected:
    void onLoad() override;
    void onUnload() override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    template <class F> void handle(const char *source, F &&f);
    void buildGeneralPage();
    void buildMailPage();
    void buildClockPage();
    void buildIdlePage();
    void buildDisplayPage();
    void buildLimitsPage();
    void buildStartListPage();
    void buildInfoPage();
    void connectHandlers();

    // Page handlers.
    void Check_Status_Click(int index);
    void Check_Leerlauf_Click(int index);
    void UpDown1_Change();
    void OptionWarnung_Click(int index);
    void Command1_Click();
    void CheckATime_Click();
    void ComboTimeServer_Click();
    void Combo_Schema_Click();
    void Combo_LED_Click();
    void fillSchemeAndLedLists();
    void Option3_Click(int index);
    void List1_Click();
    void List1_ItemCheck(QListWidgetItem *item);
    void CheckEMail_Click();
    void ProvCombo_Click();
    void showAccountState(QListWidgetItem *item);
    void ComboProv_Click();
    void CheckAlarmProv_Click();
    void OptionAlarmArt_Click();
    void OptionAlarmVol_Click();
    void OptionAlarmTime_Click();
    void alarmBoxFollowsLimits();
    void TextVol_Change();
    void ComboME_Click();
    void TimeEdit_Change(int index);
    AlarmLimitRecord *selectedRecord();
    void startListPressed(int16_t n, Qt::MouseButton button, int row, const QPoint &global);
    void startListDropped(int16_t n, const QStringList &paths, bool copy);

    // The writes of a save, in one store transaction; the running copies follow only once
    // they are stored.
    void writeSettings();
    void applySettings();

    int m_currentPage = 0;
    bool m_timeBusy = false;
    // True while a record is being shown: the boxes' handlers then leave it alone.
    bool m_showingRecord = false;
    bool m_loading = false;
    QHash<QString, QPair<QIcon, QIcon>> m_icons;
    QHash<QString, QString> m_iconDates;
    mnu_FO m_menu;
    Qt::MouseButton m_listButton = Qt::NoButton;
};
