/*
 * Runs WhoisPage against small servers on the loopback address and checks the text it shows, the
 * request it sends and the order of its calls. The fixture fills the page's Window with callbacks
 * that write into plain members, so box, calls, history and runStates hold all that the page did.
 * A query goes on after WhoisQuery returns, so a test sets the target first, starts the query and
 * calls waitFinished before it looks at the reply. The last two tests check the parsing of the
 * address and the layout of reply pieces without a page.
 */
#include "nettools/WhoisPage.h"
#include "nettools/WhoisServer.h"

#include "NetToolsTestSupport.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// A loopback whois server that records the request and plays a script on each connection.
class ScriptedServer : public QObject {
public:
    explicit ScriptedServer(std::function<void(QTcpSocket *)> script) : m_script(std::move(script))
    {
        // Port 0 lets the system choose a free one, which port() then reports.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *s = m_server.nextPendingConnection();
            peerPort = s->peerPort();
            connect(s, &QTcpSocket::readyRead, this, [this, s] {
                // A request may arrive in several reads, so they are joined until the line end is
                // there. The text and the played mark are never reset: one server plays its script
                // once, and a test with two queries needs two servers.
                request += s->readAll();
                if (request.endsWith("\r\n") && !m_played) {
                    m_played = true;
                    m_script(s);
                }
            });
        });
    }
    uint16_t port() const { return m_server.serverPort(); }
    QByteArray request;
    uint16_t peerPort = 0;

private:
    QTcpServer m_server;
    std::function<void(QTcpSocket *)> m_script;
    bool m_played = false;
};

class WhoisTest : public NetToolsWindowTest {
protected:
    void SetUp() override
    {
        NetToolsWindowTest::SetUp();
        page = std::make_unique<WhoisPage>(&host);
        WhoisPage::Window w;
        w.domainText = [this] { return domain; };
        w.setDomainText = [this](const QString &t) { domain = t; };
        w.topLevelText = [this] { return topLevel; };
        w.setTopLevelText = [this](const QString &t) { topLevel = t; };
        w.topLevelName = [](int n) {
            return n == 1 ? QString("de") : n == 2 ? QString("com") : QString();
        };
        w.UrlHistorySave = [this](const QString &t) { history << t; };
        w.setResult = [this](const QString &t) { box = t; };
        w.appendResult = [this](const QString &t) { box += t; };
        w.setRunEnabled = [this](bool on) { runStates << on; };
        w.ToolDial = [this] { calls << "dial"; };
        // The running state is logged with the call, so "hangup:0" proves that the client had
        // already stopped when the line was given up.
        w.ToolHangUp = [this] { calls << "hangup:" + QString::number(page->client().isRunning()); };
        w.IpFromHostName = [this](const QString &n) {
            calls << "lookup:" + n;
            return n == "example.de" ? QString("127.0.0.9") : QString();
        };
        page->setWindow(w);
        page->load();
        // Never the table's servers: every query goes to loopback.
        page->setTarget("127.0.0.1", 9);
    }
    void TearDown() override
    {
        page.reset();
        NetToolsWindowTest::TearDown();
    }
    // The box as far as the request lines go.
    QString head(const QString &query) const
    {
        QString description;
        const QString host = WhoisServer(page->ComboWhois->currentData().toInt(), &description);
        return text(852) + host + " - " + description + "\r\n" + text(846) + " " + query +
               "\r\n\r\n";
    }
    bool waitFinished()
    {
        // The wait keeps the event loop turning, which the servers need as well, since their
        // sockets and timers live in this same thread.
        return QTest::qWaitFor([this] { return !page->client().isRunning(); }, 10000);
    }

    QWidget host;
    std::unique_ptr<WhoisPage> page;
    QString domain = "www.example.de", topLevel = "com", box;
    QStringList history, calls;
    QList<bool> runStates;
};

} // namespace

// A reply in two pieces, the first ending inside a line; the request went out from a port
// the system chose, and the hang-up came after the server ended the reply.
TEST_F(WhoisTest, SplitReplyIsAppendedAsItComes)
{
    // The second piece goes out once the first one is in the box, so the two never merge.
    ScriptedServer server([this](QTcpSocket *s) {
        s->write("domain: example.de\r\nstat");
        s->flush();
        auto *poll = new QTimer(s);
        QObject::connect(poll, &QTimer::timeout, s, [this, s, poll] {
            if (!box.endsWith("stat"))
                return;
            poll->stop();
            s->write("us: connect\n");
            s->flush();
            QTimer::singleShot(40, s, [s] { s->disconnectFromHost(); });
        });
        poll->start(5);
    });
    page->setTarget("127.0.0.1", server.port());
    page->WhoisQuery();
    EXPECT_EQ(domain, "example");
    EXPECT_EQ(topLevel, ".de");
    EXPECT_EQ(history, QStringList{"example"});
    // Both states are there before the reply is waited for: the run control is enabled again once
    // the query is under way, not when it ends.
    EXPECT_EQ(runStates, (QList<bool>{false, true}));
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(server.request, "example.de\r\n");
    EXPECT_NE(server.peerPort, 43);
    // Each piece is laid out by itself. The first gives its full line, an extra line break and
    // then "stat"; the second gives "us: connect" and again an extra break. So a line split
    // between two pieces still reads on without a gap.
    EXPECT_EQ(box, head("example.de") + "domain: example.de\r\r\n\r\nstat" + "us: connect\r\n\r\n");
    EXPECT_EQ(calls, (QStringList{"dial", "hangup:0"}));
}

TEST_F(WhoisTest, RefusedConnection)
{
    uint16_t closed = 0;
    {
        // The probe finds a free port and closes it at the end of this block, so that nothing
        // listens there when the page connects.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closed = probe.serverPort();
    }
    page->setTarget("127.0.0.1", closed);
    page->WhoisQuery();
    ASSERT_TRUE(waitFinished());
    EXPECT_TRUE(box.startsWith(head("example.de") + "\r\nError : ")) << box.toStdString();
    EXPECT_GT(box.size(), (head("example.de") + "\r\nError : ").size());
    EXPECT_EQ(calls, (QStringList{"dial", "hangup:0"}));
}

TEST_F(WhoisTest, AServerThatStopsAnsweringEndsByTimeOut)
{
    ScriptedServer server([](QTcpSocket *s) {
        s->write("% partial");
        s->flush();
    });
    page->setTarget("127.0.0.1", server.port());
    // Has to stay well below the 10 seconds of waitFinished, or the wait would give up before the
    // client does.
    page->client().setTimeoutMs(400);
    page->WhoisQuery();
    ASSERT_TRUE(waitFinished());
    // What came before the time-out stays in the box and the error follows it. The piece has no
    // line end, so its extra break stands in front.
    EXPECT_EQ(box, head("example.de") + "\r\n% partial" + "\r\nError : " + text(843));
    EXPECT_EQ(calls, (QStringList{"dial", "hangup:0"}));
}

TEST_F(WhoisTest, AnOverLongReplyIsCutAtTheBound)
{
    ScriptedServer server([](QTcpSocket *s) {
        s->write(QByteArray(3000, 'x'));
        s->flush();
    });
    page->setTarget("127.0.0.1", server.port());
    page->client().setMaxReplyBytes(1000);
    page->WhoisQuery();
    ASSERT_TRUE(waitFinished());
    const QString tail = "\r\nError : " + AppResources().sprintf(844, {1000});
    ASSERT_TRUE(box.endsWith(tail)) << box.right(200).toStdString();
    // Only the count is fixed, because the reply may come in any number of pieces, each with
    // breaks added. The head is skipped since "example.de" has an x of its own.
    EXPECT_EQ(box.mid(head("example.de").size()).count('x'), 1000);
    EXPECT_EQ(calls, (QStringList{"dial", "hangup:0"}));
}

// A network query looks the name up and sends the address found; an address goes as it is.
TEST_F(WhoisTest, NetworkQueries)
{
    ScriptedServer server([](QTcpSocket *s) { s->disconnectFromHost(); });
    page->setTarget("127.0.0.1", server.port());
    page->Option1[1]->setChecked(true);
    page->WhoisQuery();
    ASSERT_TRUE(waitFinished());
    EXPECT_EQ(server.request, "127.0.0.9\r\n");
    EXPECT_EQ(calls, (QStringList{"dial", "lookup:example.de", "hangup:0"}));

    ScriptedServer second([](QTcpSocket *s) { s->disconnectFromHost(); });
    page->setTarget("127.0.0.1", second.port());
    // Goes back to the domain choice on purpose: the page itself has to switch to the network
    // choice when it finds an address.
    page->Option1[0]->setChecked(true);
    domain = "http://192.0.2.1/path";
    calls.clear();
    page->WhoisQuery();
    ASSERT_TRUE(waitFinished());
    EXPECT_TRUE(page->Option1[1]->isChecked());
    EXPECT_EQ(second.request, "192.0.2.1\r\n");
    EXPECT_EQ(domain, "http://192.0.2.1/path");
    EXPECT_EQ(calls, (QStringList{"dial", "hangup:0"}));
}

TEST_F(WhoisTest, EmptyAddressBarDoesNothing)
{
    domain = "   ";
    page->WhoisQuery();
    EXPECT_TRUE(box.isEmpty());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(WhoisTest, ServerListAndChoiceByTopLevelDomain)
{
    ASSERT_EQ(page->ComboWhois->count(), 8);
    EXPECT_EQ(page->ComboWhois->currentIndex(), 0);
    EXPECT_EQ(page->ComboWhois->itemText(0), "European IP Address Allocations (ripe.net)");
    EXPECT_EQ(page->ComboWhois->itemText(7), "whois.army.mil (army.mil)");
    struct Case {
        QString name;
        int server; // -1: the selection stays
    } cases[] = {
        {"de", 0},  {"fr", 0},  {"gb", 0},  {"nl", 0},  {"at", 0},   {"ch", 0}, {"com", 1},
        {"edu", 1}, {"org", 1}, {"us", 1},  {"int", 1}, {"net", 1},  {"jp", 3}, {"mil", 4},
        {"gov", 5}, {"DE", -1}, {"uk", -1}, {"", -1},   {".de", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(whoisServerForTopLevel(c.name), c.server);
        // No case leads to server 6, so a selection that stays can be told from one that was made.
        page->ComboWhois->setCurrentIndex(6);
        page->topLevelChosen(c.name);
        EXPECT_EQ(page->ComboWhois->currentIndex(), c.server < 0 ? 6 : c.server);
    }
    EXPECT_TRUE(WhoisServer(8).isEmpty());
    EXPECT_TRUE(WhoisServer(-1).isEmpty());
}

TEST(WhoisParse, Targets)
{
    const auto listed = [](int n) {
        return n == 1 ? QString("de") : n == 2 ? QString("com") : QString();
    };
    struct Case {
        QString domain, topLevel;
        QString query, newDomain, newTopLevel;
        bool address;
    } cases[] = {
        {"www.example.de", "com", "example.de", "example", ".de", false},
        {"http://www.example.de/x/y", "", "example.de", "example", ".de", false},
        {"example", ".com", "example.com", "example", ".com", false},
        {"example", "com", "example.com", "example", "com", false},
        {"a.b.org", "de", "org.de", "org", "de", false},
        {"example.de.", "", "example.de", "example", ".de", false},
        {"192.0.2.1", "de", "192.0.2.1", "", "de", true},
        {"  ftp://10.1.2.3/pub ", "", "10.1.2.3", "", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.domain.toStdString());
        const WhoisTarget t = WhoisAddressParse(c.domain, c.topLevel, listed);
        EXPECT_EQ(t.query, c.query);
        EXPECT_EQ(t.address, c.address);
        if (!c.address) {
            EXPECT_EQ(t.domain, c.newDomain);
        }
        EXPECT_EQ(t.topLevel, c.newTopLevel);
    }
}

TEST(WhoisParse, ReplyPieces)
{
    // The piece is cut after its last "\n": the full lines come first with each "\n" turned into
    // "\r\n", then one extra "\r\n", then the unfinished rest. "a\nb\nc" thus gives "a\r\nb\r\n",
    // "\r\n" and "c". A "\r" already there is kept, hence the doubled one in the first case, and
    // an empty piece still gives the extra break.
    struct Case {
        QString piece, shown;
    } cases[] = {
        {"a\r\nb\r\n", "a\r\r\nb\r\r\n\r\n"},
        {"a\nb", "a\r\n\r\nb"},
        {"no end", "\r\nno end"},
        {"", "\r\n"},
        {"x\n", "x\r\n\r\n"},
        {"\n\n", "\r\n\r\n\r\n"},
        {"a\nb\nc", "a\r\nb\r\n\r\nc"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WhoisClient::formatPiece(c.piece), c.shown) << c.piece.toStdString();
}
