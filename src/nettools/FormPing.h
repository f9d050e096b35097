#pragma once

#include "FormPingPage.h"
#include "ToolDial.h"

#include "ui/SingleWindow.h"
#include "ui/SkinnedWindow.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class RegisterHeader;
class RegisterPage;
class ResultBox;

// The network diagnostics window: ping (page 0), trace route (1), whois (2) and the TCP/IP
// values (3) on a tab strip, one address bar shared by pages 0 to 2, a result box each with
// print and save. It opens on the page the tray menu put into MarkerOption.
class FormPing : public SkinnedWindow, public SingleWindow<FormPing> {
    Q_OBJECT
public:
    static constexpr int kPages = 4;
    static constexpr int kToolPages = 3;
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 440;

    explicit FormPing(QWidget *owner = nullptr);
    ~FormPing() override;

    // Opens the window, or brings the open one to the front.
    static void Show(QWidget *owner);

    // Tab strip and pages.
    RegisterHeader *RegisterTop = nullptr;
    std::array<RegisterPage *, kPages> Register{};
    // Pages 0 to 2.
    std::array<ResultBox *, kToolPages> Text1{};
    std::array<QPushButton *, kToolPages> Bef_PING{};
    std::array<QPushButton *, kToolPages> Bef_Print{};
    std::array<QPushButton *, kToolPages> Bef_SAVE{};
    std::array<QPushButton *, kToolPages> Bef_Help{};
    std::array<QCheckBox *, kToolPages> CheckGeneric{};
    std::array<QCheckBox *, kToolPages> CheckCountry{};
    std::array<QWidget *, kToolPages> AdressDummy{};
    // Prompts: 0 and 3 input of pages 0 and 1, 1 echoes, 2 and 5 bytes, 4 input of page 2.
    std::array<QLabel *, 6> Label1{};
    QComboBox *ComboPingLoops = nullptr;
    std::array<QComboBox *, 2> Combo1{};
    // The address bar.
    QWidget *ConAdresse = nullptr;
    QLabel *LabelAdress = nullptr;
    QComboBox *BoxHost = nullptr;
    QComboBox *BoxDomain = nullptr;
    QComboBox *BoxTopLevel = nullptr;
    QPushButton *Bef_exit = nullptr;

    // The window's operations, by their click events.
    void PingTraceRun(int tab);
    void ResultPrint(int tab);
    void ResultSave(int tab);
    void TopLevelListFill();
    void UrlHistoryRestore();
    void TopLevelChoose();
    void AddressBarPlace(int page);
    // Parses the address bar into the target and its boxes (pages 0 and 1).
    QString AddressBarParse();

    // The dial for a tool's own work before it and the hang-up after it (pages 0 to 2); the
    // window's tools share its own-connection flag, each run keeps what it switched off.
    ToolDialSaved toolDial();
    void toolHangUp(ToolDialSaved &saved);

    // True while a ping or trace route runs.
    bool isRunning() const { return m_running; }
    FormPingPage *page(int index) const;

protected:
    void onLoad() override;
    bool onQueryUnload() override;
    void onUnload() override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyTexts();
    void buildPage(int i);
    void filterClicked(bool generic, int index);
    void addressKind();
    void pingLoopsChanged();
    void setRunButtonsEnabled(bool on);
    // Ends a run; true when a close asked for meanwhile now follows.
    bool endRun();

    std::array<std::unique_ptr<FormPingPage>, kPages> m_pages;
    ToolDialing m_dialing;
    int16_t m_connectionsAtLoad = 0;
    bool m_genericGuard = false;
    bool m_countryGuard = false;
    bool m_running = false;
    bool m_closeAfterRun = false;
    bool m_settingLoops = false;
};
