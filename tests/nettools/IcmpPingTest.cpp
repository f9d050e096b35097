/*
 * Tests ping, trace and their statistics against scripted echoes first, then against the loopback
 * address with real sockets. The fake fixture installs an echo service, a name resolver and an
 * event wait as process-wide instances and keeps pointers to them, so that a test can script the
 * answers before a run and read the recorded requests and pauses after it. The script is either a
 * list of steps or a function called for each request. Expected reports are built from the same
 * resource texts as the real ones, so the tests check numbers, order and line ends and not the
 * wording.
 */
#include "NetToolsSupport.h"

#include "nettools/IcmpPing.h"
#include "nettools/Internet.h"
#include "nettools/ResultBox.h"
#include "platform/net/InetAddress.h"

#include <QRegularExpression>
#include <QTimer>

namespace {

using Sockets::addressFromBytes;

const uint32_t kTarget = addressFromBytes(192, 0, 2, 10);

// The defaults describe a successful echo of 32 bytes with 57 left of its time-to-live, the
// numbers expected in the reply lines below.
IcmpEchoReply answer(uint32_t from, uint32_t rtt, uint32_t status = 0, uint16_t size = 32,
                     uint8_t ttl = 57)
{
    IcmpEchoReply r;
    r.Address = from;
    r.RoundTripTime = rtt;
    r.Status = status;
    r.DataSize = size;
    r.Ttl = ttl;
    return r;
}

FakeIcmpEcho::Step ok(uint32_t rtt, uint32_t from = kTarget)
{
    return {true, answer(from, rtt), 0};
}

// No reply comes with a failure, just its cause; an error of 0 stands for a failure without a
// known cause.
FakeIcmpEcho::Step silent(uint32_t error = IcmpStatus::RequestTimedOut)
{
    return {false, {}, error};
}

TEST(IcmpStatusText, Table)
{
    TestEnv env;
    AppResources().Load(appDir() + "/BR_English.rcc");
    const Resources &r = AppResources();
    EXPECT_EQ(IcmpStatusText(0), r.LoadResString(20000));
    EXPECT_FALSE(IcmpStatusText(0).isEmpty());
    EXPECT_EQ(IcmpStatusText(2000), "Ping Timeout");
    // Statuses from 11001 to 11255 find their text 10000 higher: 11010 gives text 21010.
    EXPECT_EQ(IcmpStatusText(11001), r.LoadResString(21001));
    EXPECT_EQ(IcmpStatusText(11010), r.LoadResString(21010));
    EXPECT_EQ(IcmpStatusText(11255), r.LoadResString(21255));
    // One past the range on either side, 11256 and 11000, gives an empty text, as does a small
    // number such as 5.
    EXPECT_EQ(IcmpStatusText(11256), "");
    EXPECT_EQ(IcmpStatusText(5), "");
    EXPECT_EQ(IcmpStatusText(11000), "");
}

// The cases supply the 999 of a silent echo themselves; PingStatisticsOf takes times as they are.
// So an unreachable answer of 3 ms is lost but still counts in the times: (3 + 5) / 2 = 4.
TEST(PingStatistics, OverAllEchoesFailedOnesAt999)
{
    struct Case {
        QList<std::pair<uint32_t, uint32_t>> echoes; // status, time
        int16_t received, lost;
        double share;
        int32_t min, max, avg;
    };
    const uint32_t F = IcmpStatus::RequestTimedOut;
    const Case cases[] = {
        {{{F, 999}, {F, 999}, {F, 999}, {F, 999}}, 0, 4, 1.0, 999, 999, 999},
        {{{0, 10}, {0, 20}, {F, 999}, {0, 30}}, 3, 1, 0.25, 10, 999, 265}, // 264.75
        {{{0, 1}, {0, 2}}, 2, 0, 0.0, 1, 2, 2},                            // 1.5 to even
        {{{0, 2}, {0, 3}}, 2, 0, 0.0, 2, 3, 2},                            // 2.5 to even
        {{{0, 0}, {0, 0}, {0, 0}}, 3, 0, 0.0, 0, 0, 0},
        {{{IcmpStatus::DestHostUnreachable, 3}, {0, 5}}, 1, 1, 0.5, 3, 5, 4},
        {{{0, 1500}}, 1, 0, 0.0, 999, 1500, 1500}, // the minimum never exceeds 999
    };
    for (const Case &c : cases) {
        QList<IcmpEchoReply> results;
        // The pairs hold status before time, while answer() takes them the other way round.
        for (auto [status, time] : c.echoes)
            results << answer(kTarget, time, status);
        const PingStatistics s = PingStatisticsOf(results);
        SCOPED_TRACE(results.size());
        EXPECT_EQ(s.received, c.received);
        EXPECT_EQ(s.lost, c.lost);
        EXPECT_DOUBLE_EQ(s.lostShare, c.share);
        EXPECT_EQ(s.minimum, c.min);
        EXPECT_EQ(s.maximum, c.max);
        EXPECT_EQ(s.average, c.avg);
    }
}

// Replaces the network, the name lookup and the pauses of a run with fakes. Tests script m_icmp
// before they call PingHost or TraceRoute.
class PingFake : public NetToolsTest {
protected:
    void SetUp() override
    {
        NetToolsTest::SetUp();
        auto icmp = std::make_unique<FakeIcmpEcho>();
        // The pointer is taken before the move, which leaves the local one empty.
        m_icmp = icmp.get();
        ProcessInstance<IcmpEcho>::set(std::move(icmp));
        auto names = std::make_unique<FakeNameResolver>();
        m_names = names.get();
        m_names->addHost("host.example", {kTarget});
        ProcessInstance<NameResolver>::set(std::move(names));
        auto wait = std::make_unique<InstantEventWait>();
        m_wait = wait.get();
        ProcessInstance<EventWait>::set(std::move(wait));
    }
    QString crlf() const { return QStringLiteral("\r\n"); }
    // The statistics block the report ends with.
    QString statistics(const QString &address, int count, int received, double share, int min,
                       int max, int avg) const
    {
        // The lost count is derived from the other two, so a caller cannot pass numbers that
        // disagree. The block ends without a line end, as the report does.
        return crlf() + sprintf(858, {address}) + crlf() +
               sprintf(859, {int16_t(count), int16_t(received), int16_t(count - received), share}) +
               crlf() + text(860) + crlf() + sprintf(861, {min, max, avg});
    }

    // Borrowed pointers: ProcessInstance owns the fakes, and these must not be used once an
    // instance is replaced or reset.
    FakeIcmpEcho *m_icmp = nullptr;
    FakeNameResolver *m_names = nullptr;
    InstantEventWait *m_wait = nullptr;
    ResultBox m_box;
};

TEST_F(PingFake, MixedRunWritesEachLineAndTheStatistics)
{
    // One step for each echo. The silent third one enters the times as 999: (10 + 20 + 999 + 30) /
    // 4 = 264.75, shown as 265.
    m_icmp->steps = {ok(10), ok(20), silent(), ok(30)};
    EXPECT_TRUE(PingHost("host.example", &m_box, 4, 32));
    // A target given by name has heading 855 with name and address; one given as an address has
    // the shorter 854.
    const QString expected = sprintf(855, {"host.example", "192.0.2.10", int16_t(32)}) + crlf() +
                             crlf() + sprintf(856, {int16_t(1), "192.0.2.10", 32, 57, 10}) +
                             crlf() + sprintf(856, {int16_t(2), "192.0.2.10", 32, 57, 20}) +
                             crlf() + sprintf(857, {int16_t(3), text(21010)}) + crlf() +
                             sprintf(856, {int16_t(4), "192.0.2.10", 32, 57, 30}) + crlf() +
                             statistics("192.0.2.10", 4, 3, 0.25, 10, 999, 265);
    EXPECT_EQ(m_box.text(), expected);
    ASSERT_EQ(m_icmp->requests.size(), 4);
    for (const FakeIcmpEcho::Request &q : m_icmp->requests) {
        EXPECT_EQ(q.destination, kTarget);
        EXPECT_EQ(q.data, QByteArray(32, 'A'));
        EXPECT_EQ(q.ttl, 255);
        EXPECT_EQ(q.timeoutMs, 2000u);
    }
    EXPECT_EQ(m_wait->pauses, QList<int>({1000, 1000, 1000, 1000})) << "also after the last";
    // No handle may stay open and the socket start must be undone when the run returns.
    EXPECT_EQ(m_icmp->handlesOpen, 0);
    EXPECT_FALSE(SocketsStarted());
    EXPECT_TRUE(m_box.text().contains("25%")) << m_box.text().toStdString();
}

TEST_F(PingFake, AllFailedAndAnAddressAsTarget)
{
    // This single step serves all four echoes.
    m_icmp->steps = {silent()};
    EXPECT_TRUE(PingHost("192.0.2.10", &m_box, 4, 128));
    QString expected = sprintf(854, {"192.0.2.10", int16_t(128)}) + crlf() + crlf();
    for (int16_t i = 1; i <= 4; ++i)
        expected += sprintf(857, {i, text(21010)}) + crlf();
    expected += statistics("192.0.2.10", 4, 0, 1.0, 999, 999, 999);
    EXPECT_EQ(m_box.text(), expected);
    // A target that is already an address must not cause a lookup.
    EXPECT_TRUE(m_names->asked.isEmpty());
    EXPECT_EQ(m_icmp->requests[0].data, QByteArray(128, 'A'));
}

TEST_F(PingFake, AFailedEchoTakesItsOwnStatusAndIsNeverReceived)
{
    // An error answer first (stored, counted as lost), then failures whose own cause must
    // show, and one whose cause is unknown: it never reads as success.
    const uint32_t gw = addressFromBytes(192, 0, 2, 1);
    m_icmp->steps = {{true, answer(gw, 4, IcmpStatus::DestHostUnreachable, 0, 63), 0},
                     ok(7),
                     silent(IcmpStatus::RequestTimedOut),
                     silent(0)};
    EXPECT_TRUE(PingHost("host.example", &m_box, 4, 32));
    const QString t = m_box.text();
    // The gateway's error answer gets a normal reply line with its own address, though the
    // statistics below count it as lost.
    EXPECT_TRUE(t.contains(sprintf(856, {int16_t(1), "192.0.2.1", 0, 63, 4}) + crlf()));
    // The echo before succeeded, so a status left over from it would show here as success.
    EXPECT_TRUE(t.contains(sprintf(857, {int16_t(3), text(21010)}) + crlf()));
    // A cause of 0 would look up the text for success, so it has to be turned into the general
    // failure text 21050.
    EXPECT_TRUE(t.contains(sprintf(857, {int16_t(4), text(21050)}) + crlf()));
    EXPECT_TRUE(t.endsWith(statistics("192.0.2.10", 4, 1, 0.75, 4, 999, 502)))
        << t.toStdString(); // (4 + 7 + 999 + 999) / 4 = 502.25
}

TEST_F(PingFake, ReplyLinesInTheUsersNumberFormat)
{
    // Large, negative and changing values, digits of another script, and a library loaded
    // while the run goes on: its text from the next line on.
    const QLocale saved;
    const QString english = appDir() + "/BR_English.rcc";
    const QString german = appDir() + "/BR_German.rcc";
    const uint32_t other = addressFromBytes(10, 0, 0, 1);
    const QList<FakeIcmpEcho::Step> steps = {{true, answer(kTarget, 123456, 0, 65535, 255), 0},
                                             {true, answer(other, 0, 0, 0, 1), 0},
                                             {true, answer(kTarget, 3000000000u, 0, 1000, 64), 0},
                                             {true, answer(kTarget, 2147483647u, 0, 32, 0), 0}};
    // The number format follows the default locale, which is changed here for the whole process.
    for (const char *name : {"de_DE", "ar_EG", "en_US"}) {
        SCOPED_TRACE(name);
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        AppResources().Load(english);
        // The answer function counts on this list to know which echo it is at, so each round
        // starts with an empty one.
        m_icmp->requests.clear();
        m_icmp->answer = [&](const FakeIcmpEcho::Request &) {
            // The request is already in the list when this is called, so n is 1 for the first
            // echo. German is loaded during the third, before its line is written.
            const qsizetype n = m_icmp->requests.size();
            if (n == 3)
                AppResources().Load(german);
            return steps.value(n - 1, steps.last());
        };
        EXPECT_TRUE(PingHost("host.example", &m_box, 5, 32));
        const QString t = m_box.text();
        // The run ended with the German library loaded; the comparison starts over in English and
        // switches at the same line.
        AppResources().Load(english);
        const QString englishLine = text(856);
        for (int16_t i = 1; i <= 5; ++i) {
            if (i == 3) {
                AppResources().Load(german);
                // If both languages had the same text, the switch would not be tested at all.
                EXPECT_NE(text(856), englishLine);
            }
            // Four steps serve five echoes, so the fifth repeats the last. The reference to a
            // member keeps the temporary returned by value() alive.
            const IcmpEchoReply &a = steps.value(i - 1, steps.last()).reply;
            // The time is written as a signed 32-bit number: 3000000000 becomes -1294967296.
            const QString line = sprintf(856, {i, IpToString(a.Address), a.DataSize, a.Ttl,
                                               int32_t(a.RoundTripTime)}) +
                                 crlf();
            EXPECT_TRUE(t.contains(line)) << line.toStdString() << t.toStdString();
        }
        // The function refers to locals of this test and must not outlive them.
        m_icmp->answer = nullptr;
    }
    QLocale::setDefault(saved);
    AppResources().Load(english);
}

TEST_F(PingFake, UnknownTargetWritesOnlyItsText)
{
    m_box.setText("old");
    // The name is looked up before a handle is made, so nothing is opened; the old text is
    // replaced, not extended.
    EXPECT_FALSE(PingHost("nowhere.example", &m_box, 4, 32));
    EXPECT_EQ(m_box.text(), text(853));
    EXPECT_EQ(m_icmp->handlesMade, 0);
    EXPECT_FALSE(SocketsStarted());
    // TraceRoute returns false after a successful trace too, so here it is the text that shows the
    // failure.
    EXPECT_FALSE(TraceRoute("nowhere.example", &m_box, 32));
    EXPECT_EQ(m_box.text(), text(853));
}

TEST_F(PingFake, NoPermissionIsToldWithHowToAllowIt)
{
    RecordedBoxes boxes;
    m_icmp->handleKind = IcmpEchoHandle::Kind::None;
    m_icmp->steps = {silent(IcmpStatus::GeneralFailure)};
    // The run goes on after the message: it returns true and writes its failed echo like any
    // other.
    EXPECT_TRUE(PingHost("192.0.2.10", &m_box, 1, 32));
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, text(865));
    EXPECT_TRUE(text(865).contains("ping_group_range"));
    EXPECT_TRUE(text(865).contains("cap_net_raw"));
    EXPECT_TRUE(m_box.text().contains(sprintf(857, {int16_t(1), text(21050)})));
}

TEST_F(PingFake, ClosingEndsTheRunAtTheNextStep)
{
    // Cancels while the second of 50 echoes is being answered. No third may be sent and the
    // statistics are left out, but PingHost still returns true.
    m_icmp->answer = [this](const FakeIcmpEcho::Request &) {
        if (m_icmp->requests.size() == 2)
            m_box.runCancel().cancel();
        return ok(1);
    };
    EXPECT_TRUE(PingHost("192.0.2.10", &m_box, 50, 32));
    EXPECT_EQ(m_icmp->requests.size(), 2);
    EXPECT_EQ(m_icmp->handlesOpen, 0);
    EXPECT_FALSE(SocketsStarted());
    EXPECT_FALSE(m_box.text().contains(sprintf(858, {"192.0.2.10"})));
}

// Trace: the hop number is the time-to-live less one; misses count silent probes and
// answers repeating the line before.
class TraceFake : public PingFake {
protected:
    uint32_t hop(int n) const { return addressFromBytes(10, 0, 0, uint8_t(n)); }
    QString hopLine(int number, int rtt, uint32_t address, const QString &name = {}) const
    {
        // A negative time means that the hop did not answer its own echo. Number 2 with -1 gives
        // "#02", three blanks and "  *?*" before the tab.
        return QStringLiteral("#%1   ").arg(number, 2, 10, QLatin1Char('0')) +
               (rtt >= 0 ? QString::number(rtt) + " ms " : QStringLiteral("  *?*")) + u'\t' +
               Sockets::inet_ntoa(address) + u'\t' + name + crlf();
    }
    // Probes (ttl < 255 with blank data) answered by the route; the hops' own echoes (ttl 255)
    // answered in 5 ms unless silent.
    void route(std::function<FakeIcmpEcho::Step(int ttl)> probe, QList<uint32_t> noEcho = {})
    {
        // An answered probe is followed by the hop's own echo.
        auto echoNext = std::make_shared<bool>(false);
        // The flag is shared through a pointer because the function is stored beyond route() and a
        // plain captured copy could not be changed in it. Probes and echoes arrive by turns; the
        // flag tells them apart without looking at the time-to-live.
        m_icmp->answer = [probe, noEcho, echoNext](const FakeIcmpEcho::Request &q) {
            if (*echoNext) {
                *echoNext = false;
                // The 5 ms differ from the probes' times, so the expected lines show that the time
                // comes from the hop's own echo.
                return noEcho.contains(q.destination) ? silent() : ok(5, q.destination);
            }
            const FakeIcmpEcho::Step step = probe(q.ttl);
            *echoNext = step.answered;
            return step;
        };
    }
    // Requests sent to the target (the hops' echoes go to the hops).
    int probes() const
    {
        // A target that answers gets an echo of its own, which would be counted too; the tests
        // using this have targets that never answer.
        int n = 0;
        for (const FakeIcmpEcho::Request &q : m_icmp->requests)
            n += q.destination == kTarget;
        return n;
    }
};

TEST_F(TraceFake, TargetAnswersTheFirstProbe)
{
    m_names->addName(kTarget, "host.example");
    route([](int) { return ok(3); });
    // False is returned although the target was reached.
    EXPECT_FALSE(TraceRoute("host.example", &m_box, 32));
    EXPECT_EQ(m_box.text(), sprintf(862, {"host.example", "192.0.2.10"}) + crlf() + crlf() +
                                hopLine(1, 5, kTarget, "host.example") + crlf() + text(863));
    EXPECT_EQ(m_icmp->requests[0].ttl, 2) << "a time-to-live of 1 is never sent";
    // Trace probes carry blanks, where ping sends the letter A.
    EXPECT_EQ(m_icmp->requests[0].data, QByteArray(32, ' '));
    EXPECT_FALSE(SocketsStarted());
    EXPECT_EQ(m_icmp->handlesOpen, 0);
}

TEST_F(TraceFake, HopsUntilTheTargetWithAHopThatDoesNotEcho)
{
    const uint32_t target = kTarget;
    route(
        [this, target](int ttl) {
            if (ttl >= 5)
                return ok(1, target);
            return FakeIcmpEcho::Step{true, answer(hop(ttl), 1, IcmpStatus::TtlExpiredTransit), 0};
        },
        {hop(3)});
    TraceRoute("192.0.2.10", &m_box, 32);
    EXPECT_EQ(m_box.text(), sprintf(862, {"192.0.2.10", "192.0.2.10"}) + crlf() + crlf() +
                                hopLine(1, 5, hop(2)) + hopLine(2, -1, hop(3)) +
                                hopLine(3, 5, hop(4)) + hopLine(4, 5, kTarget) + crlf() +
                                text(863));
}

TEST_F(TraceFake, ASilentTimeToLiveEndsAfterThreeRetries)
{
    // The first probe is answered and the next time-to-live stays silent. Its four tries are the
    // four misses that end the trace, and the number is written once, with the status text.
    route([this](int ttl) {
        return ttl == 2
                   ? FakeIcmpEcho::Step{true, answer(hop(2), 1, IcmpStatus::TtlExpiredTransit), 0}
                   : silent();
    });
    TraceRoute("192.0.2.10", &m_box, 32);
    EXPECT_EQ(m_box.text(), sprintf(862, {"192.0.2.10", "192.0.2.10"}) + crlf() + crlf() +
                                hopLine(1, 5, hop(2)) + "#02" + text(21010) + crlf() + crlf() +
                                text(864));
    EXPECT_EQ(probes(), 5) << "ttl 2 once, ttl 3 four times";
}

TEST_F(TraceFake, TheSameAddressFiveTimesEnds)
{
    route([this](int) {
        return FakeIcmpEcho::Step{true, answer(hop(9), 1, IcmpStatus::DestHostUnreachable), 0};
    });
    TraceRoute("192.0.2.10", &m_box, 32);
    QString lines;
    for (int n = 1; n <= 5; ++n)
        lines += hopLine(n, 5, hop(9));
    EXPECT_EQ(m_box.text(), sprintf(862, {"192.0.2.10", "192.0.2.10"}) + crlf() + crlf() + lines +
                                crlf() + text(864));
}

TEST_F(TraceFake, NeverReachingStopsAfterTimeToLive255WithoutClosingText)
{
    // Each time-to-live gets a different address, so no answer counts as a repeat and nothing but
    // the upper limit ends the trace.
    route([this](int ttl) {
        return FakeIcmpEcho::Step{
            true,
            answer(addressFromBytes(10, 1, 0, uint8_t(ttl)), 1, IcmpStatus::TtlExpiredTransit), 0};
    });
    TraceRoute("192.0.2.10", &m_box, 32);
    const QString t = m_box.text();
    EXPECT_TRUE(t.endsWith(hopLine(254, 5, addressFromBytes(10, 1, 0, 255))))
        << t.right(80).toStdString();
    // Times-to-live from 2 to 255 make 254 probes, the last one written as hop 254. The 32 passed
    // above does not limit the hops.
    EXPECT_EQ(probes(), 254);
    EXPECT_FALSE(t.contains(text(863)));
    EXPECT_FALSE(t.contains(text(864)));
    EXPECT_EQ(m_icmp->handlesOpen, 0);
}

// Real echoes to the loopback address, through each kind of socket this machine allows.
class PingLoopback : public NetToolsTest {};

TEST_F(PingLoopback, PingAndTraceTo127001)
{
    ResultBox box;
    SystemIcmpEcho probe;
    // Whether the user may send echoes depends on the machine, so a refusal skips the test and
    // does not fail it.
    if (probe.createFile()->kind() == IcmpEchoHandle::Kind::None)
        GTEST_SKIP() << "this user may not send ICMP echoes (see text 865)";
    EXPECT_TRUE(PingHost("127.0.0.1", &box, 2, 32));
    const QString t = box.text();
    const QString lineEnd = QStringLiteral("\r\n");
    EXPECT_TRUE(t.startsWith(sprintf(854, {"127.0.0.1", int16_t(32)}) + lineEnd + lineEnd))
        << t.toStdString();
    for (int16_t i = 1; i <= 2; ++i) {
        // 64 is the usual starting time-to-live on Linux, and no router lowers it on the loopback.
        // The line is cut before its time, which is not known in advance.
        const QString start = sprintf(856, {i, "127.0.0.1", 32, 64, 0});
        const QString prefix = start.left(start.lastIndexOf("0"));
        EXPECT_TRUE(t.contains(prefix)) << prefix.toStdString() << "\n" << t.toStdString();
    }
    EXPECT_TRUE(t.contains(sprintf(859, {int16_t(2), int16_t(2), int16_t(0), 0.0})))
        << t.toStdString();

    EXPECT_FALSE(TraceRoute("127.0.0.1", &box, 32));
    // The name of this address depends on the machine, so it is looked up in the same way and not
    // written down here.
    const QString name = HostNameFromIp("127.0.0.1");
    const QRegularExpression line(QStringLiteral("^#01   \\d+ ms \\t127\\.0\\.0\\.1\\t") +
                                  QRegularExpression::escape(name) + "\\r\\n\\r\\n" +
                                  QRegularExpression::escape(text(863)) + "$");
    // Skips the heading by the length of its expected text; the pattern then allows one hop line
    // and the closing text.
    const QString body =
        box.text().mid((sprintf(862, {"127.0.0.1", "127.0.0.1"}) + "\r\n\r\n").size());
    EXPECT_TRUE(line.match(body).hasMatch()) << box.text().toStdString();
}

TEST_F(PingLoopback, BothSocketKindsAnswerWithTheSameFields)
{
    const QString why = TestNamespaces::unavailable();
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    TestNamespaces ns;
    const QString n = ns.add("dgram");
    ASSERT_FALSE(n.isEmpty());
    // Without this, the datagram half could not open its socket in the new namespace.
    ASSERT_TRUE(ns.exec(n, {"sysctl", "-qw", "net.ipv4.ping_group_range=0 2147483647"}));
    EnterNamespace inside(n);
    ASSERT_TRUE(inside.ok());
    for (auto prefer : {SystemIcmpEcho::Prefer::DatagramOnly, SystemIcmpEcho::Prefer::RawOnly}) {
        SystemIcmpEcho service(prefer);
        auto h = service.createFile();
        SCOPED_TRACE(int(h->kind()));
        ASSERT_EQ(h->kind(), prefer == SystemIcmpEcho::Prefer::DatagramOnly
                                 ? IcmpEchoHandle::Kind::Datagram
                                 : IcmpEchoHandle::Kind::Raw);
        for (int i = 0; i < 3; ++i) {
            IcmpEchoReply r;
            // A value that no echo here returns, so the check for 0 proves that a success writes
            // the status.
            r.Status = 77;
            ASSERT_EQ(
                h->sendEcho(addressFromBytes(127, 0, 0, 1), QByteArray(128, 'A'), 255, r, 2000), 1);
            EXPECT_EQ(r.Status, 0u);
            EXPECT_EQ(r.Address, addressFromBytes(127, 0, 0, 1));
            EXPECT_EQ(r.DataSize, 128);
            EXPECT_EQ(r.Ttl, 64);
            EXPECT_LT(r.RoundTripTime, 1000u);
            EXPECT_EQ(h->lastError(), 0u);
        }
        // Nobody answers an address of the test's own that no route leads to.
        IcmpEchoReply r;
        // Marks the field, so that a failure that still touched it would show.
        r.Address = 5;
        EXPECT_EQ(h->sendEcho(addressFromBytes(192, 0, 2, 77), QByteArray(32, 'A'), 255, r, 300),
                  0);
        EXPECT_NE(r.Status, 0u);
        // The cause must be the same in the reply and in the handle, whichever way the echo
        // failed.
        EXPECT_EQ(r.Status, h->lastError());
        EXPECT_EQ(r.Address, 5u) << "a failed echo leaves the other fields";
    }
}

TEST_F(PingLoopback, ARunWaitsWithoutFreezingTheProgram)
{
    SystemIcmpEcho probe;
    if (probe.createFile()->kind() == IcmpEchoHandle::Kind::None)
        GTEST_SKIP() << "this user may not send ICMP echoes";
    ResultBox box;
    int ticks = 0;
    QTimer timer;
    // PingHost does not return before the run ends, so this timer and the cancelling one can fire
    // only if the run handles events while it waits.
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(100);
    // Ends the run long before its ten echoes are done. If events were held up, this would come
    // too late and the statistics would be written.
    QTimer::singleShot(1500, [&] { box.runCancel().cancel(); });
    EXPECT_TRUE(PingHost("127.0.0.1", &box, 10, 32));
    // 1500 ms hold about 15 ticks of 100 ms; asking for 10 leaves room for a slow machine.
    EXPECT_GE(ticks, 10) << "timers went on during the run";
    EXPECT_FALSE(box.text().contains(sprintf(858, {"127.0.0.1"}))) << "the run was ended";
    EXPECT_FALSE(SocketsStarted());
}

} // namespace
