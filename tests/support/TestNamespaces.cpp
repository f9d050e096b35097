/*
 * Creates temporary network namespaces with the ip program, runs commands, threads or a child test
 * process inside them, and records network settings to show what a test changed. TestNamespaces
 * owns the namespaces and deletes them at its end, while EnterNamespace moves one thread into a
 * namespace and back. The fixture TcpipNamespaceTest joins these: it takes a snapshot of the host,
 * builds a namespace, and after the test expects the host to match the snapshot.
 */
#include "TestNamespaces.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

// Returns ip's exit code, or -1 when it did not start, did not end within 30 seconds or crashed.
// The output holds its error text too, for failure messages, and stays untouched when ip did not
// start or finish in time.
int runIp(const QStringList &args, QString *output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ip"), args);
    if (!p.waitForStarted() || !p.waitForFinished(30000))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TestNamespaces::TestNamespaces()
{
    std::random_device rd;
    // Namespace names are shared by the whole machine, so the process id and a random number keep
    // test runs apart: process 4242 with 17 gives "bn21-4242-17".
    m_prefix = QStringLiteral("bn21-%1-%2").arg(::getpid()).arg(rd() % 100000);
}

TestNamespaces::~TestNamespaces()
{
    for (const QString &n : m_names)
        runIp({"netns", "del", n});
}

// Gives the reason why namespaces cannot be used, or an empty text when they can.
QString TestNamespaces::unavailable()
{
    if (::geteuid() != 0)
        return QStringLiteral("network namespaces need root");
    if (QStandardPaths::findExecutable("ip").isEmpty())
        return QStringLiteral("iproute2 (ip) is not installed");
    // Root may still be refused, in a container for example, so a namespace is really made; the
    // destructor of probe deletes it again.
    TestNamespaces probe;
    if (probe.add(QStringLiteral("probe")).isEmpty())
        return QStringLiteral("this machine does not allow network namespaces");
    return {};
}

QString TestNamespaces::add(const QString &role)
{
    const QString name = m_prefix + u'-' + role;
    QString out;
    if (runIp({"netns", "add", name}, &out) != 0)
        return {};
    // Noted before the next step, so the destructor deletes the namespace even when its loopback
    // cannot be brought up and the caller gets an empty name.
    m_names << name;
    // A new namespace starts with its loopback interface down.
    if (runIp({"-n", name, "link", "set", "lo", "up"}, &out) != 0)
        return {};
    return name;
}

bool TestNamespaces::ip(const QString &ns, const QStringList &args)
{
    QString out;
    const int code = runIp(QStringList{"-n", ns} + args, &out);
    // EXPECT records the failure and goes on, so the caller still gets false and can stop by
    // itself.
    EXPECT_EQ(code, 0) << "ip -n " << ns.toStdString() << ' ' << args.join(' ').toStdString()
                       << ": " << out.toStdString();
    return code == 0;
}

bool TestNamespaces::exec(const QString &ns, const QStringList &command)
{
    QString out;
    const int code = runIp(QStringList{"netns", "exec", ns} + command, &out);
    EXPECT_EQ(code, 0) << command.join(' ').toStdString() << ": " << out.toStdString();
    return code == 0;
}

bool TestNamespaces::link(const QString &a, const QString &ifA, const QString &addrA,
                          const QString &b, const QString &ifB, const QString &addrB)
{
    return ip(a, {"link", "add", ifA, "type", "veth", "peer", "name", ifB, "netns", b}) &&
           ip(a, {"addr", "add", addrA, "dev", ifA}) && ip(b, {"addr", "add", addrB, "dev", ifB}) &&
           ip(a, {"link", "set", ifA, "up"}) && ip(b, {"link", "set", ifB, "up"});
}

EnterNamespace::EnterNamespace(const QString &name)
{
    // Opened before the switch, as the way back. It is the calling thread's own entry because
    // setns moves that thread only; other threads stay where they are.
    m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const QByteArray path = ("/run/netns/" + name).toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (m_home >= 0 && fd >= 0)
        m_ok = ::setns(fd, CLONE_NEWNET) == 0;
    // The thread itself now keeps the namespace in use, so this descriptor is no longer needed.
    if (fd >= 0)
        ::close(fd);
}

EnterNamespace::~EnterNamespace()
{
    if (m_home >= 0) {
        // Must run on the thread that entered, since setns acts on the calling one.
        if (m_ok)
            ::setns(m_home, CLONE_NEWNET);
        ::close(m_home);
    }
}

// Starts this same test program again inside the namespace. The filter must select exactly one
// test, and childVar tells the child that it is the inner half.
void runChildTests(const QString &ns, const char *childVar, const QString &filter,
                   const QStringList &wrapper, int timeoutMs)
{
    QProcess child;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // The mount namespace the child must not be in.
    e.insert(QString::fromLatin1(childVar),
             QFileInfo(QStringLiteral("/proc/self/ns/mnt")).symLinkTarget());
    child.setProcessEnvironment(e);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("ip"), QStringList{"netns", "exec", ns} + wrapper +
                                          QStringList{QCoreApplication::applicationFilePath(),
                                                      "--gtest_filter=" + filter});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(timeoutMs));
    const QString log = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << log.toStdString();
    // The exit code alone would also be 0 when the filter matched nothing or the test was skipped;
    // this line shows that one test really passed.
    EXPECT_TRUE(log.contains("[  PASSED  ] 1 test")) << log.toStdString();
}

bool ownMountNamespace(const char *childVar)
{
    const QString own = QFileInfo(QStringLiteral("/proc/self/ns/mnt")).symLinkTarget();
    const QString parents = qEnvironmentVariable(childVar);
    // Compares link texts of the form "mnt:[number]". Without the variable of runChildTests the
    // answer is false, so an ordinary run never counts as isolated.
    return !own.isEmpty() && !parents.isEmpty() && own != parents;
}

QString readTrimmed(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).simplified() : QString();
}

namespace {
// Describes one entry so that a change shows as a different text: a regular file of 12 bytes with
// mode 0644, owned by root, gives "100644 0:0 12" and then its SHA-256.
QString listingOf(const QString &path)
{
    // lstat does not follow links, so a link is recorded by its target and not by what lies there.
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0)
        return QStringLiteral("(gone)");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link to ") + QFileInfo(path).symLinkTarget();
    QString line = QStringLiteral("%1 %2:%3 %4")
                       .arg(st.st_mode, 0, 8)
                       .arg(st.st_uid)
                       .arg(st.st_gid)
                       .arg(qint64(st.st_size));
    if (S_ISREG(st.st_mode)) {
        QFile f(path);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (f.open(QIODevice::ReadOnly) && hash.addData(&f))
            line += u' ' + QString::fromLatin1(hash.result().toHex());
    }
    return line;
}
} // namespace

std::map<QString, QString> networkSnapshot(const QStringList &folders, const QStringList &sysctls)
{
    std::map<QString, QString> s;
    const QString net = QStringLiteral("/proc/sys/net");
    QStringList paths;
    for (const QString &name : sysctls)
        paths << net + u'/' + name;
    // An empty list means every sysctl file below /proc/sys/net.
    if (sysctls.isEmpty())
        for (QDirIterator all(net, QDir::Files, QDirIterator::Subdirectories); all.hasNext();)
            paths << all.next();
    for (const QString &path : paths) {
        QFile f(path);
        // Some sysctls can only be written; those that do not open get no entry.
        if (f.open(QIODevice::ReadOnly))
            s[path] = QString::fromUtf8(f.readAll()).simplified();
    }
    for (const QString &i : QDir("/sys/class/net").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        s["mtu " + i] = readTrimmed("/sys/class/net/" + i + "/mtu");
    for (const QString &folder : folders) {
        // A missing folder is recorded as "(gone)", so its later creation shows up as a change.
        s[folder] = listingOf(folder);
        QDirIterator below(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (below.hasNext()) {
            const QString path = below.next();
            s[path] = listingOf(path);
        }
    }
    return s;
}

std::map<QString, QString> hostNetworkSettings()
{
    return networkSnapshot({"/etc/sysctl.d", "/etc/ppp/peers"},
                           {"ipv4/ip_default_ttl", "ipv4/ip_no_pmtu_disc", "ipv4/tcp_mtu_probing",
                            "ipv4/tcp_rmem", "core/rmem_max"});
}

// Keys that were changed, removed or added, sorted. From {a=1, b=2} to {a=1, b=3, c=4} the result
// is b and c.
QStringList changedKeys(const std::map<QString, QString> &before,
                        const std::map<QString, QString> &after)
{
    QStringList keys;
    for (const auto &[key, value] : before) {
        const auto now = after.find(key);
        if (now == after.end() || now->second != value)
            keys << key;
    }
    for (const auto &[key, value] : after)
        if (!before.count(key))
            keys << key;
    keys.sort();
    return keys;
}

void TcpipNamespaceTest::SetUp()
{
    // In the child process this variable is set, and building namespaces there again is left out.
    if (qEnvironmentVariableIsSet(m_childVar))
        GTEST_SKIP() << "the inner half runs inside the namespace";
    REQUIRE_NAMESPACES();
    // Taken before the first namespace of this test is made, so TearDown compares with the
    // untouched state.
    m_host = hostNetworkSettings();
    m_ns = std::make_unique<TestNamespaces>();
    n = m_ns->add(m_role);
    ASSERT_FALSE(n.isEmpty());
    // No namespace is named for the peer, so both ends, ppp0 and lan0, lie in n.
    ASSERT_TRUE(m_ns->ip(n, {"link", "add", "ppp0", "type", "veth", "peer", "name", "lan0"}));
}

void TcpipNamespaceTest::TearDown()
{
    // The namespace is deleted first, so the comparison also covers what its removal does to the
    // host.
    m_ns.reset();
    // Empty when SetUp ended before the snapshot, as for a skipped test; there is then nothing to
    // compare.
    if (!m_host.empty()) {
        EXPECT_EQ(hostNetworkSettings(), m_host);
    }
}
