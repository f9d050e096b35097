#pragma once

#include "PendingSettings.h"

#include "services/AlarmLimit.h"
#include "ui/SkinnedWindow.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class ClockPage;
class DisplayPage;
class GeneralPage;
class IdlePage;
class InfoPage;
class LimitsPage;
class MailPage;
class OptionPage;
class QLabel;
class QPushButton;
class RegisterHeader;
class RegisterPage;
class StartListPage;

// The settings dialog: eight pages under a tab strip (0 general, 1 mail check, 2 clock
// synchronisation, 3 idle handling, 4 display, 5 limits per connection, 6 start lists,
// 7 information) and Cancel, OK and Apply. It opens on the page MarkerOption names. Each
// page is a class of its own that builds and drives its controls; the window holds the
// frame, the tab strip, the buttons and the state the pages share, and runs loading and
// saving across the pages in their steps' order. Loading fills the pages from the running
// settings, the mail accounts and the store; OK and Apply write every setting in one group
// and apply it to the running program at once. The language, the tip of the day, the start
// lists' files and the mail accounts of the running program change at once, without OK or
// Apply.
class FormOption : public SkinnedWindow {
    Q_OBJECT
public:
    static constexpr int kWidth = 555;
    static constexpr int kHeight = 375;
    static constexpr int kPages = 8;

    explicit FormOption(QWidget *owner = nullptr);
    ~FormOption() override;

    // The loaded dialog, nullptr while none is.
    static FormOption *current();
    // Loads and shows the dialog, or brings the loaded one to the front on its page.
    static void Show(QWidget *owner);

    // The start-list page's operations of its context menu.
    void StartListEntry_Add(int16_t index);
    void StartListEntry_Del(int16_t index);
    // Writes every setting and applies it; false (with the error shown) when nothing was
    // written.
    bool Einstellungen_sichern();
    void StartListEntry_Edit(int16_t index, int16_t verb);

    void Einstellungen_laden();
    void Register_Paint(int page);
    void Bef_exit_Click(int index);

    // The values the general and display pages hold until they are saved.
    PendingSettingsData PendingSettings;
    // Record i + 1 belongs to entry i of the limits page's ComboProv.
    QList<AlarmLimitRecord> DialogAlarmLimits;
    int currentPage() const { return m_currentPage; }

    GeneralPage &generalPage() const { return *m_general; }
    MailPage &mailPage() const { return *m_mail; }
    ClockPage &clockPage() const { return *m_clock; }
    IdlePage &idlePage() const { return *m_idle; }
    DisplayPage &displayPage() const { return *m_display; }
    LimitsPage &limitsPage() const { return *m_limits; }
    StartListPage &startListPage() const { return *m_startLists; }
    InfoPage &infoPage() const { return *m_info; }

    // Frame.
    RegisterHeader *RegisterTop = nullptr;
    std::array<RegisterPage *, kPages> Register{};
    std::array<QPushButton *, 3> Bef_exit{};
    std::array<QPushButton *, kPages> Bef_Help{};
    std::array<QLabel *, 6> LOGOImage{};

protected:
    void onLoad() override;
    void onUnload() override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void setButtonTexts();
    // The window's texts, the tray menu and the status window after a language choice.
    void languageChanged();
    // The writes of a save, in one store transaction; the running copies follow only once
    // they are stored.
    void writeSettings();
    void applySettings();

    std::unique_ptr<GeneralPage> m_general;
    std::unique_ptr<MailPage> m_mail;
    std::unique_ptr<ClockPage> m_clock;
    std::unique_ptr<IdlePage> m_idle;
    std::unique_ptr<DisplayPage> m_display;
    std::unique_ptr<LimitsPage> m_limits;
    std::unique_ptr<StartListPage> m_startLists;
    std::unique_ptr<InfoPage> m_info;
    std::array<OptionPage *, kPages> m_pages{};
    int m_currentPage = 0;
    bool m_loading = false;
};
