/*
 * Lets the mail check run against the scripted server of MailTest and compares totals, texts and
 * boxes. EMailMenuAbfrage1 with true works silently and puts the report into the caller's string;
 * with false it shows a busy panel and a message box and leaves the string alone. RunMailCheck is
 * called directly where the failure flag matters.
 */
#include "mail/EMailMenuAbfrage1.h"

#include "MailTestSupport.h"

#include "ui/frmBusy.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <limits>

TEST_F(MailTest, NoQualifyingAccountReturnsMinusOne)
{
    // Each account meets just one of the two conditions, switched on and verified, so neither is
    // asked.
    addAccount("Off", "anna", "pw", false, true);
    addAccount("Unverified", "anna", "pw", true, false);
    QString summary = "untouched";
    EXPECT_EQ(EMailMenuAbfrage1(false, summary), -1);
    EXPECT_EQ(summary, "untouched");
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(server.connections, 0);
}

TEST_F(MailTest, SummaryOfThreeAccountsOneFailing)
{
    threeAccounts();
    QString summary;
    EXPECT_EQ(EMailMenuAbfrage1(true, summary), 2);
    // The refused account in the middle neither keeps the next one from being checked nor changes
    // the total.
    const QString expected =
        "Mail check: 2 new message(s)"
        "\r\n\r\nWork : 2 new message(s)"
        "\r\n01.Hello, from Bernd Kurz "
        "\r\n02.' ', from "
        "\r\n\r\nClub : The check failed.\r\n(The mail server refused the password:\r\n"
        "-ERR [AUTH] Authentication failed.)"
        "\r\n\r\nHome : 0 new message(s)";
    EXPECT_EQ(summary, expected);
    EXPECT_TRUE(boxes.boxes.isEmpty());
    const MailCheckResult r = RunMailCheck(true);
    EXPECT_FALSE(r.allFailed);
}

TEST_F(MailTest, ShownRunHasABusyPanelAndTheSummaryBox)
{
    threeAccounts();
    QStringList steps;
    // Called while the client talks to the server, so the panel is read in the middle of the run.
    // An empty return leaves the server's normal answer in place.
    server.script = [&](const QByteArray &) {
        if (frmBusy *b = frmBusy::current())
            steps << b->Label1->text() + " | " + b->Label2->text();
        return QByteArray();
    };
    QString summary = "untouched";
    EXPECT_EQ(EMailMenuAbfrage1(false, summary), 2);
    EXPECT_EQ(summary, "untouched");
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].text.startsWith("Mail check: 2 new message(s)\r\n\r\nWork : "));
    EXPECT_EQ(boxes.boxes[0].style, 64);
    EXPECT_EQ(boxes.boxes[0].title, "BRONTEL");
    EXPECT_EQ(boxes.boxes[0].timeout, 0);
    EXPECT_EQ(frmBusy::current(), nullptr);
    EXPECT_TRUE(steps.contains(text(437) + " | Work: 1/2")) << steps.join('\n').toStdString();
    EXPECT_TRUE(steps.contains(text(437) + " | Home: counting the waiting messages ..."));
}

TEST_F(MailTest, EveryAccountFailingIsMarked)
{
    server.boxes["a"] = {"x", {}};
    addAccount("One", "a", "bad");
    addAccount("Two", "a", "worse");
    const MailCheckResult r = RunMailCheck(true);
    EXPECT_EQ(r.total, 0);
    // The flag tells a failed run from one without new mail, as the total is 0 in both.
    EXPECT_TRUE(r.allFailed);
    EXPECT_EQ(r.summary.count("The check failed."), 2);
}

TEST_F(MailTest, HundredthMessageHasThreeDigits)
{
    QList<QByteArray> many;
    for (int i = 1; i <= 100; ++i)
        many << QByteArray("Subject: m") + QByteArray::number(i) + "\r\n\r\n";
    server.boxes["big"] = {"pw", many};
    addAccount("Big", "big", "pw");
    const MailCheckResult r = RunMailCheck(true);
    EXPECT_EQ(r.total, 100);
    // Numbers are padded to two digits but not cut to them: 09, 10, 100. A message without a
    // sender gets ' '.
    EXPECT_TRUE(r.summary.contains("\r\n09.m9, from ' '\r\n10.m10"));
    EXPECT_TRUE(r.summary.endsWith("\r\n100.m100, from ' '"));
}

// A count beyond what the server can still deliver: the run ends with the session, and
// the counts of two such accounts do not wrap the total.
TEST_F(MailTest, HugeCountsOfAServerThatClosesEndTheRunAtOnce)
{
    server.boxes["a"] = {"pw", {}};
    server.script = [&](const QByteArray &line) {
        if (!line.startsWith("stat"))
            return QByteArray();
        // Closes only when the event loop runs next, so that the reply below can go out first.
        QTimer::singleShot(0, &server, [this] { server.closeClient(); });
        return QByteArray("+OK 3000000000 0\r\n");
    };
    addAccount("One", "a", "pw");
    addAccount("Two", "a", "pw");
    QElapsedTimer took;
    took.start();
    const MailCheckResult r = RunMailCheck(true);
    EXPECT_LT(took.elapsed(), 20000);
    // One count of 3000000000 is already above the int32_t limit of 2147483647. The total stops
    // there, although both accounts are reported as failed.
    EXPECT_EQ(r.total, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(r.summary.count("The check failed."), 2) << r.summary.toStdString();
}
