/*
 * Sends ICMP echoes through the kernel's own sockets to test ping and trace inside network
 * namespaces that the tests create. The chain fixture links the routers and replaces the name
 * lookup and the event wait for the whole process; a test then enters the client namespace, picks
 * a socket kind, runs PingHost or TraceRoute into a ResultBox and compares the report with text
 * made from the same resources. The permission tests work as a pair: one starts this executable
 * again without the raw socket capability, and the other runs in that second process. An
 * environment variable tells the two processes apart.
 */
#include "NetToolsSupport.h"

#include "nettools/IcmpPing.h"
#include "nettools/ResultBox.h"
#include "platform/net/InetAddress.h"

namespace {

// A chain of namespaces made by the test: client - r1 - r2 - r3 - target, routers with
// forwarding on and no ICMP rate limit; r3 knows 10.21.5.5 as unreachable.
class TraceChain : public NetToolsTest {
protected:
    void SetUp() override
    {
        NetToolsTest::SetUp();
        REQUIRE_NAMESPACES();
        m_ns = std::make_unique<TestNamespaces>();
        TestNamespaces &ns = *m_ns;
        client = ns.add("c");
        r1 = ns.add("r1");
        r2 = ns.add("r2");
        r3 = ns.add("r3");
        target = ns.add("t");
        ASSERT_FALSE(client.isEmpty() || r1.isEmpty() || r2.isEmpty() || r3.isEmpty() ||
                     target.isEmpty());
        ASSERT_TRUE(ns.link(client, "c0", "10.21.1.1/24", r1, "r1a", "10.21.1.2/24"));
        ASSERT_TRUE(ns.link(r1, "r1b", "10.21.2.1/24", r2, "r2a", "10.21.2.2/24"));
        ASSERT_TRUE(ns.link(r2, "r2b", "10.21.3.1/24", r3, "r3a", "10.21.3.2/24"));
        ASSERT_TRUE(ns.link(r3, "r3b", "10.21.4.1/24", target, "t0", "10.21.4.2/24"));
        ASSERT_TRUE(ns.ip(client, {"route", "add", "default", "via", "10.21.1.2"}));
        // The unreachable test takes a fresh sender for its four runs: .11 and .12 with raw
        // sockets, .13 and .14 with datagram sockets.
        for (const char *extra :
             {"10.21.1.11/24", "10.21.1.12/24", "10.21.1.13/24", "10.21.1.14/24"})
            ASSERT_TRUE(ns.ip(client, {"addr", "add", extra, "dev", "c0"}));
        ASSERT_TRUE(ns.ip(r1, {"route", "add", "default", "via", "10.21.2.2"}));
        // r2 needs both directions. Without this way back, answers for the client would follow the
        // default route to r3 and never arrive.
        ASSERT_TRUE(ns.ip(r2, {"route", "add", "10.21.1.0/24", "via", "10.21.2.1"}));
        ASSERT_TRUE(ns.ip(r2, {"route", "add", "default", "via", "10.21.3.2"}));
        ASSERT_TRUE(ns.ip(r3, {"route", "add", "default", "via", "10.21.3.1"}));
        ASSERT_TRUE(ns.ip(r3, {"route", "add", "unreachable", "10.21.5.5"}));
        ASSERT_TRUE(ns.ip(target, {"route", "add", "default", "via", "10.21.4.1"}));
        for (const QString &r : {r1, r2, r3})
            ASSERT_TRUE(ns.exec(
                r, {"sysctl", "-qw", "net.ipv4.ip_forward=1", "net.ipv4.icmp_ratelimit=0"}));
        // Datagram ICMP sockets open only for groups inside this range, and a new namespace starts
        // with an empty one.
        ASSERT_TRUE(ns.exec(client, {"sysctl", "-qw", "net.ipv4.ping_group_range=0 2147483647"}));

        auto names = std::make_unique<FakeNameResolver>();
        names->addHost("target.test", {addr("10.21.4.2")});
        names->addName(addr("10.21.2.2"), "r2.test");
        names->addName(addr("10.21.3.2"), "r3.test");
        names->addName(addr("10.21.4.2"), "target.test");
        ProcessInstance<NameResolver>::set(std::move(names));
        ProcessInstance<EventWait>::set(std::make_unique<InstantEventWait>());
    }
    void TearDown() override
    {
        // The namespaces go before the base class cleans up. Resetting an empty pointer does
        // nothing, so this also holds when SetUp stopped before making them.
        m_ns.reset();
        NetToolsTest::TearDown();
    }
    static uint32_t addr(const char *dotted)
    {
        return Sockets::inet_addr(QString::fromUtf8(dotted));
    }
    // A router answers an unreachable target five times in a row, then once a second for
    // each sender; a new sender address starts afresh.
    void sendFrom(const QString &source)
    {
        // The default route exists since SetUp, so it is replaced, not added; "src" sets the
        // address that unbound sockets send from. A failed ASSERT leaves this helper but not the
        // calling test.
        ASSERT_TRUE(
            m_ns->ip(client, {"route", "replace", "default", "via", "10.21.1.2", "src", source}));
    }
    void useSockets(SystemIcmpEcho::Prefer prefer)
    {
        // PingHost and TraceRoute take their echo service from this process-wide instance, so it
        // must be set before the run.
        ProcessInstance<IcmpEcho>::set(std::make_unique<SystemIcmpEcho>(prefer));
    }
    // The line of a hop that echoed, its time left open.
    static QString hopPattern(int n, const QString &address, const QString &name)
    {
        // Number 1 with r2 gives "#01", three blanks, some digits and " ms ". Address and name are
        // escaped because a bare dot would match other characters too.
        return QStringLiteral("#%1   \\d+ ms \\t").arg(n, 2, 10, QLatin1Char('0')) +
               QRegularExpression::escape(address) + "\\t" + QRegularExpression::escape(name) +
               "\\r\\n";
    }
    void expectReport(const QString &report, const QString &head, const QStringList &patterns,
                      const QString &tail)
    {
        // The heading is compared literally and cut off; the rest is matched from start to end, so
        // a missing or additional hop line fails.
        ASSERT_TRUE(report.startsWith(head)) << report.toStdString();
        const QRegularExpression re(QStringLiteral("^") + patterns.join(QString()) +
                                    QRegularExpression::escape(tail) + "$");
        EXPECT_TRUE(re.match(report.mid(head.size())).hasMatch()) << report.toStdString();
    }

    std::unique_ptr<TestNamespaces> m_ns;
    QString client, r1, r2, r3, target;
};

// Each entry forces one socket kind, so a run cannot pass by falling back to the other.
const SystemIcmpEcho::Prefer kKinds[] = {SystemIcmpEcho::Prefer::RawOnly,
                                         SystemIcmpEcho::Prefer::DatagramOnly};

TEST_F(TraceChain, RouteToTheTargetHopByHop)
{
    // A socket belongs to the namespace its thread is in when it is opened, so this must come
    // before the runs open theirs.
    EnterNamespace inside(client);
    ASSERT_TRUE(inside.ok());
    const QString crlf = "\r\n";
    for (auto kind : kKinds) {
        SCOPED_TRACE(int(kind));
        useSockets(kind);
        ResultBox box;
        TraceRoute("target.test", &box, 32);
        // The first probe has a time-to-live of 2: r1 lowers it to 1 and r2 lets it expire. So r2
        // is hop 1, and r1 is not listed.
        expectReport(box.text(), sprintf(862, {"target.test", "10.21.4.2"}) + crlf + crlf,
                     {hopPattern(1, "10.21.2.2", "r2.test"), hopPattern(2, "10.21.3.2", "r3.test"),
                      hopPattern(3, "10.21.4.2", "target.test")},
                     crlf + text(863));

        PingHost("target.test", &box, 3, 128);
        const QString t = box.text();
        EXPECT_TRUE(t.startsWith(sprintf(855, {"target.test", "10.21.4.2", int16_t(128)})));
        // The target's replies went through three routers: 64 - 3.
        const QString reply = sprintf(856, {int16_t(2), "10.21.4.2", 128, 61, 0});
        // The expected line is made with a time of 0 and cut before its last '0', which leaves the
        // measured time open.
        EXPECT_TRUE(t.contains(reply.left(reply.lastIndexOf('0')))) << t.toStdString();
        EXPECT_TRUE(t.contains(sprintf(859, {int16_t(3), int16_t(3), int16_t(0), 0.0})));
    }
}

TEST_F(TraceChain, UnreachableTargetRepeatsItsRouterUntilTheTraceEnds)
{
    EnterNamespace inside(client);
    ASSERT_TRUE(inside.ok());
    const QString crlf = "\r\n";
    for (auto kind : kKinds) {
        SCOPED_TRACE(int(kind));
        useSockets(kind);
        // Each kind uses two addresses in a row, the first for the trace and the second for the
        // ping.
        int source = kind == SystemIcmpEcho::Prefer::RawOnly ? 11 : 13;
        sendFrom(QStringLiteral("10.21.1.%1").arg(source++));
        ResultBox box;
        TraceRoute("10.21.5.5", &box, 32);
        QStringList lines{hopPattern(1, "10.21.2.2", "r2.test")};
        for (int n = 2; n <= 6; ++n)
            lines << hopPattern(n, "10.21.3.2", "r3.test");
        expectReport(box.text(), sprintf(862, {"10.21.5.5", "10.21.5.5"}) + crlf + crlf, lines,
                     crlf + text(864));

        // The router's error answers are written as replies but counted as lost.
        sendFrom(QStringLiteral("10.21.1.%1").arg(source));
        PingHost("10.21.5.5", &box, 2, 32);
        const QString t = box.text();
        // Cut before "TTL", because the time-to-live and the time of r3's answer are not fixed.
        const QString first = sprintf(856, {int16_t(1), "10.21.3.2", 0, 0, 0});
        EXPECT_TRUE(t.contains(first.left(first.indexOf("TTL")))) << t.toStdString();
        EXPECT_TRUE(t.contains(sprintf(859, {int16_t(2), int16_t(0), int16_t(2), 1.0})))
            << t.toStdString();
    }
}

TEST_F(TraceChain, ASilentHopEndsTheTraceWithItsStatus)
{
    // "iif lo" selects packets that r3 creates itself, so its own ICMP answers vanish while
    // traffic it forwards would still pass.
    ASSERT_TRUE(m_ns->ip(r3, {"rule", "add", "iif", "lo", "ipproto", "icmp", "blackhole"}));
    EnterNamespace inside(client);
    ASSERT_TRUE(inside.ok());
    const QString crlf = "\r\n";
    for (auto kind : kKinds) {
        SCOPED_TRACE(int(kind));
        useSockets(kind);
        ResultBox box;
        TraceRoute("10.21.4.2", &box, 32);
        expectReport(box.text(), sprintf(862, {"10.21.4.2", "10.21.4.2"}) + crlf + crlf,
                     {hopPattern(1, "10.21.2.2", "r2.test")},
                     "#02" + text(21010) + crlf + crlf + text(864));
    }
}

// One handle keeps the time-to-live between echoes: each echo still leaves with its own,
// going up, down and again the same.
TEST_F(TraceChain, OneHandleSendsEachEchoWithItsOwnTimeToLive)
{
    EnterNamespace inside(client);
    ASSERT_TRUE(inside.ok());
    // A time-to-live of 2 ends at r2 and 3 at r3. The 0 follows a 3 and must still reach the
    // target, so a value left over from the echo before would show as an answer from r3.
    const struct {
        uint8_t ttl;
        const char *from;
        uint32_t status;
    } echoes[] = {{2, "10.21.2.2", IcmpStatus::TtlExpiredTransit},
                  {2, "10.21.2.2", IcmpStatus::TtlExpiredTransit},
                  {255, "10.21.4.2", IcmpStatus::Success},
                  {3, "10.21.3.2", IcmpStatus::TtlExpiredTransit},
                  {0, "10.21.4.2", IcmpStatus::Success},
                  {2, "10.21.2.2", IcmpStatus::TtlExpiredTransit}};
    for (auto kind : kKinds) {
        SCOPED_TRACE(int(kind));
        // The service is a temporary that ends with this statement, so the handle has to work
        // without it.
        std::unique_ptr<IcmpEchoHandle> h = SystemIcmpEcho(kind).createFile();
        ASSERT_NE(h->kind(), IcmpEchoHandle::Kind::None);
        for (const auto &e : echoes) {
            SCOPED_TRACE(int(e.ttl));
            IcmpEchoReply reply;
            // The result is 1 for a router's error answer as well; the status tells the two apart.
            ASSERT_EQ(h->sendEcho(addr("10.21.4.2"), QByteArray(32, 'A'), e.ttl, reply, 2000), 1);
            EXPECT_EQ(reply.Address, addr(e.from));
            EXPECT_EQ(reply.Status, e.status);
        }
    }
}

} // namespace

namespace {

// Set in the child process alone. It keeps the parent test from starting itself again, and the
// child test from running where raw sockets may be allowed.
const char *const kNoRawChild = "BRONTEL_NORAW_CHILD";

// Without cap_net_raw and outside ping_group_range neither socket kind opens: the user is
// told how to allow it and every echo fails, nothing silently.
TEST(IcmpPermission, NeitherSocketKindAllowedIsTold)
{
    if (qEnvironmentVariableIsSet(kNoRawChild))
        GTEST_SKIP() << "the restricted half runs as IcmpPermissionChild";
    REQUIRE_NAMESPACES();
    if (QStandardPaths::findExecutable("setpriv").isEmpty())
        GTEST_SKIP() << "setpriv (util-linux) is not installed";
    TestNamespaces ns;
    const QString n = ns.add("noraw");
    ASSERT_FALSE(n.isEmpty());
    // A new namespace admits no group to ICMP datagram sockets ("1 0").
    ASSERT_TRUE(ns.exec(n, {"sysctl", "-qw", "net.ipv4.ping_group_range=1 0"}));
    QProcess child;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(kNoRawChild, "1");
    child.setProcessEnvironment(e);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Entering the namespace needs privileges, so it comes first. Taking the capability out of the
    // bounding set as well keeps even root from regaining it when the test program is started.
    child.start("ip", {"netns", "exec", n, "setpriv", "--bounding-set", "-net_raw", "--inh-caps",
                       "-net_raw", "--", QCoreApplication::applicationFilePath(),
                       "--gtest_filter=IcmpPermissionChild.*"});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString log = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << log.toStdString();
    // A skipped test also leaves exit code 0, so this line of the log proves that the child test
    // did run.
    EXPECT_TRUE(log.contains("[  PASSED  ] 1 test")) << log.toStdString();
}

TEST(IcmpPermissionChild, NoSocketMeansAMessageAndFailedEchoes)
{
    if (!qEnvironmentVariableIsSet(kNoRawChild))
        GTEST_SKIP() << "started by IcmpPermission without cap_net_raw";
    // There is no fixture here, so the test sets up the environment, resources and process-wide
    // instances itself.
    TestEnv env;
    AppResources().Load(appDir() + "/BR_English.rcc");
    ProcessInstance<SoundOutput>::set(std::make_unique<RecordingSoundOutput>());
    ProcessInstance<EventWait>::set(std::make_unique<InstantEventWait>());
    SystemIcmpEcho service;
    auto h = service.createFile();
    EXPECT_EQ(h->kind(), IcmpEchoHandle::Kind::None);
    // Linux refuses a raw socket with EPERM and a datagram one outside the group range with
    // EACCES; either may be the error kept.
    EXPECT_TRUE(h->openError() == EPERM || h->openError() == EACCES) << h->openError();
    IcmpEchoReply r;
    EXPECT_EQ(h->sendEcho(Sockets::inet_addr("127.0.0.1"), "x", 255, r, 100), 0);
    EXPECT_EQ(r.Status, IcmpStatus::GeneralFailure);

    RecordedBoxes boxes;
    ResultBox box;
    PingHost("127.0.0.1", &box, 1, 32);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, AppResources().LoadResString(865));
    EXPECT_EQ(boxes.boxes[0].style, 48);
    EXPECT_TRUE(box.text().contains(
        AppResources().sprintf(857, {int16_t(1), AppResources().LoadResString(21050)})));
    // The instances belong to the process and would outlive this test.
    ProcessInstance<EventWait>::reset();
    ProcessInstance<SoundOutput>::reset();
}

} // namespace
