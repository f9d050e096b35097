#pragma once

#include "OptionPage.h"

#include <QStringList>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class UpDown;

// Page 1 of the settings dialog, mail check: the interval, whether checks wait for a
// connection, the connection dialled for them (with its password row when the entry keeps
// none), and the list of mail accounts with their switches. The accounts are the running
// program's list, changed at once (the account dialog adds and edits them); the interval,
// the switch and the connection are read when the settings are saved.
class MailPage : public OptionPage {
    Q_OBJECT
public:
    // What the page needs of its window.
    struct Window {
        // Whether a notice may be shown: the window shows and is not loading.
        std::function<bool()> showsNotices;
        // The window's own controls off while the account dialog is open; back on, in front.
        std::function<void(bool usable)> setUsable;
    };

    explicit MailPage(RegisterPage &page);

    void setWindow(Window window) { m_window = std::move(window); }
    void applyTexts() override;
    // The connections for checks while offline (none selected).
    void setConnections(const QStringList &names);
    // The account list, the switch and the interval from the running accounts; the
    // connection they name, else the default entry.
    void load(const QString &defaultEntry);
    // Why the accounts cannot be saved (an account name that is no key of its own), "" when
    // they can.
    QString refusal() const;
    // Rebuilds the key of the mail check from the page and the running accounts.
    void write() const;
    void apply() const;

    void Bef_MailEdit_Click(int index);

    // Frame(7) of the window's frames.
    std::array<QGroupBox *, 8> Frame{};
    QLabel *Label7 = nullptr;
    // Text1(2) with UpDown1(2): minutes between two checks.
    QLineEdit *Text1 = nullptr;
    UpDown *UpDown1 = nullptr;
    QCheckBox *CheckEMail = nullptr;
    std::array<QLabel *, 8> Label5{};
    QComboBox *ProvCombo = nullptr;
    QLineEdit *EMailText = nullptr;
    QListWidget *List1 = nullptr;
    std::array<QPushButton *, 3> Bef_MailEdit{};
    // The account position handed to and from the account dialog.
    QLabel *MailIndex = nullptr;

private:
    void List1_Click();
    void List1_ItemCheck(QListWidgetItem *item);
    void CheckEMail_Click();
    void ProvCombo_Click();
    void showAccountState(QListWidgetItem *item);
    void deleteAccount();

    Window m_window;
};
