#pragma once

#include "FormPingPage.h"
#include "TcpipTuning.h"

#include "platform/store/LiveKeys.h"

#include <QWidget>

#include <array>
#include <memory>

class FormPing;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RegisterPage;

// The TCP/IP tuning page of the network diagnostics window: the adapter choice, the
// tuning values of the running Windows family with their recommended and default markers,
// and the save that writes them back in one group and reads them again, so the page shows
// what is in force (the system applies them at once: there is no restart). Where the
// values cannot be changed, Apply is disabled and a line says why. A save that asks the
// desktop for the right returns at once: while the answer is awaited every open page says
// so with its fields and Apply disabled, and reads the values again once it has come, also
// when the page that saved was closed meanwhile. The window's load fills the adapter list
// (AdapterListFill), each activation sets the texts.
class TcpipTuningPage : public QWidget, public FormPingPage {
    Q_OBJECT
public:
    static constexpr int kWidth = 544;
    static constexpr int kHeight = 300;

    // The fourth page of the diagnostics window, for the running family (WinVersion).
    TcpipTuningPage(FormPing &window, RegisterPage &page);
    // family: the WinVersion code the page works for.
    TcpipTuningPage(int32_t family, QWidget *parent = nullptr);
    ~TcpipTuningPage() override;

    void load() override { AdapterListFill(); }
    void applyTexts() override;
    void AdapterListFill();
    void TcpipSettingsRead();
    void RwinListFill();
    void TcpipSettingsSave();

    TcpipTuning &tuning() { return *m_tuning; }
    // A group's caption colour (black when its value is the recommended one).
    QColor groupColour(int frame) const;
    static QColor captionColour(const QWidget *w);

    QComboBox *comMain = nullptr;
    QComboBox *comMTU = nullptr;
    QLabel *Label_Aktuell = nullptr; // the current MSS
    QComboBox *comRCV = nullptr;
    QLineEdit *TextRCV = nullptr;
    QComboBox *comIPMTU = nullptr;
    std::array<QRadioButton *, 2> OptionSlowNet{};
    QComboBox *comTTL = nullptr;
    std::array<QCheckBox *, 2> Check_PMTU{};
    std::array<QRadioButton *, 4> OptionNDICache{};
    QPushButton *Bef_MTUSave = nullptr;
    QPushButton *Bef_Help = nullptr;
    std::array<QGroupBox *, 7> Frame1{};
    std::array<QLabel *, 7> Label2{};
    // Why Apply is disabled, in the place of the notice (Label2 5) while it is; there too,
    // while a save waits for the administrator's password, that it does.
    QLabel *LabelReason = nullptr;
    QLabel *LabelWait = nullptr;

private:
    void setGroupColour(int frame, bool recommended);
    void chooseData(QComboBox *box, int32_t data);
    void colourChoices();
    // Apply is enabled when an adapter is listed and the values may be changed; the fields
    // are disabled while a save waits for its answer.
    void updateApply();
    bool hasAdapter() const;
    // What the page's lists and options choose now.
    TcpipTuning::Choices choices() const;

    int32_t m_family;
    std::unique_ptr<TcpipTuning> m_tuning;
    // Everything but the help button and the notices, disabled as one.
    QWidget *m_fields = nullptr;
};
