/*
 * Checks that state, address and counters of a live kernel link come out of DialupService over
 * PppDialup. The test program runs in two halves: PppNetns builds the link and starts the same
 * executable again inside the first namespace, filtered to PppNetnsChild. An environment variable
 * tells the halves apart and carries the folder to work in. The child half gives the link a
 * process with a pid file, reads it through the service, sends datagrams and hangs up; the parent
 * half judges it by exit code and output.
 */
#include "PppFixture.h"
#include "TestNamespaces.h"
#include "platform/dialup/DialupErrors.h"
#include "platform/dialup/DialupService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A point-to-point link of the test's own: a veth pair between two network namespaces the
// test creates, "ppp0" (192.0.2.1) in one and its peer (192.0.2.2) in the other. The
// reading half runs inside the first namespace, where /sys shows that namespace.
namespace {
// Set in the child's environment alone. Its presence makes the building half skip, which keeps the
// program from starting itself without end; its absence makes the reading half skip in a plain
// run.
const char *const kChildVar = "BRONTEL_NETNS_CHILD";

// Runs `ip` and returns its standard and error output together, for use in failure messages.
// `code` gets the exit code, or -1 when `ip` did not start, crashed or took longer than 30 s.
QString run(const QStringList &args, int *code = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ip"), args);
    if (!p.waitForStarted() || !p.waitForFinished(30000)) {
        if (code)
            *code = -1;
        return QStringLiteral("ip did not run");
    }
    if (code)
        *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

// The pid in the names keeps test programs running side by side apart. The destructor ignores
// failures, so deleting a name that was never added does no harm.
struct Namespaces {
    QString a = QStringLiteral("brontel-a-%1").arg(::getpid());
    QString b = QStringLiteral("brontel-b-%1").arg(::getpid());
    ~Namespaces()
    {
        run({"netns", "del", a});
        run({"netns", "del", b});
    }
};

TEST(PppNetns, CountersOfARealPointToPointLinkReachTheLayer)
{
    if (qEnvironmentVariableIsSet(kChildVar))
        GTEST_SKIP() << "the namespace half runs as PppNetnsChild";
    REQUIRE_NAMESPACES();
    // Built before the first "add", so the namespaces go away whichever later check leaves the
    // test. It is also declared before `child`, which is therefore destroyed first.
    Namespaces ns;
    int code = 0;
    const QString out = run({"netns", "add", ns.a}, &code);
    REQUIRE_HARNESS(code == 0,
                    "this machine does not allow network namespaces: " + out.toStdString());
    // The order counts: the second namespace has to exist before peer0 is put into it, and the
    // default route comes last because the kernel takes a route only over a device that is up.
    const QList<QStringList> steps = {
        {"netns", "add", ns.b},
        {"-n", ns.a, "link", "add", "ppp0", "type", "veth", "peer", "name", "peer0", "netns", ns.b},
        {"-n", ns.a, "addr", "add", "192.0.2.1", "peer", "192.0.2.2/32", "dev", "ppp0"},
        {"-n", ns.b, "addr", "add", "192.0.2.2", "peer", "192.0.2.1/32", "dev", "peer0"},
        {"-n", ns.a, "link", "set", "lo", "up"},
        {"-n", ns.b, "link", "set", "lo", "up"},
        {"-n", ns.a, "link", "set", "ppp0", "up"},
        {"-n", ns.b, "link", "set", "peer0", "up"},
        {"-n", ns.a, "route", "add", "default", "dev", "ppp0"},
    };
    for (const QStringList &s : steps) {
        const QString o = run(s, &code);
        REQUIRE_HARNESS(code == 0, "cannot build the link (" + s.join(' ').toStdString() +
                                       "): " + o.toStdString());
    }

    TestEnv env;
    QProcess child;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(kChildVar, env.root());
    child.setProcessEnvironment(e);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start("ip", {"netns", "exec", ns.a, QCoreApplication::applicationFilePath(),
                       "--gtest_filter=PppNetnsChild.*"});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString log = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << log.toStdString();
    // Exit code 0 alone proves little: a skipped test or a filter that matches nothing gives it
    // too. The summary has to count one test that passed.
    EXPECT_TRUE(log.contains("[  PASSED  ] 1 test")) << log.toStdString();
}

TEST(PppNetnsChild, ReadsTheLinkThroughTheLayer)
{
    const QString dir = qEnvironmentVariable(kChildVar);
    if (dir.isEmpty())
        GTEST_SKIP() << "started by PppNetns inside its namespace";

    // The link's pppd: a copy of sleep under that name, with the pid file pppd writes.
    const QString bin = dir + "/bin/pppd";
    QDir().mkpath(dir + "/bin");
    QDir().mkpath(dir + "/run");
    QDir().mkpath(dir + "/peers");
    ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable("sleep"), bin));
    QProcess pppd;
    pppd.start(bin, {"120"});
    ASSERT_TRUE(pppd.waitForStarted());
    // The service knows this connection by the pid of its pppd, so the number written to the pid
    // file is also the handle for the calls below.
    const uint32_t handle = uint32_t(pppd.processId());
    QFile pid(dir + "/run/ppp0.pid");
    ASSERT_TRUE(pid.open(QIODevice::WriteOnly));
    pid.write(QByteArray::number(handle) + "\n");
    pid.close();

    PppDialup::Options o;
    // Only these two roots are moved; the others keep their defaults, as the process and the link
    // to be read are real ones.
    o.roots.run = dir + "/run";
    o.roots.peers = dir + "/peers";
    DialupService s(std::make_unique<PppDialup>(o));

    QList<ConnectionRecord> probe(1);
    probe[0].size = 692;
    // Four bytes are less than the 692 of one record, so the call fails but still reports how many
    // connections there are.
    uint32_t bytes = 4, n = 0;
    ASSERT_EQ(s.enumConnections(probe, bytes, n), DialupError::kBufferTooSmall);
    ASSERT_EQ(n, 1u);
    ConnectionStatusRecord st;
    st.size = 288;
    ASSERT_EQ(s.getConnectStatus(handle, st), 0u);
    EXPECT_EQ(st.state, 8192u);
    ProjectionRecord ip;
    ip.size = 40;
    ASSERT_EQ(s.getProjectionInfo(handle, ProjectionKind::PppIp, ip), 0u);
    EXPECT_EQ(ip.ipAddress, "192.0.2.1");
    // A veth end carries no point-to-point flag, so no server address is listed for it.
    uint32_t flags = 0;
    QString name;
    EXPECT_EQ(s.connectedState(flags, name, 512), ConnectedState::Online);
    EXPECT_EQ(flags & ConnectedFlag::kModem, ConnectedFlag::kModem);
    EXPECT_EQ(name, "ppp0");

    StatisticsRecord before;
    before.size = 60;
    ASSERT_EQ(s.connectionStatistics(handle, before), 0u);

    // Traffic over the link: datagrams to the other namespace, which answers each with
    // "port unreachable" while its rate limit allows.
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sock, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    ::inet_pton(AF_INET, "192.0.2.2", &to.sin_addr);
    const QByteArray payload(100, 'x');
    constexpr int kDatagrams = 40;
    for (int i = 0; i < kDatagrams; ++i)
        ::sendto(sock, payload.constData(), payload.size(), 0, reinterpret_cast<sockaddr *>(&to),
                 sizeof to);
    ::close(sock);

    StatisticsRecord after;
    after.size = 60;
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms until all 40 datagrams are counted and at least one answer has come. After
    // 5 s it gives up and leaves the failure to the checks below. Answers are only required to
    // exist, as their number depends on the rate limit.
    do {
        QThread::msleep(20);
        ASSERT_EQ(s.connectionStatistics(handle, after), 0u);
    } while ((after.framesTransmitted < before.framesTransmitted + kDatagrams ||
              after.framesReceived == before.framesReceived) &&
             waited.elapsed() < 5000);
    EXPECT_GE(after.framesTransmitted - before.framesTransmitted, uint64_t(kDatagrams));
    // At least 40 * 100 = 4000 bytes; the packet headers come on top, so an exact number would be
    // wrong.
    EXPECT_GE(after.bytesTransmitted - before.bytesTransmitted, uint64_t(kDatagrams) * 100);
    EXPECT_GT(after.framesReceived, before.framesReceived);
    EXPECT_GT(after.bytesReceived, before.bytesReceived);

    ASSERT_EQ(s.hangUp(handle), 0u);
    // Left alone, the process would sleep for 120 s, so ending within 10 s shows that the hang-up
    // reached it.
    ASSERT_TRUE(pppd.waitForFinished(10000));
}
} // namespace
