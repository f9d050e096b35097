/*
 * Works the account dialog through its widgets, against the scripted mail server and a simulated
 * line. The label mailIndex carries the account number in and the result out: the number after OK,
 * 0 after Cancel. A number one past the last account means a new one. For a new account, OK is
 * enabled only once Bef_Verify has logged in successfully, and OK then writes to MailAccounts.
 */
#include "mail/FormKontoEigenschaften.h"

#include "MailTestSupport.h"

#include "nettools/ToolDial.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {


class AccountDialogTest : public MailTest {
protected:
    void SetUp() override
    {
        MailTest::SetUp();
        server.boxes["anna"] = {"pw1", {}};
    }
    void TearDown() override
    {
        if (dialog)
            dialog->close();
        // Deletions queued with deleteLater wait for an event loop, and none runs here. The dialog
        // has to be gone before MailTest takes its surroundings down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MailTest::TearDown();
    }
    FormKontoEigenschaften *open(int32_t p)
    {
        mailIndex.setText(QString::number(p));
        dialog = FormKontoEigenschaften::Show(&mailIndex, nullptr);
        return dialog;
    }
    void fill(const QString &server, const QString &user, const QString &password)
    {
        dialog->EMailText[0]->setText(server);
        dialog->EMailText[1]->setText(user);
        dialog->EMailText[2]->setText(password);
    }
    bool okEnabled() const { return dialog->Bef_Edit[0]->isEnabled(); }

    QLabel mailIndex;
    // Becomes null when the dialog is deleted, which TearDown relies on.
    QPointer<FormKontoEigenschaften> dialog;
};

} // namespace

TEST_F(AccountDialogTest, NewAccountIsAcceptedAfterASuccessfulTest)
{
    open(1);
    EXPECT_TRUE(AccountDialogOpen());
    EXPECT_EQ(dialog->Text1->text(), text(727));
    EXPECT_EQ(dialog->EMailText[0]->text(), "");
    EXPECT_EQ(dialog->EMailText[3]->text(), "110");
    EXPECT_FALSE(dialog->EMailText[3]->isEnabled());
    EXPECT_EQ(dialog->EMailText[2]->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(okEnabled());
    EXPECT_TRUE(dialog->Bef_Verify->isEnabled());
    EXPECT_EQ(dialog->windowTitle(), text(700));

    dialog->Text1->setText("Work");
    // The blanks around the server name do not disturb the login and are stored as typed, see
    // PopServer below.
    fill(" 127.0.0.1 ", "anna", "pw1");
    dialog->Bef_Verify->click();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, text(729) + "\r\n" + text(724));
    EXPECT_EQ(boxes.boxes[0].style, 64);
    EXPECT_EQ(boxes.boxes[0].title, text(724));
    EXPECT_TRUE(dialog->CheckVerify->isChecked());
    EXPECT_TRUE(okEnabled());
    EXPECT_FALSE(dialog->Bef_Verify->isEnabled());
    EXPECT_TRUE(server.lines.contains("quit"));

    // Renaming keeps the mark; a new password takes it away until the next test.
    dialog->Text1->setText("Work mail");
    EXPECT_TRUE(okEnabled());
    // A changed password also makes Bef_Verify usable again; the successful test had disabled it,
    // and a second click would do nothing.
    dialog->EMailText[2]->setText("pw1x");
    EXPECT_FALSE(okEnabled());
    dialog->EMailText[2]->setText("pw1");
    dialog->Bef_Verify->click();
    ASSERT_TRUE(okEnabled());

    dialog->Bef_Edit[0]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(AccountDialogOpen());
    EXPECT_EQ(mailIndex.text(), "1");
    ASSERT_EQ(MailAccounts().Count(), 1);
    const clsKonto &a = MailAccounts().Item(1);
    EXPECT_EQ(a.Bezeichnung, "Work mail");
    EXPECT_TRUE(a.PopEin);
    EXPECT_TRUE(a.PopVerify);
    EXPECT_EQ(a.PopServer, " 127.0.0.1 ");
    EXPECT_EQ(a.UserName, "anna");
    // What is stored is not the typed password but a form made from it and the user name.
    EXPECT_EQ(a.UserPass, scrambleToStoredForm("pw1", "anna"));
    EXPECT_EQ(a.PopPort, 110);
    EXPECT_TRUE(RunningSettings().StatusON && RunningSettings().Bericht);
}

TEST_F(AccountDialogTest, FailedTestShowsTheClientsErrorAndCancelKeepsTheAccount)
{
    clsKonto &a = addAccount("Work", "anna", "old");
    // OK depends on the verification alone, so an account that is switched off opens with it
    // enabled too.
    a.PopEin = false;
    open(1);
    EXPECT_EQ(dialog->EMailText[2]->text(), "old");
    EXPECT_TRUE(okEnabled()); // verified accounts open verified
    dialog->EMailText[2]->setText("bad");
    dialog->Bef_Verify->click();
    ASSERT_EQ(boxes.boxes.size(), 1);
    // On failure the client's error follows text 729 directly; a success has a line break between
    // the two parts.
    EXPECT_EQ(boxes.boxes[0].text,
              text(729) + text(1203) + "\r\n-ERR [AUTH] Authentication failed.");
    EXPECT_EQ(boxes.boxes[0].style, 16);
    EXPECT_EQ(boxes.boxes[0].title, text(725));
    EXPECT_FALSE(okEnabled());
    dialog->Bef_Edit[1]->click();
    EXPECT_EQ(mailIndex.text(), "0");
    EXPECT_EQ(MailAccounts().Item(1).UserPass, scrambleToStoredForm("old", "anna"));
}

TEST_F(AccountDialogTest, OfflineTestDialsAndAsksToHangUp)
{
    line().isOnline = false;
    MailAccounts().PROVIDER = "";
    open(1);
    fill("127.0.0.1", "anna", "pw1");
    boxes.answers = {1, 6}; // the result, then Yes to the hang-up
    dialog->Bef_Verify->click();
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_EQ(boxes.boxes[1].text, AppResources().sprintf(728, {"Provider"}));
    EXPECT_EQ(boxes.boxes[1].style, 36);
    EXPECT_EQ(line().log, (QStringList{"dial  off", "hangUp"}));
    EXPECT_TRUE(RunningSettings().StatusON && RunningSettings().Bericht);

    // No entry to dial: nothing dialled, the settings back as they were.
    boxes.boxes.clear();
    line().log.clear();
    line().dialResult = 3;
    // Off beforehand, so that restoring the old setting can be told from simply switching it on.
    RunningSettings().Bericht = false;
    // Needed to enable Bef_Verify again after the success above.
    dialog->EMailText[2]->setText("pw2");
    dialog->Bef_Verify->click();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, text(729) + text(722) + "\r\n" + text(721));
    EXPECT_TRUE(RunningSettings().StatusON);
    EXPECT_FALSE(RunningSettings().Bericht);
    EXPECT_EQ(line().log.filter("hangUp").size(), 0);
}

TEST_F(AccountDialogTest, RefusesNamesThatBreakTheRegistryKey)
{
    addAccount("Home", "h", "x");
    struct Case {
        QString name;
        QString message;
    };
    // A backslash separates the levels of a registry key. HOME clashes with Home because case is
    // ignored.
    const Case cases[] = {
        {"", text(740)},
        {"  ", text(740)},
        {"a\\b", text(741)},
        {"HOME", AppResources().sprintf(742, {"HOME"})},
    };
    open(2);
    fill("127.0.0.1", "anna", "pw1");
    // A passed test enables OK and renaming keeps it enabled, so each click below gets as far as
    // the check of the name.
    dialog->Bef_Verify->click();
    ASSERT_TRUE(okEnabled());
    for (const Case &c : cases) {
        boxes.boxes.clear();
        dialog->Text1->setText(c.name);
        dialog->Bef_Edit[0]->click();
        ASSERT_EQ(boxes.boxes.size(), 1) << c.name.toStdString();
        EXPECT_EQ(boxes.boxes[0].text, c.message);
        // The first operand guards against a dialog that was accepted and deleted.
        EXPECT_TRUE(dialog && dialog->isVisible());
        EXPECT_EQ(MailAccounts().Count(), 1);
    }
    // Its own name again is fine for an existing account.
    dialog->close();
    open(1);
    dialog->Text1->setText("home");
    // The account's own entry is left out of the comparison, so home may replace Home.
    dialog->Bef_Edit[0]->click();
    EXPECT_EQ(mailIndex.text(), "1");
    EXPECT_EQ(MailAccounts().Item(1).Bezeichnung, "home");
}
