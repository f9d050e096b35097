/*
 * Lets the user enter a mail account and accept it only while its test login stands. onLoad fills
 * the fields from MailAccounts, or with starting values for a new position; an edit of server,
 * user, password or port runs setVerified(false), which locks OK until Bef_Verify_Click has logged
 * in through EMailtest. Bef_Edit_Click writes the account and sets m_result; onUnload then hands
 * that result to the caller's label and clears AccountDialogOpen. The test may dial and wait, so
 * the dialog can be gone when it comes back, and the code after such waits looks at a QPointer
 * first.
 */
#include "FormKontoEigenschaften.h"

#include "nettools/ToolDial.h"
#include "services/AppState.h"
#include "services/MsgBoxCodes.h"
#include "services/ProgramError.h"
#include "services/Resources.h"
#include "services/ScramblePassword.h"
#include "ui/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString text(int32_t id)
{
    return AppResources().LoadResString(id);
}

SkinnedWindow::Frame dialogFrame()
{
    SkinnedWindow::Frame f;
    f.zoomOpen = false;
    f.zoomClose = false;
    f.inTaskbar = false;
    return f;
}

} // namespace

bool &AccountDialogOpen()
{
    static bool open = false;
    return open;
}

FormKontoEigenschaften::FormKontoEigenschaften(QLabel *mailIndex, QWidget *owner)
    : SkinnedWindow(QStringLiteral("FormKontoEigenschaften"), dialogFrame(), owner),
      m_mailIndex(mailIndex)
{
    resize(400, 290);
    const int labelX = 12, labelW = 150, boxX = 168, boxW = 218, rowH = 26;
    for (int i = 0; i < 7; ++i)
        pLabel[size_t(i)] = new QLabel(picBody);
    pLabel[6]->setGeometry(labelX, 6, 370, 20);     // heading
    pLabel[0]->setGeometry(labelX, 32, labelW, 20); // name
    Text1 = new QLineEdit(picBody);
    Text1->setGeometry(boxX, 30, boxW, 22);
    // The four rows go on below the name in steps of 26: the label of i = 0 sits at y 58, and the
    // box of i = 3 covers 134 to 156, just above the hint at 164.
    for (int i = 0; i < 4; ++i) {
        pLabel[size_t(i + 1)]->setGeometry(labelX, 32 + rowH * (i + 1), labelW, 20);
        EMailText[size_t(i)] = new QLineEdit(picBody);
        EMailText[size_t(i)]->setGeometry(boxX, 30 + rowH * (i + 1), boxW, 22);
        // The handler reaches CheckVerify and the buttons, which are created further down, so no
        // text may be set in these fields before the constructor has made them all.
        connect(EMailText[size_t(i)], &QLineEdit::textChanged, this,
                [this] { setVerified(false); });
    }
    EMailText[2]->setEchoMode(QLineEdit::Password);
    EMailText[3]->setEnabled(false);
    pLabel[5]->setGeometry(labelX, 164, 374, 36); // hint
    pLabel[5]->setWordWrap(true);
    CheckVerify = new QCheckBox(picBody);
    CheckVerify->setGeometry(labelX, 204, 300, 20);
    CheckVerify->setEnabled(false);
    connect(CheckVerify, &QCheckBox::toggled, this, [this](bool on) {
        Bef_Edit[0]->setEnabled(on);
        Bef_Verify->setEnabled(!on);
    });
    Bef_Verify = new QPushButton(picBody);
    Bef_Verify->setGeometry(labelX, 234, 110, 24);
    connect(Bef_Verify, &QPushButton::clicked, this, [this] { Bef_Verify_Click(); });
    for (int i = 0; i < 2; ++i) {
        Bef_Edit[size_t(i)] = new QPushButton(picBody);
        Bef_Edit[size_t(i)]->setGeometry(190 + 100 * i, 234, 94, 24);
        // i is captured by value, so each button keeps its own index: 0 accepts, 1 cancels.
        connect(Bef_Edit[size_t(i)], &QPushButton::clicked, this, [this, i] { Bef_Edit_Click(i); });
    }
    Bef_Edit[0]->setDefault(true);
    Bef_Edit[0]->setEnabled(false);
    applyTexts();
}

FormKontoEigenschaften::~FormKontoEigenschaften() = default;

// The caller gets the outcome through the label and AccountDialogOpen, not through the returned
// pointer.
FormKontoEigenschaften *FormKontoEigenschaften::Show(QLabel *mailIndex, QWidget *owner)
{
    auto *w = new FormKontoEigenschaften(mailIndex, owner);
    w->open();
    return w;
}

void FormKontoEigenschaften::applyTexts()
{
    setWindowTitle(text(700));
    // The ids run parallel to the label indexes: pLabel[0] takes text 701 and the heading
    // pLabel[6] takes 707.
    for (int i = 0; i < 7; ++i)
        pLabel[size_t(i)]->setText(text(701 + i));
    CheckVerify->setText(text(710));
    Bef_Edit[0]->setText(text(10));
    Bef_Edit[1]->setText(text(11));
    Bef_Verify->setText(text(20));
}

void FormKontoEigenschaften::changeEvent(QEvent *event)
{
    // Each activation reads the captions from the resources again; the entered values and the mark
    // are not touched.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        applyTexts();
    SkinnedWindow::changeEvent(event);
}

void FormKontoEigenschaften::setVerified(bool on)
{
    CheckVerify->setChecked(on);
    // The buttons follow also when the mark does not change.
    Bef_Edit[0]->setEnabled(on);
    Bef_Verify->setEnabled(!on);
}

void FormKontoEigenschaften::onLoad()
{
    AccountDialogOpen() = true;
    // A vanished label or a text that is no number gives 0, which is treated below as a new
    // account.
    m_p = m_mailIndex ? m_mailIndex->text().trimmed().toInt() : 0;
    const ColKonto &accounts = MailAccounts();
    if (m_p > accounts.Count() || m_p < 1) {
        // A new account gets the position after the last one: with two accounts, "0" becomes 3. A
        // requested number that is already larger stays.
        m_p = std::max(m_p, accounts.Count() + 1);
        Text1->setText(text(727));
        for (int i = 0; i < 3; ++i)
            EMailText[size_t(i)]->clear();
        EMailText[3]->setText(QStringLiteral("110"));
        // Clearing a field that is already empty sends no textChanged, so the buttons need this
        // explicit call.
        setVerified(false);
    } else {
        const clsKonto &a = accounts.Item(m_p);
        Text1->setText(a.Bezeichnung);
        EMailText[0]->setText(a.PopServer);
        EMailText[1]->setText(a.UserName);
        // The stored password can only be read back with the user name it was scrambled with; an
        // empty one is shown as empty without unscrambling.
        EMailText[2]->setText(a.UserPass.isEmpty() ? QString()
                                                   : unscrambleStoredForm(a.UserPass, a.UserName));
        EMailText[3]->setText(QString::number(a.PopPort));
        // Must come after all the setText calls: each text that changes runs setVerified(false)
        // and would take the stored mark away again.
        setVerified(a.PopVerify);
    }
}

void FormKontoEigenschaften::onUnload()
{
    // The label is written before the flag drops, so a caller that waits on the flag finds the
    // result in place.
    if (m_mailIndex)
        m_mailIndex->setText(m_result);
    // A client still logged in logs off as it goes.
    m_testClient.reset();
    AccountDialogOpen() = false;
}

bool FormKontoEigenschaften::EMailtest(const QString &NetBase, const QString &USER,
                                       const QString &PASS, QString &RetSTRING, int32_t PopPort)
{
    Q_UNUSED(PopPort); // the client always uses the POP3 port
    QPointer<FormKontoEigenschaften> self(this);
    // The client is a member so that onUnload can end it while the login is still waiting; a new
    // test replaces the one before.
    m_testClient = std::make_unique<cPOP3Mailkonto>();
    cPOP3Mailkonto *client = m_testClient.get();
    QPointer<cPOP3Mailkonto> alive(client);
    client->setServerName(NetBase);
    client->setUserName(USER);
    // USER must be the name PASS was scrambled with; Bef_Verify_Click passes the same user to both
    // steps.
    client->setPassword(unscrambleStoredForm(PASS, USER));
    try {
        client->Login();
        // When the dialog is unloaded during Login, the client is destroyed and alive turns null:
        // the log-off is skipped and the test counts as failed. No member may be used from here on
        // without such a look.
        if (alive)
            client->LogOff();
        return alive;
    } catch (const ProgramError &e) {
        // An error of LogOff lands here as well, so a login that cannot be ended properly does not
        // verify the account.
        RetSTRING = e.description();
        return false;
    }
}

// Tests the entered values over the open line or over one dialled for it, then sets the mark and
// reports. The values are copied before the first wait, so nothing later in the test depends on
// the fields.
void FormKontoEigenschaften::Bef_Verify_Click()
{
    QPointer<FormKontoEigenschaften> self(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString server = EMailText[0]->text().trimmed();
    const QString user = EMailText[1]->text();
    const QString stored = scrambleToStoredForm(EMailText[2]->text(), user);
    bool numeric = false;
    const int32_t port = EMailText[3]->text().toInt(&numeric);

    // Pairs with restoreToolSettings at the end; an early return in between would skip the
    // restore.
    const ToolDialSaved saved = switchToolSettingsOff();
    ToolDialLine &line = ToolDialLine::instance();
    QString message;
    bool ok = false;
    bool dialled = false;
    if (line.online()) {
        ok = EMailtest(server, user, stored, message, numeric ? port : 110);
    } else {
        switch (line.dial(MailAccounts().PROVIDER)) {
        case 0:
            // Set before self is looked at, so a line dialled here is offered for hang-up even
            // when the dialog was closed during dialling.
            dialled = true;
            if (self)
                ok = EMailtest(server, user, stored, message, numeric ? port : 110);
            break;
        case 3:
            message = text(722) + kCrLf + text(721);
            break;
        default:
            message = text(720) + kCrLf + text(721);
            break;
        }
    }
    QApplication::restoreOverrideCursor();
    // Without the dialog there is nobody to tell: the mark and both messages are left out, but the
    // hang-up and the restore below still run.
    if (self) {
        if (ok) {
            setVerified(true);
            ShowMsgBox(text(729) + message + kCrLf + text(724), MsgBoxCode::Information, text(724),
                       0);
        } else {
            setVerified(false);
            ShowMsgBox(text(729) + message, MsgBoxCode::Critical, text(725), 0);
        }
    }
    // Only a line this call dialled is hung up, and only after the question; one that was online
    // before stays up.
    if (dialled && AskHangUpNewest())
        HangUpDownTo(0);
    restoreToolSettings(saved);
}

QString AccountNameRefusal(const ColKonto &accounts, const QString &name, int32_t position)
{
    if (name.trimmed().isEmpty())
        return text(740);
    // A backslash separates the levels of a registry path, so it cannot be part of one key's name.
    if (name.contains(u'\\'))
        return text(741);
    // The account's own position is left out so that it can keep its name; a new account's
    // position lies past the end, so it is compared with all. Blanks at the ends count here: only
    // the empty test above trims.
    for (int32_t i = 1; i <= accounts.Count(); ++i)
        if (i != position && accounts.Item(i).Bezeichnung.compare(name, Qt::CaseInsensitive) == 0)
            return AppResources().sprintf(742, {name});
    return QString();
}

QString FormKontoEigenschaften::nameRefusal() const
{
    return AccountNameRefusal(MailAccounts(), Text1->text(), m_p);
}

void FormKontoEigenschaften::Bef_Edit_Click(int index)
{
    if (index != 0) {
        // Only m_result is set here; close leads to onUnload, which puts it into the label.
        m_result = QStringLiteral("0");
        close();
        return;
    }
    // The name is the account's registry key: it must be one, and only this account's.
    const QString refusal = nameRefusal();
    if (!refusal.isEmpty()) {
        ShowMsgBox(refusal, MsgBoxCode::Exclamation, QStringLiteral("BRONTEL"), 0);
        // The dialog stays open with m_result still "0", so closing it afterwards counts as a
        // cancel.
        return;
    }
    m_result = QString::number(m_p);
    ColKonto &accounts = MailAccounts();
    // Taken before Add, because the comparison with Count would no longer tell a new account once
    // it has been added.
    const bool isNew = m_p > accounts.Count();
    clsKonto &a = isNew ? accounts.Add(QString::number(m_p)) : accounts.Item(m_p);
    if (isNew)
        a.PopEin = true;
    a.Bezeichnung = Text1->text();
    a.PopPort = EMailText[3]->text().toInt();
    a.PopServer = EMailText[0]->text();
    a.PopVerify = CheckVerify->isChecked();
    a.UserName = EMailText[1]->text();
    // Uses the user name assigned just above as the key; onLoad unscrambles with that same stored
    // name, so the two must change together.
    a.UserPass = scrambleToStoredForm(EMailText[2]->text(), a.UserName);
    close();
}
