#pragma once

#include "cPOP3Mailkonto.h"

#include "ui/SkinnedWindow.h"

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// True while the account dialog is loaded; the mail page waits on it.
bool &AccountDialogOpen();

class ColKonto;
// The message that refuses name for the account at position (1-based; a new one's is past
// the end), "" when it can be used: the name is the account's registry key, so it must be
// one and no other account's (letter case aside).
QString AccountNameRefusal(const ColKonto &accounts, const QString &name, int32_t position);

// The account dialog: creates or edits the mail account at the position the mail page puts
// into its label MailIndex. An account is accepted only after a successful test login; any
// change of server, user name, password or port takes the mark away. On closing, MailIndex
// holds the position after OK and "0" after any other way of closing.
class FormKontoEigenschaften : public SkinnedWindow {
    Q_OBJECT
public:
    FormKontoEigenschaften(QLabel *mailIndex, QWidget *owner = nullptr);
    ~FormKontoEigenschaften() override;

    // Loads and shows the dialog without modality.
    static FormKontoEigenschaften *Show(QLabel *mailIndex, QWidget *owner);

    // The test login; PASS in its stored form. The description of the first error in
    // RetSTRING when it fails.
    bool EMailtest(const QString &NetBase, const QString &USER, const QString &PASS,
                   QString &RetSTRING, int32_t PopPort);

    void Bef_Verify_Click();
    void Bef_Edit_Click(int index);

    QLineEdit *Text1;
    std::array<QLineEdit *, 4> EMailText{};
    QCheckBox *CheckVerify;
    QPushButton *Bef_Verify;
    std::array<QPushButton *, 2> Bef_Edit{};
    std::array<QLabel *, 7> pLabel{};

protected:
    void onLoad() override;
    void onUnload() override;
    void changeEvent(QEvent *event) override;

private:
    void applyTexts();
    void setVerified(bool on);
    // The message that refuses the account name, or "" when it can be used.
    QString nameRefusal() const;

    QPointer<QLabel> m_mailIndex;
    int32_t m_p = 0;
    QString m_result = QStringLiteral("0");
    std::unique_ptr<cPOP3Mailkonto> m_testClient;
};
