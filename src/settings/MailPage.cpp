/*
 * Builds the mail check page and moves its values between the controls, the running accounts and
 * the settings store. load fills the controls from MailAccounts(), write stores them and apply
 * copies the interval, switch and connection back into the running accounts. Account edits,
 * deletions and check marks change MailAccounts() at once, without waiting for a save. Accounts
 * are addressed by their position from 1, which each list item carries because the sorted list has
 * its own row order. setConnections has to run before load, which looks the connection up in the
 * filled box.
 */
#include "MailPage.h"

#include "UpDown.h"

#include "dialup/PhoneEntries.h"
#include "dialup/PhoneEntry.h"
#include "dialup/RASEngine.h"
#include "mail/FormKontoEigenschaften.h"
#include "services/AppState.h"
#include "services/MsgBoxCodes.h"
#include "services/Resources.h"
#include "services/ScramblePassword.h"
#include "services/SettingsStore.h"
#include "services/WinVersion.h"
#include "services/cRegistry.h"
#include "ui/BoxWait.h"
#include "ui/ListKeys.h"
#include "ui/MsgBox.h"
#include "ui/TabStrip.h"
#include "ui/UiFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace OptionControls;

namespace {

// The list line of the account at position p: its name, its position and its mark, which
// the line also keeps to tell a change of the mark from other changes.
QListWidgetItem *addAccountItem(QListWidget *list, const clsKonto &a, int32_t p)
{
    auto *item = new QListWidgetItem(a.Bezeichnung);
    // This position, not the row, leads back to the account, and deleteAccount must keep it in
    // step.
    item->setData(Qt::UserRole, p);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(a.PopEin ? Qt::Checked : Qt::Unchecked);
    // List1_ItemCheck compares against this copy, so it has to start equal to the mark just set.
    item->setData(Qt::UserRole + 1, item->checkState());
    list->addItem(item);
    return item;
}

void showState(QLabel *label, bool good, int32_t goodText, int32_t badText)
{
    label->setText(text(good ? goodText : badText));
    label->setStyleSheet(good ? QStringLiteral("color: rgb(0, 128, 0)")
                              : QStringLiteral("color: rgb(128, 0, 0)"));
}

} // namespace

MailPage::MailPage(RegisterPage &page) : OptionPage(page)
{
    QWidget *p = &page;
    MailIndex = new QLabel(p);
    MailIndex->hide();
    Frame[7] = place(new QGroupBox(QStringLiteral("E-Mail Service"), p), 8, 6, 482, 272);
    QWidget *f = Frame[7];
    Label7 = label(f, 10, 24, 160);
    UpDown1 = lockedNumberBox(f, 176, 22, 1, 240, Text1);
    CheckEMail = check(f, 10, 50, 300);
    CheckEMail->setChecked(true);
    Label5[5] = label(f, 10, 78, 160);
    ProvCombo = place(new QComboBox(f), 176, 75, 200, 24);
    Label5[7] = label(f, 10, 106, 160);
    EMailText = place(new QLineEdit(f), 176, 104, 200, 22);
    EMailText->setEchoMode(QLineEdit::Password);
    Label5[6] = label(f, 10, 130, 460, 18);
    Label5[6]->setWordWrap(true);
    List1 = place(new QListWidget(f), 10, 154, 196, 110);
    List1->setSortingEnabled(true);
    ListKeys::selectWithArrows(List1);
    Label5[3] = label(f, 214, 158, 256);
    Label5[4] = label(f, 214, 180, 256);
    const QFont bold = designFont(QStringLiteral("Tahoma"), 8.25, true);
    // The two state lines stay hidden until List1_Click finds a selected account.
    for (int i : {3, 4}) {
        Label5[size_t(i)]->setFont(bold);
        Label5[size_t(i)]->hide();
    }
    // Add, delete, edit: the edit button is the widest for its German text.
    const int editX[] = {214, 296, 372}, editWidth[] = {78, 72, 102};
    for (int i = 0; i < 3; ++i)
        Bef_MailEdit[size_t(i)] = place(new QPushButton(f), editX[i], 238, editWidth[i], 24);
    for (QWidget *w : {static_cast<QWidget *>(Label5[7]), static_cast<QWidget *>(Label5[6]),
                       static_cast<QWidget *>(EMailText)})
        w->hide();

    // The handlers are connected after the controls have their first values, so ticking CheckEMail
    // above does not run CheckEMail_Click.
    for (int i = 0; i < 3; ++i)
        connect(Bef_MailEdit[size_t(i)], &QPushButton::clicked, this,
                [this, i] { handle("Bef_MailEdit_Click", [this, i] { Bef_MailEdit_Click(i); }); });
    connect(List1, &QListWidget::itemSelectionChanged, this,
            [this] { handle("List1_Click", [this] { List1_Click(); }); });
    // itemChanged also comes for a new text or new item data; List1_ItemCheck sorts those out.
    connect(List1, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        handle("List1_ItemCheck", [this, item] { List1_ItemCheck(item); });
    });
    onState(CheckEMail, this, "CheckEMail_Click", [this](bool) { CheckEMail_Click(); });
    connect(ProvCombo, &QComboBox::currentIndexChanged, this,
            [this] { handle("ProvCombo_Click", [this] { ProvCombo_Click(); }); });
}

void MailPage::applyTexts()
{
    showText(Bef_MailEdit[0], 1097);
    showText(Bef_MailEdit[1], 1023);
    showText(Bef_MailEdit[2], 1024);
    showText(CheckEMail, 1025);
    showText(Label5[5], 1026);
    showText(Label5[6], 1021);
    showText(Label5[7], 1027);
    showText(Label7, 1030);
}

void MailPage::setConnections(const QStringList &names)
{
    // Adding names to an empty combo box selects the first one, which would run ProvCombo_Click
    // for a connection nobody chose. The selection is cleared before the signals come back.
    const QSignalBlocker quiet(ProvCombo);
    ProvCombo->addItems(names);
    ProvCombo->setCurrentIndex(-1);
}

void MailPage::load(const QString &defaultEntry)
{
    ColKonto &accounts = MailAccounts();
    {
        // Clearing and filling the list must not run the click and check handlers. As List1_Click
        // therefore does not run, the state lines are hidden by hand below.
        const QSignalBlocker quiet(List1);
        List1->clear();
        for (int32_t i = 1; i <= accounts.Count(); ++i)
            addAccountItem(List1, accounts.Item(i), i);
        List1->setCurrentRow(-1);
        List1->clearSelection();
    }
    Label5[3]->hide();
    Label5[4]->hide();

    // OFFLINE is the opposite of the tick. The handler of the box runs if this changes its state,
    // so it is showsNotices that keeps the notice away during loading.
    setBox(CheckEMail, !accounts.OFFLINE);
    UpDown1->setValue(accounts.Interval);

    // The comparison is exact, including case. If neither the stored connection nor the default
    // entry is in the box, the index stays -1 and nothing is selected. A change of the index runs
    // ProvCombo_Click, which settles the password row.
    int provider =
        ProvCombo->findText(accounts.PROVIDER, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (provider < 0)
        provider = ProvCombo->findText(defaultEntry, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ProvCombo->setCurrentIndex(provider);
}

// Reports the first refused name in account order. write uses the account names as key names, so
// this has to return an empty text before write is called.
QString MailPage::refusal() const
{
    const ColKonto &accounts = MailAccounts();
    for (int32_t i = 1; i <= accounts.Count(); ++i) {
        const QString refusal = AccountNameRefusal(accounts, accounts.Item(i).Bezeichnung, i);
        if (!refusal.isEmpty())
            return refusal;
    }
    return QString();
}

void MailPage::write() const
{
    // The mail key is deleted and written again; the NT family deletes no key with subkeys.
    cRegistry mail(RegRoot::CurrentUser, SettingsKey(kMailAccountsSection));
    if (WinVersion() > 3) {
        QStringList names;
        int32_t count = 0;
        // The names are collected in full before the first key is deleted, so the deletions cannot
        // disturb the enumeration. One level is enough for what this method writes, since the
        // accounts lie directly below the mail key.
        mail.EnumerateSections(names, count);
        for (const QString &name : std::as_const(names)) {
            cRegistry sub(RegRoot::CurrentUser,
                          SettingsKey(kMailAccountsSection) + QLatin1Char('\\') + name);
            if (sub.KeyExists())
                sub.DeleteKey();
        }
    }
    // The deletion has to come before the first value is written, or it would take the new values
    // with it. It also clears out accounts that were deleted or renamed, because only the current
    // ones are written again.
    if (mail.KeyExists())
        mail.DeleteKey();
    // Stored the other way round from the tick: ticked gives 0, unticked -1.
    writeNumber32(kMailAccountsSection, QStringLiteral("OFFLINE"),
                  CheckEMail->isChecked() ? 0 : -1);
    writeNumber32(kMailAccountsSection, QStringLiteral("Zeit"), UpDown1->value());
    WriteText(kMailAccountsSection, QStringLiteral("PROVIDER"), ProvCombo->currentText());
    const ColKonto &accounts = MailAccounts();
    for (int32_t i = 1; i <= accounts.Count(); ++i) {
        const clsKonto &a = accounts.Item(i);
        // The account name is the key name, so two accounts with the same name would write into
        // one key.
        const QString sub = kMailAccountsSection + QLatin1Char('\\') + a.Bezeichnung;
        writeNumber32(sub, QStringLiteral("ON"), a.PopEin ? -1 : 0);
        writeNumber32(sub, QStringLiteral("OK"), a.PopVerify ? -1 : 0);
        WriteText(sub, QStringLiteral("USER"), a.UserName);
        WriteText(sub, QStringLiteral("PASS"), a.UserPass);
        WriteText(sub, QStringLiteral("Server"), a.PopServer);
        writeNumber32(sub, QStringLiteral("Port"), a.PopPort);
    }
}

// Changes the running program only; write takes the same three values from the controls itself, so
// neither depends on the other having run.
void MailPage::apply() const
{
    ColKonto &accounts = MailAccounts();
    accounts.OFFLINE = !CheckEMail->isChecked();
    accounts.Interval = UpDown1->value();
    accounts.PROVIDER = ProvCombo->currentText();
}

// Button 1 deletes; buttons 0 and 2 open the account dialog and wait for it in a local event loop.
// MailIndex carries the position into the dialog and is read again afterwards to bring the list
// line up to date.
void MailPage::Bef_MailEdit_Click(int index)
{
    if (index == 1) {
        deleteAccount();
        return;
    }
    QListWidgetItem *selected = List1->currentItem();
    // One past the last position stands for a new account: with 3 accounts it is 4. Editing with
    // nothing selected therefore adds an account.
    int32_t p = index == 2 && selected && selected->isSelected()
                    ? selected->data(Qt::UserRole).toInt()
                    : MailAccounts().Count() + 1;
    MailIndex->setText(QString::number(p));
    // The window can be closed and destroyed while the loop below runs; the guarded pointer lets
    // the code notice that.
    QPointer<QWidget> alive(m_page.window());
    FormKontoEigenschaften::Show(MailIndex, m_page.window());
    if (m_window.setUsable)
        m_window.setUsable(false);
    QEventLoop wait;
    QTimer poll;
    // The dialog's state is polled every 20 ms, and the wait also ends when the window itself goes
    // away, as the loop would otherwise keep running.
    connect(&poll, &QTimer::timeout, &wait, [&] {
        if (!AccountDialogOpen() || !stillOpen(alive))
            wait.quit();
    });
    poll.start(20);
    // Without this test, a dialog that is already closed would still start the loop.
    if (AccountDialogOpen())
        wait.exec();
    // This has to come before any use of a member, because the page may have gone with its window.
    if (!stillOpen(alive))
        return;
    if (m_window.setUsable)
        m_window.setUsable(true);
    // Text that is no number reads as 0 and ends here. So does an add that created nothing: with 3
    // accounts, a position still at 4 is past the end.
    p = MailIndex->text().trimmed().toInt();
    if (p <= 0 || p > MailAccounts().Count())
        return;
    const clsKonto &a = MailAccounts().Item(p);
    // The list holds one line per account, so a position beyond its length belongs to a newly
    // added account.
    if (p > List1->count()) {
        QListWidgetItem *item = nullptr;
        {
            const QSignalBlocker quiet(List1);
            item = addAccountItem(List1, a, p);
        }
        // Selecting happens after the blocker is gone, so that List1_Click runs and shows the
        // state of the new account.
        List1->setCurrentItem(item);
    } else {
        for (int r = 0; r < List1->count(); ++r) {
            QListWidgetItem *item = List1->item(r);
            if (item->data(Qt::UserRole).toInt() != p)
                continue;
            // Selecting a line that is already selected raises no signal, so its name and state
            // are refreshed by a direct call.
            if (item == List1->currentItem() && item->isSelected())
                List1_Click();
            else
                List1->setCurrentItem(item);
            break;
        }
    }
    List1->repaint();
}

void MailPage::deleteAccount()
{
    QListWidgetItem *item = List1->currentItem();
    if (!item || !item->isSelected())
        return;
    const int32_t p = item->data(Qt::UserRole).toInt();
    // The message box runs its own event loop, so the window may be gone when it returns.
    // stillOpen is therefore asked after the answer, before the accounts or the list are touched.
    const QPointer<QWidget> alive(m_page.window());
    // Esc and a close keep the account; only OK deletes it.
    if (ShowMsgBox(AppResources().sprintf(1060, {item->text()}),
                   MsgBoxCode::OkCancel | MsgBoxCode::Exclamation, text(1023), 0,
                   MsgBoxCode::Cancel) != MsgBoxCode::Ok ||
        !stillOpen(alive))
        return;
    MailAccounts().Remove(p);
    {
        const QSignalBlocker quiet(List1);
        // takeItem hands the item over to the caller, which has to delete it.
        delete List1->takeItem(List1->row(item));
        for (int r = 0; r < List1->count(); ++r) {
            QListWidgetItem *other = List1->item(r);
            const int32_t q = other->data(Qt::UserRole).toInt();
            // Removing an account moves the later ones down by one. After deleting position 2 of
            // 4, the items with 3 and 4 must carry 2 and 3, or they would lead to the wrong
            // accounts.
            if (q > p)
                other->setData(Qt::UserRole, q - 1);
        }
        List1->setCurrentRow(-1);
        List1->clearSelection();
    }
    // The selection was cleared with signals blocked, so the state lines are hidden through this
    // call.
    List1_Click();
    List1->repaint();
}

void MailPage::List1_Click()
{
    QListWidgetItem *item = List1->currentItem();
    if (!item || !item->isSelected()) {
        Label5[3]->hide();
        Label5[4]->hide();
        return;
    }
    showAccountState(item);
    Label5[3]->show();
    Label5[4]->show();
}

void MailPage::showAccountState(QListWidgetItem *item)
{
    const int32_t p = item->data(Qt::UserRole).toInt();
    if (p < 1 || p > MailAccounts().Count())
        return;
    const clsKonto &a = MailAccounts().Item(p);
    // The account dialog may have changed the name; the line takes it over without raising
    // itemChanged.
    if (item->text() != a.Bezeichnung) {
        const QSignalBlocker quiet(List1);
        item->setText(a.Bezeichnung);
    }
    // The first line needs a verified account that is also switched on, the second just a verified
    // one. A verified account that is switched off shows red above green.
    showState(Label5[3], a.PopVerify && a.PopEin, 1005, 1006);
    showState(Label5[4], a.PopVerify, 1007, 1008);
}

void MailPage::List1_ItemCheck(QListWidgetItem *item)
{
    // Only a change of the check mark counts; the item keeps the mark it showed last.
    if (item->data(Qt::UserRole + 1).toInt() == item->checkState())
        return;
    {
        // Storing the mark is itself an item change and would call this handler a second time.
        const QSignalBlocker quiet(List1);
        item->setData(Qt::UserRole + 1, item->checkState());
    }
    ColKonto &accounts = MailAccounts();
    for (int32_t i = 1; i <= accounts.Count(); ++i) {
        clsKonto &a = accounts.Item(i);
        if (a.Bezeichnung != item->text())
            continue;
        // The running account changes at once; the store follows with the next write.
        a.PopEin = item->checkState() == Qt::Checked;
        showState(Label5[3], a.PopVerify && a.PopEin, 1005, 1006);
        return;
    }
}

void MailPage::CheckEMail_Click()
{
    // Without a showsNotices callback, the visibility of the window decides.
    const bool shown =
        m_window.showsNotices ? m_window.showsNotices() : m_page.window()->isVisible();
    if (!CheckEMail->isChecked() && shown)
        ShowMsgBox(AppResources().sprintf(1002, {Text1->text()}), MsgBoxCode::Information,
                   QStringLiteral("BRONTEL"), 0);
}

// Shows the password row when the chosen connection is a known phone entry that keeps no password
// itself. With nothing selected, or a name that no entry has, the row stays hidden.
void MailPage::ProvCombo_Click()
{
    const QString chosen = ProvCombo->currentText();
    bool found = false;
    QString saved;
    if (ProvCombo->currentIndex() >= 0) {
        RASEngine &ras = rasEngine();
        const int16_t count = ras.PhoneEntries().Count();
        // Phone entries count from 0, unlike the mail accounts, and the search ends at the first
        // match.
        for (int16_t i = 0; i < count && !found; ++i) {
            const auto entry = ras.PhoneEntries(i);
            if (entry->Entryname() == chosen) {
                found = true;
                saved = entry->Password();
            }
        }
    }
    const bool ask = found && saved.isEmpty();
    for (QWidget *w : {static_cast<QWidget *>(Label5[7]), static_cast<QWidget *>(Label5[6]),
                       static_cast<QWidget *>(EMailText)})
        w->setVisible(ask);
    if (!ask)
        return;
    const QString stored = ReadSetting(QStringLiteral("Compatibility"), chosen);
    // The marker means that no password is stored for this connection, so the box is emptied
    // rather than filled with the converted marker.
    EMailText->setText(stored == NotSetMarker ? QString()
                                              : ScramblePassword(stored, MailAccounts().PROVIDER));
}
