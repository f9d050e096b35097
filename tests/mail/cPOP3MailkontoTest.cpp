/*
 * Runs the POP3 client against a scripted server on loopback and checks the bytes it sends, the
 * replies it accepts and the error it raises at each step. The server lives in the test's own
 * thread, so it can answer only because the client keeps the event loop running while it waits. A
 * session goes from Login through CheckForPendingMail and GetTop to LogOff, and failures arrive as
 * ProgramError with a number for the step. The port is a static setting of the client class, which
 * the fixture points at its server and puts back afterwards.
 */
#include "mail/cPOP3Mailkonto.h"

#include "ScriptedPop3Server.h"
#include "TestCertificate.h"
#include "TestEnv.h"

#include "platform/system/Clock.h"
#include "services/ProgramError.h"
#include "services/Resources.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Expected descriptions are taken from the loaded resources, so a reworded text does not break
// these tests.
QString text(int32_t id)
{
    return AppResources().LoadResString(id);
}

// Every test gets a new fixture and with it a new server, so received and connections start out
// empty and can be compared exactly.
class Pop3Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppResources().Load(appDir() + "/BR_English.rcc");
        // Without the resources, expected and actual descriptions could both be empty and agree,
        // so a failed load stops the test here.
        ASSERT_FALSE(text(1212).isEmpty());
        ASSERT_TRUE(server.isListening());
        cPOP3Mailkonto::setServicePort(server.port());
        // The sizes are 39, 25 and 11 bytes, together the 75 that stat reports.
        server.boxes["alice"] = {"secret",
                                 {"Subject: one\r\nFrom: A <a@x>\r\n\r\nbody 1\r\n",
                                  "Subject: two\r\n\r\n.dotted\r\n", "From: c\r\n\r\n"}};
    }
    // The port outlives the fixture, so a later test would otherwise be sent to a server that is
    // gone.
    void TearDown() override { cPOP3Mailkonto::setServicePort(110); }

    // Returns a client that has not connected yet. Names and password must be set before Login,
    // because changes are ignored during a session.
    std::unique_ptr<cPOP3Mailkonto> client(const QString &user = "alice",
                                           const QString &password = "secret")
    {
        auto c = std::make_unique<cPOP3Mailkonto>();
        c->setServerName("127.0.0.1");
        c->setUserName(user);
        c->setPassword(password);
        c->setKtoName("Test");
        return c;
    }

    // The program error k and its description that the call raises; k 0 when none.
    template <class F> std::pair<uint32_t, QString> errorOf(F &&call)
    {
        try {
            call();
        } catch (const ProgramError &e) {
            // The source is checked for every error that passes through here. Exceptions of other
            // types are not caught and fail the test.
            EXPECT_EQ(e.source(), "Pop3MailKonto");
            return {e.code(), e.description()};
        }
        return {0, QString()};
    }

    ScriptedPop3Server server;
};

} // namespace

TEST_F(Pop3Test, SpeaksTheExactCommands)
{
    auto c = client();
    EXPECT_TRUE(c->Login());
    EXPECT_TRUE(c->loggedIn());
    int32_t n = -1, size = -1;
    ASSERT_TRUE(c->CheckForPendingMail(n, size));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(size, 75);
    auto m = c->GetTop(3, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->HeaderFields().Item("From").Content(), "c");
    m = c->GetTop(2, 0);
    // The empty line that ends the header is the reply's last line.
    EXPECT_EQ(m->Header(), "Subject: two\r\n");
    c->LogOff();
    EXPECT_FALSE(c->loggedIn());
    // The server refuses capa before login and the client goes on without it. The blank after stat
    // belongs to the expected bytes.
    EXPECT_EQ(server.received, "capa\r\nuser alice\r\npass secret\r\nstat \r\ntop 3 0\r\n"
                               "top 2 0\r\nquit\r\n");
    EXPECT_EQ(c->WSockCtrl()->State(), TcpClientControl::sckClosed);
    // A client may log in again after logging off.
    EXPECT_TRUE(c->Login());
}

// The number tells the step that failed: 3 the greeting, 6 the user, 7 the password, 11 stat, 10
// top. A refused stat or top has an empty description, whereas a +OK from stat that cannot be read
// is quoted after its text.
TEST_F(Pop3Test, ErrorsOfTheSteps)
{
    struct Case {
        const char *name;
        QByteArray greeting;
        QByteArray command; // the command the script answers
        QByteArray reply;
        std::function<void(cPOP3Mailkonto &)> call;
        uint32_t k;
        QString description;
    };
    const auto login = [](cPOP3Mailkonto &c) { c.Login(); };
    const auto stat = [](cPOP3Mailkonto &c) {
        c.Login();
        int32_t n = 0, s = 0;
        c.CheckForPendingMail(n, s);
    };
    // Logs in first, since GetTop without a session returns null instead of raising an error. The
    // mailbox holds three messages, so asking for number 9 is refused.
    const auto top = [](cPOP3Mailkonto &c) {
        c.Login();
        c.GetTop(9, 0);
    };
    const Case cases[] = {
        {"greeting in lower case", "+ok hi\r\n", "", "", login, 3, text(1200) + "\r\n+ok hi"},
        {"empty greeting", "\r\n", "", "", login, 3, text(1201)},
        {"user refused", "+OK\r\n", "user", "-ERR no such user\r\n", login, 6,
         text(1202) + "\r\n-ERR no such user"},
        {"password refused", "+OK\r\n", "", "", [](cPOP3Mailkonto &c) {
             c.setPassword("wrong");
             c.Login();
         },
         7, text(1203) + "\r\n-ERR [AUTH] Authentication failed."},
        {"stat refused", "+OK\r\n", "stat", "-ERR locked\r\n", stat, 11, ""},
        {"bare stat reply", "+OK\r\n", "stat", "+OK\r\n", stat, 11, text(1210) + "\r\n+OK"},
        {"stat count not a number", "+OK\r\n", "stat", "+OK x 5\r\n", stat, 11,
         text(1210) + "\r\n+OK x 5"},
        {"stat size not a number", "+OK\r\n", "stat", "+OK 5 -1\r\n", stat, 11,
         text(1210) + "\r\n+OK 5 -1"},
        {"top refused", "+OK\r\n", "", "", top, 10, ""},
        {"closed mid-reply", "+OK\r\n", "top", "+OK\r\nSubject: cut", top, 10, text(1212)},
    };
    for (const Case &c : cases) {
        // Greeting and script must be in place before the client connects, as the greeting goes
        // out as soon as the connection comes in.
        server.greeting = c.greeting;
        server.script = [&](const QByteArray &line) {
            // An empty command means that the default replies apply. It has to be tested
            // separately because every line starts with an empty array.
            if (!c.command.isEmpty() && line.startsWith(c.command)) {
                // The close has to wait until the cut reply is written, which happens only after
                // this function returns. The client then has the start of a reply without its
                // final dot line.
                if (QByteArray(c.name) == "closed mid-reply")
                    QTimer::singleShot(20, &server, [this] { server.closeClient(); });
                return c.reply;
            }
            return QByteArray();
        };
        auto cl = client();
        const auto [k, description] = errorOf([&] { c.call(*cl); });
        EXPECT_EQ(k, c.k) << c.name;
        EXPECT_EQ(description, c.description) << c.name;
    }
}

TEST_F(Pop3Test, RefusesBadArgumentsBeforeSendingAnything)
{
    struct Case {
        const char *name;
        QString user, password;
        QString description;
    };
    const Case cases[] = {
        {"empty password", "alice", "", text(1206)},
        {"empty user", "", "secret", text(1206)},
        {"CR LF in the password", "alice", "x\r\nuser root", text(1207)},
        {"LF in the user name", "alice\nstat", "secret", text(1207)},
        {"NUL in the password", "alice", QString("a") + QChar(u'\0') + "b", text(1207)},
    };
    for (const Case &c : cases) {
        auto cl = client(c.user, c.password);
        const auto [k, description] = errorOf([&] { cl->Login(); });
        EXPECT_EQ(k, 2u) << c.name;
        EXPECT_EQ(description, c.description) << c.name;
    }
    // Gives the event loop time to accept a connection that may have been started. Without it the
    // count could be 0 just because the server had not run yet.
    QTest::qWait(20);
    EXPECT_EQ(server.connections, 0);

    auto cl = client();
    cl->Login();
    EXPECT_EQ(errorOf([&] { cl->Login(); }).first, 2u); // logged in already
    // Without a session LogOff raises error 1, but the two reading calls raise nothing: they
    // return false or null, and n keeps its 7.
    auto fresh = client();
    EXPECT_EQ(errorOf([&] { fresh->LogOff(); }), std::make_pair(1u, text(1205)));
    int32_t n = 7, s = 8;
    EXPECT_FALSE(fresh->CheckForPendingMail(n, s));
    EXPECT_EQ(n, 7);
    EXPECT_EQ(fresh->GetTop(1, 0), nullptr);
}

TEST_F(Pop3Test, NamesKeepTheirValuesWhileLoggedIn)
{
    auto c = client();
    c->Login();
    // Setters called during a session are dropped without an error and are not kept for later:
    // "other" takes effect only when set again after LogOff.
    c->setServerName("other");
    c->setPassword("x");
    EXPECT_EQ(c->ServerName(), "127.0.0.1");
    EXPECT_EQ(c->Password(), "secret");
    c->LogOff();
    c->setServerName("other");
    EXPECT_EQ(c->ServerName(), "other");
}

TEST_F(Pop3Test, RepliesInOneBytePiecesAndTwoRepliesInOne)
{
    // Each byte is sent 2 ms after the one before, so the 20 bytes of the greeting take about 40
    // ms and the client must put every reply together from many reads.
    server.pieceSize = 1;
    auto c = client();
    ASSERT_TRUE(c->Login());
    int32_t n = 0, s = 0;
    ASSERT_TRUE(c->CheckForPendingMail(n, s));
    EXPECT_EQ(n, 3);
    auto m = c->GetTop(1, 0);
    EXPECT_EQ(m->HeaderFields().Item("Subject").Content(), "one");
    c->LogOff();

    server.pieceSize = 0;
    // Both replies arrive after user. The second must stay in the buffer and serve as the answer
    // to pass, or Login would wait for a reply that never comes.
    server.script = [](const QByteArray &line) {
        if (line.startsWith("user"))
            return QByteArray("+OK user\r\n+OK pass\r\n");
        // Empty but not null, so the server sends nothing. A null array would bring the default
        // reply and with it one answer too many.
        if (line.startsWith("pass"))
            return QByteArray(""); // answered already
        return QByteArray();
    };
    auto c2 = client();
    EXPECT_TRUE(c2->Login());
}

TEST_F(Pop3Test, MultiLineRepliesLoseTheirStuffingAndMayBeEmpty)
{
    server.script = [](const QByteArray &line) {
        if (line == "top 1 0")
            return QByteArray("+OK\r\n.\r\n");
        if (line == "top 2 0")
            return QByteArray("+OK\r\n..first\r\nSubject: s\r\n\r\n..body\r\n.\r\n");
        return QByteArray();
    };
    auto c = client();
    c->Login();
    // The limit of 3 seconds lies well below the client's timeout of at least 7, so it shows that
    // the final dot right after the status line was recognised and not waited out.
    QElapsedTimer t;
    t.start();
    auto empty = c->GetTop(1, 0);
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(empty->Header(), "");
    EXPECT_EQ(empty->Body(), "");
    auto m = c->GetTop(2, 0);
    // One dot is taken from each line that starts with two. The first empty line then divides
    // header and body, and neither part keeps the line end next to it.
    EXPECT_EQ(m->Header(), ".first\r\nSubject: s");
    EXPECT_EQ(m->Body(), ".body");
}

TEST_F(Pop3Test, SilentServerTimesOutAndEndsTheSession)
{
    // The empty array leaves stat without any answer, while the null one lets login run as usual.
    server.script = [](const QByteArray &line) {
        return line.startsWith("stat") ? QByteArray("") : QByteArray();
    };
    auto c = client();
    c->Login();
    int32_t n = 0, s = 0;
    QElapsedTimer t;
    t.start();
    int ticks = 0;
    QTimer timer; // timers run while the client waits
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(100);
    const auto [k, description] = errorOf([&] { c->CheckForPendingMail(n, s); });
    EXPECT_EQ(k, 11u);
    EXPECT_EQ(description, text(1211));
    EXPECT_GE(t.elapsed(), 7000);
    EXPECT_LT(t.elapsed(), 9000);
    // Seven seconds at 100 ms would give about 70 ticks. The limit of 50 leaves room for a slow
    // machine but still fails if the wait blocks the event loop.
    EXPECT_GE(ticks, 50);
    EXPECT_EQ(c->WSockCtrl()->State(), TcpClientControl::sckClosed);
    // Later reads fail at once, also when the late reply would come now.
    t.restart();
    // Error 10 and not null: after the timeout the client still counts as logged in although its
    // socket is closed, and only LogOff ends that state.
    EXPECT_EQ(errorOf([&] { c->GetTop(1, 0); }).first, 10u);
    EXPECT_LT(t.elapsed(), 500);
    c->LogOff(); // still possible: ends what is left
    EXPECT_FALSE(c->loggedIn());
}

TEST_F(Pop3Test, UnreachableServerFailsTheGreeting)
{
    // Listening once and closing again yields a port number on which nothing answers. The refused
    // connection is reported just like an empty greeting, with 3 and text 1201.
    ScriptedPop3Server other;
    const int32_t port = other.port();
    other.close();
    cPOP3Mailkonto::setServicePort(port);
    auto c = client();
    EXPECT_EQ(errorOf([&] { c->Login(); }), std::make_pair(3u, text(1201)));
}

TEST_F(Pop3Test, ReleasedWhileItWaits)
{
    server.greeting = ""; // never greets
    // Ownership is given up because the timer deletes the client while Login is still running on
    // it. A unique_ptr would delete it a second time.
    auto *c = client().release();
    QTimer::singleShot(200, [c] { delete c; });
    QElapsedTimer t;
    t.start();
    // Login must still end with a ProgramError after its object is gone. Finishing within 3
    // seconds shows that the deletion ended the wait and not the timeout.
    EXPECT_NE(errorOf([&] { c->Login(); }).first, 0u);
    EXPECT_LT(t.elapsed(), 3000);
}

// A password that fits Windows-1252 goes out in that code page, so ü and ß are the single bytes FC
// and DF. The Cyrillic one does not fit and is sent as UTF-8. The server compares raw bytes, so a
// wrong choice fails the login.
TEST_F(Pop3Test, PasswordsBeyondTheCodePageGoAsUtf8)
{
    const QString password = QString::fromUtf16(u"\u041F\u0430\u0440\u043E\u043B\u044C");
    server.boxes["bob"] = {password.toUtf8(), {}};
    server.boxes["carl"] = {"gr\xfc\xdf", {}}; // Windows-1252 bytes
    auto c = client("bob", password);
    EXPECT_TRUE(c->Login());
    auto c2 = client("carl", QString::fromUtf16(u"gr\u00FC\u00DF"));
    EXPECT_TRUE(c2->Login());
}

TEST_F(Pop3Test, ServerThatOffersStlsAndRefusesItGetsNoPassword)
{
    // The certificate check itself runs against Dovecot.
    server.script = [](const QByteArray &line) {
        // The default server refuses capa, so the script has to supply the list that offers STLS.
        if (line == "capa")
            return QByteArray("+OK\r\nUSER\r\nSTLS\r\n.\r\n");
        if (line == "stls")
            return QByteArray("-ERR not now\r\n");
        return QByteArray();
    };
    auto cl = client();
    EXPECT_EQ(errorOf([&] { cl->Login(); }),
              std::make_pair(3u, text(1209) + "\r\n-ERR not now"));
    // Neither user nor pass may follow the refused stls, even though the list also offers USER:
    // the login fails instead of going on unencrypted.
    EXPECT_EQ(server.received, "capa\r\nstls\r\n");
}
