/*
 * Runs the POP3 client against a real Dovecot, started once for the suite with its own
 * certificate, mailboxes and temporary directory. The tests set up a client, try to log in and
 * look at the headers or at the ProgramError that Login throws. Whether the certificate's
 * authority is accepted depends on a Trusted object being alive. Where Dovecot cannot be used, the
 * tests are skipped.
 */
#include "mail/cPOP3Mailkonto.h"

#include "DovecotServer.h"
#include "TestCertificate.h"
#include "TestEnv.h"

#include "services/ProgramError.h"
#include "services/Resources.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <iostream>
#include <optional>

#include <gtest/gtest.h>

namespace {

// The suite's authority trusted for one scope.
struct Trusted {
    // Trust applies to the whole process, so the destructor takes it back even when an ASSERT
    // leaves the test early. Otherwise the certificate test could find the authority already
    // trusted.
    explicit Trusted(TestCertificate &c) : cert(c) { cert.trustInProcess(); }
    ~Trusted() { cert.distrustInProcess(); }
    TestCertificate &cert;
};

QByteArray fixtureMessage(const QString &name)
{
    QFile f(fixturePath("mail/alice/" + name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One Dovecot for the whole suite: alice has the three fixture messages, bob 1000.
class DovecotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!DovecotServer::available())
            return;
        s_dir = new QTemporaryDir(QDir::tempPath() + "/brontel-dovecot-XXXXXX");
        s_cert = new TestCertificate(s_dir->path());
        s_server = new DovecotServer(s_dir->path(), fixturePath("mail/dovecot.conf"));
        QList<QByteArray> many;
        // Numbered from 1 like POP3 messages, so message n has the subject Message n. One arg call
        // fills every %1.
        for (int i = 1; i <= 1000; ++i)
            many << QStringLiteral("From: Sender %1 <s%1@example.org>\r\nSubject: Message %1\r\n\r\n"
                                   "Text %1\r\n")
                        .arg(i)
                        .toUtf8();
        // Only the outcome is kept here; SetUp reports it, with the server's log, for each test.
        // The chain stops at the first step that fails.
        s_ok = s_cert->ok() &&
               s_server->addUser("alice", "secret",
                                 {fixtureMessage("1.eml"), fixtureMessage("2.eml"),
                                  fixtureMessage("3.eml")}) &&
               s_server->addUser("bob", "b0b", many) && s_server->start();
    }
    static void TearDownTestSuite()
    {
        // The server goes first and the directory last, because deleting a QTemporaryDir removes
        // the files in it. After a suite without Dovecot the pointers are null and delete does
        // nothing.
        delete s_server;
        delete s_cert;
        delete s_dir;
        s_server = nullptr;
        s_cert = nullptr;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        // Must come before the check of s_ok, which is also false when Dovecot is not available.
        if (!DovecotServer::available())
            GTEST_SKIP() << "needs dovecot and root";
        ASSERT_TRUE(s_ok) << (s_server ? s_server->log().toStdString() : "");
        AppResources().Load(appDir() + "/BR_English.rcc");
        cPOP3Mailkonto::setServicePort(s_server->port());
    }
    // The port is a static setting of the client and would otherwise carry over to later tests in
    // the same process. TearDown also runs after a skip.
    void TearDown() override { cPOP3Mailkonto::setServicePort(110); }

    std::unique_ptr<cPOP3Mailkonto> client(const QString &user, const QString &password,
                                           const QString &host = "127.0.0.1")
    {
        auto c = std::make_unique<cPOP3Mailkonto>();
        c->setServerName(host);
        c->setUserName(user);
        c->setPassword(password);
        return c;
    }

    // A plain connection to the server's port at host comes through.
    static bool reachable(const QString &host)
    {
        QTcpSocket socket;
        socket.connectToHost(host, quint16(s_server->port()));
        return socket.waitForConnected(5000);
    }

    static inline QTemporaryDir *s_dir = nullptr;
    static inline TestCertificate *s_cert = nullptr;
    static inline DovecotServer *s_server = nullptr;
    static inline bool s_ok = false;
};

} // namespace

TEST_F(DovecotTest, LogsInOverStlsAndReadsTheHeaders)
{
    // Declared before the client, so it is destroyed after it and the trust outlasts the
    // connection.
    Trusted trusted(*s_cert);
    auto c = client("alice", "secret", "localhost");
    ASSERT_NO_THROW(c->Login());
    EXPECT_TRUE(c->encrypted());
    int32_t n = 0, size = 0;
    ASSERT_TRUE(c->CheckForPendingMail(n, size));
    EXPECT_EQ(n, 3);
    EXPECT_GT(size, 400);
    struct Expected {
        QString subject, from;
    };
    // Umlauts come back as characters, while the line breaks and the tab of the folded subject are
    // kept.
    const Expected expected[] = {
        {QString::fromUtf16(u"Gr\u00FC\u00DFe aus Bonn"), "Anna Berg <anna@example.org>"},
        {"A long subject\r\n that is folded\r\n\tover three lines", "<news@example.org>"},
        {"' '", QString::fromUtf16(u"J\u00FCrgen")},
    };
    for (int i = 1; i <= 3; ++i) {
        auto m = c->GetTop(i, 0);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->HeaderFields().Item("Subject").Content(), expected[i - 1].subject) << i;
        EXPECT_EQ(m->HeaderFields().Item("From").Content(), expected[i - 1].from) << i;
    }
    auto first = c->GetTop(1, 0);
    EXPECT_EQ(first->HeaderFields().Item("Received").Content(),
              "from a by b;\r\n  Mon, 1 Jan 2001 10:00:00 +0100\r\n from c by d");
    auto withBody = c->GetTop(2, 1);
    // One body line was asked for. POP3 doubles a dot at the start of a line, and the client has
    // to take exactly one away again.
    EXPECT_EQ(withBody->Body(), ".A line that begins with a dot");
    c->LogOff();
}

TEST_F(DovecotTest, ACertificateNotConfirmedIsALoginErrorThatSaysThePasswordWasNotSent)
{
    struct Case {
        const char *what;
        bool trusted;
        const char *library;
    } cases[] = {
        {"an authority the system does not trust", false, "BR_English.rcc"},
        {"the same, in German", false, "BR_German.rcc"},
        {"a trusted certificate for another name", true, "BR_English.rcc"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // The certificate names localhost and 127.0.0.1, not the IPv6 form of that address.
        const QString host = k.trusted ? "::ffff:127.0.0.1" : "127.0.0.1";
        // The mapped address needs IPv6 on the machine. Without it the case is left out with a
        // note, since Login would fail for a reason other than the certificate.
        if (!reachable(host)) {
            std::cout << "[   NOTE   ] " << k.what << ": " << host.toStdString()
                      << " cannot be reached here\n";
            continue;
        }
        AppResources().Load(appDir() + '/' + k.library);
        // Lives for one pass of the loop, so each case starts without trust.
        std::optional<Trusted> trusted;
        if (k.trusted)
            trusted.emplace(*s_cert);
        auto c = client("alice", "secret", host);
        try {
            c->Login();
            ADD_FAILURE() << "logged in over a certificate not confirmed";
        } catch (const ProgramError &e) {
            EXPECT_EQ(e.code(), 3u);
            // An authority that is not trusted gives the program's text alone. With a wrong name,
            // text 1208 is followed by the detailed reason, of which only the words host name are
            // checked.
            if (!k.trusted) {
                // What to do, in the program's language, and none of Qt's sentences.
                EXPECT_EQ(e.description(), AppResources().LoadResString(1213));
            } else {
                const QString head = AppResources().LoadResString(1208) + "\r\n";
                EXPECT_TRUE(e.description().startsWith(head)) << e.description().toStdString();
                EXPECT_TRUE(e.description().contains("host name", Qt::CaseInsensitive))
                    << e.description().toStdString();
            }
        }
        EXPECT_FALSE(c->loggedIn());
    }
}

TEST_F(DovecotTest, WrongPasswordAndAThousandMessages)
{
    Trusted trusted(*s_cert);
    auto wrong = client("alice", "nope");
    try {
        wrong->Login();
        FAIL();
    } catch (const ProgramError &e) {
        // After -ERR comes the server's own wording, which is not compared.
        EXPECT_EQ(e.code(), 7u);
        EXPECT_TRUE(e.description().startsWith(AppResources().LoadResString(1203) + "\r\n-ERR"))
            << e.description().toStdString();
    }

    auto c = client("bob", "b0b");
    ASSERT_NO_THROW(c->Login());
    int32_t n = 0, size = 0;
    ASSERT_TRUE(c->CheckForPendingMail(n, size));
    EXPECT_EQ(n, 1000);
    auto last = c->GetTop(1000, 0);
    EXPECT_EQ(last->HeaderFields().Item("Subject").Content(), "Message 1000");
    c->LogOff();
}
