/*
 * Logs in to the enabled POP3 accounts one after another, counts the waiting mails and gathers
 * their subjects and senders in one text. RunMailCheck does the work; EMailMenuAbfrage1 passes on
 * its total and, for a muted call, the text. A ProgramError at one account ends up in the text
 * instead of stopping the run, so the accounts after it are still queried. Unless muted, progress
 * goes to the busy window and the text to a message box.
 */
#include "EMailMenuAbfrage1.h"

#include "cPOP3Mailkonto.h"

#include "services/AppState.h"
#include "services/MsgBoxCodes.h"
#include "services/ProgramError.h"
#include "services/Resources.h"
#include "services/ScramblePassword.h"
#include "ui/MsgBox.h"
#include "ui/frmBusy.h"

#include <QApplication>
#include <QLabel>

#include <algorithm>
#include <limits>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString text(int32_t id)
{
    return AppResources().LoadResString(id);
}

void busyStep(bool mute, const QString &step)
{
    if (mute)
        return;
    if (frmBusy *busy = frmBusy::current()) {
        busy->Label2->setText(step);
        busy->refresh();
    }
}

// The sender as the summary shows it: up to its first "<".
QString senderName(const QString &from)
{
    // The blank before "<" stays, and a sender that starts with "<" gives an empty name.
    const qsizetype lt = from.indexOf(u'<');
    return lt < 0 ? from : from.left(lt);
}

} // namespace

MailCheckResult RunMailCheck(bool mute)
{
    MailCheckResult result;
    colPOP3Konten clients;
    const ColKonto &accounts = MailAccounts();
    for (int32_t i = 1; i <= accounts.Count(); ++i) {
        const clsKonto &a = accounts.Item(i);
        if (a.PopVerify && a.PopEin)
            clients.Add(a.PopServer, a.UserName, unscrambleStoredForm(a.UserPass, a.UserName),
                        a.Bezeichnung);
    }
    // Leaves before the cursor and the busy window are touched, so even an unmuted call shows
    // nothing here.
    if (clients.Count() == 0)
        return result;

    if (!mute) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        frmBusy *busy = frmBusy::Show();
        busy->Label1->setText(text(437));
        // Account names become part of this label's text; as plain text, markup in a name is not
        // interpreted.
        busy->Label2->setTextFormat(Qt::PlainText);
        busy->refresh();
    }

    QString s;
    int32_t total = 0;
    int32_t failed = 0;
    for (int32_t c = 1; c <= clients.Count(); ++c) {
        cPOP3Mailkonto &client = clients.Item(c);
        const QString name = client.KtoName();
        s += kCrLf + kCrLf + name + QStringLiteral(" : ");
        std::optional<ProgramError> error;
        // Set once the count has arrived: a later header or logoff error is still noted, but the
        // account does not count as failed.
        bool counted = false;
        busyStep(mute, AppResources().sprintf(150, {name}));
        try {
            client.Login();
            busyStep(mute, AppResources().sprintf(151, {name}));
            try {
                int32_t count = 0, size = 0;
                client.CheckForPendingMail(count, size);
                counted = true;
                s += QString::number(count) + text(152);
                if (count > 0) {
                    // Added in 64 bits and capped, so the total cannot wrap: 2147483000 + 1000
                    // gives 2147483647.
                    total = int32_t(std::min<int64_t>(int64_t(total) + count,
                                                      std::numeric_limits<int32_t>::max()));
                    for (int32_t m = 1; m <= count; ++m) {
                        busyStep(mute, QStringLiteral("%1: %2/%3").arg(name).arg(m).arg(count));
                        try {
                            const std::unique_ptr<cPOP3EMail> mail = client.GetTop(m, 0);
                            if (!mail)
                                continue;
                            const cHeaderFields &f = mail->HeaderFields();
                            // The number is padded to two digits: mail 3 becomes "03.", mail 120
                            // stays "120.".
                            s += kCrLf + QStringLiteral("%1").arg(m, 2, 10, QChar(u'0')) +
                                 QLatin1Char('.') + f.Item(QStringLiteral("Subject")).Content() +
                                 text(153) + senderName(f.Item(QStringLiteral("From")).Content());
                        } catch (const ProgramError &e) {
                            // A failed header costs only that mail's line while the session lasts.
                            error = e;
                            if (client.sessionEnded())
                                break; // the other headers cannot come any more
                        }
                    }
                }
            } catch (const ProgramError &e) {
                error = e;
            }
            // Has its own try so that the logoff is attempted even after counting failed.
            try {
                client.LogOff();
            } catch (const ProgramError &e) {
                error = e;
            }
        } catch (const ProgramError &e) {
            error = e;
        }
        if (!counted)
            ++failed;
        // Only the error caught last for the account is reported.
        if (error)
            s += text(154) + kCrLf + QLatin1Char('(') + error->description() + QLatin1Char(')');
    }
    // The total is known only now, so its line is put in front.
    s = text(155) + QString::number(total) + text(152) + s;

    if (!mute) {
        // Undoes the one override set above, before the message box waits for the user.
        QApplication::restoreOverrideCursor();
        frmBusy::Unload();
        ShowMsgBox(s, MsgBoxCode::Information, QStringLiteral("BRONTEL"), 0);
    }
    result.total = total;
    result.summary = s;
    result.allFailed = failed == clients.Count();
    return result;
}

int32_t EMailMenuAbfrage1(bool mute, QString &stReturn)
{
    const MailCheckResult r = RunMailCheck(mute);
    if (r.total >= 0 && mute)
        stReturn = r.summary;
    return r.total;
}
