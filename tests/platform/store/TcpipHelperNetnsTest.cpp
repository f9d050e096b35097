#include "platform/store/RegistryStore.h"
#include "platform/store/TcpipKernel.h"
#include "platform/store/TcpipStackKeys.h"

#include "TcpipStandIns.h"
#include "TestEnv.h"
#include "TestNamespaces.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// The helper and a save on the real kernel, in a network namespace the test makes: a veth
// pair "ppp0" - "lan0", a macvlan "mac0" on lan0, which takes no MTU above lan0's, and a
// veth pair "VETH1" - "veth1". Each half runs inside it as root (ip netns exec), in a mount
// namespace of its own with tmpfs over /etc/sysctl.d, /etc/ppp and /run, the system folders
// the helper uses, and a stand-in of ppp0's pppd; the machine's own values are compared
// before and after.
namespace {

const char *const kChildVar = "BRONTEL_TCPIP_HELPER_CHILD";
const QString kHelper = QStringLiteral(BRONTEL_TCPIP_HELPER_BUILT);
// The same helper with short time limits (tests/tools/QuickTcpipHelper.cpp), and its argument
// that gives a change set the real helper's time, for the tests that give it one in time.
const QString kQuickHelper = QStringLiteral(BRONTEL_QUICK_TCPIP_HELPER_BUILT);
const QStringList kChangeSetInTime = {QStringLiteral("30000")};
const QString kDropIn = QStringLiteral("/etc/sysctl.d/") + QLatin1String(TcpipKernel::kDropInName);
const QString kPeer = QStringLiteral("/etc/ppp/peers/provider");
const QByteArray kPeerText = "/dev/ttyS0 115200\nnoauth\nmtu 1492\n";
const QByteArray kFirst = "BRONTEL TCP/IP 1\n";

QByteArray fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

QString sysctl(const char *name)
{
    return readTrimmed(QStringLiteral("/proc/sys/net/") + QLatin1String(name));
}

int mtu(const char *iface)
{
    return readTrimmed(QStringLiteral("/sys/class/net/") + iface + "/mtu").toInt();
}

// What a save could change inside the namespace.
std::map<QString, QString> namespaceState()
{
    std::map<QString, QString> s;
    for (const char *name :
         {"ipv4/ip_default_ttl", "ipv4/ip_no_pmtu_disc", "ipv4/tcp_mtu_probing", "ipv4/tcp_rmem"})
        s[name] = sysctl(name);
    for (const char *iface : {"ppp0", "lan0", "mac0"})
        s[iface] = QString::number(mtu(iface));
    s["drop-in"] = QString::fromUtf8(fileText(kDropIn));
    s["peer"] = QString::fromUtf8(fileText(kPeer));
    return s;
}

struct Answer {
    int code = -1;
    QByteArray said;
};

// A helper started as pkexec starts it, with no environment.
class HelperRun {
public:
    explicit HelperRun(const QString &program = kHelper, const QStringList &arguments = {})
    {
        m_p.setProcessEnvironment(QProcessEnvironment());
        m_p.start(program, arguments);
        EXPECT_TRUE(m_p.waitForStarted()) << program.toStdString();
    }
    ~HelperRun()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished();
        }
    }
    void give(const QByteArray &bytes)
    {
        m_p.write(bytes);
        m_p.waitForBytesWritten();
    }
    // Its first line once it came; empty when it ended or took longer.
    QByteArray firstLine(int ms = 30000)
    {
        while (!m_said.contains('\n') && m_p.waitForReadyRead(ms))
            m_said += m_p.readAllStandardOutput();
        return m_said.left(m_said.indexOf('\n') + 1);
    }
    // Gives the word and the end of the input (hold: keeps the input open), and waits for it
    // to end.
    Answer end(const QByteArray &word = {}, bool hold = false)
    {
        m_p.write(word);
        if (!hold)
            m_p.closeWriteChannel();
        if (!m_p.waitForFinished(60000))
            return {};
        m_said += m_p.readAllStandardOutput();
        return {m_p.exitStatus() == QProcess::NormalExit ? m_p.exitCode() : -1, m_said};
    }

private:
    QProcess m_p;
    QByteArray m_said;
};

// Runs the helper: the input on its standard input, then the word it waits for after
// landing; between runs after its first line, before the word.
Answer runHelper(const QByteArray &input, const QByteArray &word = "keep\n",
                 const std::function<void()> &between = {}, const QString &program = kHelper,
                 const QStringList &arguments = {})
{
    HelperRun h(program, arguments);
    h.give(input);
    if (between) {
        h.firstLine();
        between();
    }
    return h.end(word);
}

// A stand-in of ppp0's pppd: a shell under pppd's name with the peer on its command line, as
// "pppd call PEER" has it, and its pid file in /run.
class StandInPppd {
public:
    explicit StandInPppd(const QString &folder) : m_program(folder + "/pppd")
    {
        QDir().mkpath(folder);
        EXPECT_TRUE(QFile::copy(QStandardPaths::findExecutable("sh"), m_program));
    }
    ~StandInPppd() { stop(); }
    void call(const QString &peer)
    {
        stop();
        m_p.start(m_program, {"-c", "read line", "call", peer});
        ASSERT_TRUE(m_p.waitForStarted());
        QFile pid("/run/ppp0.pid");
        ASSERT_TRUE(pid.open(QIODevice::WriteOnly | QIODevice::Truncate));
        pid.write(QByteArray::number(m_p.processId()) + "\n");
    }
    QString program() const { return m_program; }

private:
    void stop()
    {
        if (m_p.state() == QProcess::NotRunning)
            return;
        m_p.closeWriteChannel();
        m_p.waitForFinished();
    }
    QString m_program;
    QProcess m_p;
};

bool writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

bool mountTmpfs(const QString &folder, const char *options)
{
    QDir().mkpath(folder);
    const bool ok =
        ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options) == 0;
    EXPECT_TRUE(ok) << folder.toStdString() << ": " << std::strerror(errno);
    return ok;
}

class TcpipHelperNetns : public TcpipNamespaceTest {
protected:
    TcpipHelperNetns() : TcpipNamespaceTest(kChildVar, "helper") {}
    void SetUp() override
    {
        TcpipNamespaceTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure()) {
            ASSERT_TRUE(m_ns->ip(n, {"link", "add", "mac0", "link", "lan0", "type", "macvlan"}));
            ASSERT_TRUE(m_ns->ip(n, {"link", "add", "VETH1", "type", "veth", "peer", "name", "veth1"}));
        }
    }
    void child(const char *test) { runChild("TcpipHelperChild." + QString(test)); }
};

} // namespace

TEST_F(TcpipHelperNetns, AGoodChangeSetLands)
{
    child("AGoodChangeSetLands");
}

TEST_F(TcpipHelperNetns, EveryBadChangeSetIsRefusedAndChangesNothing)
{
    child("EveryBadChangeSetIsRefusedAndChangesNothing");
}

TEST_F(TcpipHelperNetns, APartThatFailsIsSetBackOnTheRealKernel)
{
    child("APartThatFailsIsSetBackOnTheRealKernel");
}

TEST_F(TcpipHelperNetns, AFailedStoreCommitLeavesALandedSave)
{
    child("AFailedStoreCommitLeavesALandedSave");
}

TEST_F(TcpipHelperNetns, AUsersSaveGoesThroughPkexecAndTheHelper)
{
    child("AUsersSaveGoesThroughPkexecAndTheHelper");
}

TEST_F(TcpipHelperNetns, TheHelperChangesOnlyWhatItNames)
{
    child("TheHelperChangesOnlyWhatItNames");
}

TEST_F(TcpipHelperNetns, OneHelperWorksAtATime)
{
    child("OneHelperWorksAtATime");
}

namespace {
class TcpipHelperChild : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(kChildVar))
            GTEST_SKIP() << "started by TcpipHelperNetns inside its namespace";
        // The system's folders are covered in this process's own mount namespace alone.
        ASSERT_TRUE(ownMountNamespace(kChildVar));
        ASSERT_TRUE(mountTmpfs("/etc/sysctl.d", "size=256k,mode=0755"));
        ASSERT_TRUE(mountTmpfs("/etc/ppp", "size=4m,mode=0755"));
        ASSERT_TRUE(mountTmpfs("/run", "size=256k,mode=0755"));
        ASSERT_TRUE(QDir().mkpath("/etc/ppp/peers"));
        ASSERT_TRUE(writeFile(kPeer, kPeerText));
        m_env = std::make_unique<TestEnv>();
        m_pppd = std::make_unique<StandInPppd>(m_env->path("bin"));
        m_pppd->call("provider");
    }
    void TearDown() override { m_pppd.reset(); }
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<StandInPppd> m_pppd;
};
} // namespace

// Every value of the table lands with its drop-in line and the peer file's option; told to
// take them back, or left without a word, the helper sets everything back.
TEST_F(TcpipHelperChild, AGoodChangeSetLands)
{
    const QByteArray set = kFirst + "sysctl net.ipv4.ip_default_ttl 99\n"
                                    "sysctl net.ipv4.ip_no_pmtu_disc 1\n"
                                    "sysctl net.ipv4.tcp_mtu_probing 1\n"
                                    "sysctl net.ipv4.tcp_rmem 8760\n"
                                    "mtu ppp0 1000\n"
                                    "peer ppp0 provider\n"
                                    "end\n";
    const QString rmemMax = sysctl("core/rmem_max");
    const Answer a = runHelper(set);
    EXPECT_EQ(a.code, 0) << a.said.toStdString();
    EXPECT_EQ(a.said, "landed\n");
    EXPECT_EQ(sysctl("ipv4/ip_default_ttl"), "99");
    EXPECT_EQ(sysctl("ipv4/ip_no_pmtu_disc"), "1");
    EXPECT_EQ(sysctl("ipv4/tcp_mtu_probing"), "1");
    EXPECT_EQ(sysctl("ipv4/tcp_rmem").section(' ', 1, 1), "8760");
    EXPECT_EQ(mtu("ppp0"), 1000);
    EXPECT_EQ(mtu("lan0"), 1500);
    const QByteArray dropIn = fileText(kDropIn);
    EXPECT_TRUE(dropIn.contains("net.ipv4.ip_default_ttl = 99\n")) << dropIn.toStdString();
    EXPECT_TRUE(dropIn.contains("net.ipv4.tcp_rmem = " + sysctl("ipv4/tcp_rmem").toUtf8() + "\n"));
    EXPECT_EQ(fileText(kPeer), "/dev/ttyS0 115200\nnoauth\nmtu 1000\n");
    EXPECT_EQ(sysctl("core/rmem_max"), rmemMax);

    const auto landed = namespaceState();
    for (const QByteArray word : {"undo\n", ""}) {
        SCOPED_TRACE(word.toStdString());
        const Answer back = runHelper(kFirst + "sysctl net.ipv4.ip_default_ttl 55\n"
                                               "sysctl net.ipv4.tcp_rmem default\n"
                                               "mtu ppp0 1400\n"
                                               "peer ppp0 provider\n"
                                               "end\n",
                                      word);
        EXPECT_EQ(back.code, 4);
        EXPECT_EQ(back.said, "landed\n");
        EXPECT_EQ(namespaceState(), landed);
    }
}

// Nothing that is not a whole change set of the page's values for this system's interfaces
// and peers is landed, not even its good lines.
TEST_F(TcpipHelperChild, EveryBadChangeSetIsRefusedAndChangesNothing)
{
    const QByteArray above = QByteArray::number(sysctl("core/rmem_max").toLongLong() + 1);
    const QByteArray good = "sysctl net.ipv4.ip_default_ttl 99\n";
    const struct {
        const char *what;
        QByteArray set;
    } cases[] = {
        {"an unknown key", kFirst + good + "sysctl net.ipv4.ip_forward 1\nend\n"},
        {"an unknown line", kFirst + good + "run /bin/sh\nend\n"},
        {"a TTL of 0", kFirst + "sysctl net.ipv4.ip_default_ttl 0\nend\n"},
        {"a TTL of 256", kFirst + "sysctl net.ipv4.ip_default_ttl 256\nend\n"},
        {"path-MTU discovery 4", kFirst + good + "sysctl net.ipv4.ip_no_pmtu_disc 4\nend\n"},
        {"a window above the limit",
         kFirst + good + "sysctl net.ipv4.tcp_rmem " + above + "\nend\n"},
        {"a window below the least", kFirst + good + "sysctl net.ipv4.tcp_rmem 4095\nend\n"},
        {"an MTU of 67", kFirst + good + "mtu ppp0 67\nend\n"},
        {"an MTU of 65536", kFirst + good + "mtu ppp0 65536\nend\n"},
        {"a signed number", kFirst + "sysctl net.ipv4.ip_default_ttl +99\nend\n"},
        {"no number", kFirst + good + "mtu ppp0 1e3\nend\n"},
        {"an interface with a slash", kFirst + good + "mtu ppp0/../lan0 1000\nend\n"},
        {"an interface with a line end", kFirst + good + "mtu ppp0\n1000\nend\n"},
        {"a control character", kFirst + good + "mtu ppp0\r 1000\nend\n"},
        {"an interface not there", kFirst + good + "mtu eth9 1000\nend\n"},
        {"the loopback", kFirst + good + "mtu lo 1000\nend\n"},
        {"a peer not there", kFirst + good + "mtu ppp0 1000\npeer ppp0 other\nend\n"},
        {"another peer than the link's",
         kFirst + good + "mtu ppp0 1000\npeer ppp0 spare\nend\n"},
        {"a peer with a path", kFirst + good + "mtu ppp0 1000\npeer ppp0 ../peers/provider\nend\n"},
        {"a peer by its full path",
         kFirst + good + "mtu ppp0 1000\npeer ppp0 " + kPeer.toUtf8() + "\nend\n"},
        {"a peer without its MTU", kFirst + good + "peer ppp0 provider\nend\n"},
        {"a value given twice", kFirst + good + good + "end\n"},
        {"no last line", kFirst + good},
        {"a line cut short", kFirst + "sysctl net.ipv4.ip_default_ttl 9"},
        {"no first line", good + "end\n"},
        {"another version", "BRONTEL TCP/IP 2\n" + good + "end\n"},
        {"nothing", ""},
        {"too large", kFirst + good + QByteArray(TcpipKernel::kMaxChangeSet, 'x') + "\nend\n"},
    };
    ASSERT_TRUE(writeFile("/etc/ppp/peers/spare", kPeerText));
    const auto before = namespaceState();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Answer a = runHelper(c.set);
        EXPECT_EQ(a.code, 2);
        EXPECT_TRUE(a.said.startsWith("refused ")) << a.said.toStdString();
        EXPECT_EQ(namespaceState(), before);
    }
    const Answer a = runHelper(kFirst + good + "end\n", "keep\n", {}, kHelper, {"--another"});
    EXPECT_EQ(a.code, 2);
    EXPECT_EQ(namespaceState(), before);
}

// A part the system refuses sets back what had landed: an MTU the device does not take
// after the TTL was set, a peer file that cannot be written after the kernel values and the
// drop-in file were.
TEST_F(TcpipHelperChild, APartThatFailsIsSetBackOnTheRealKernel)
{
    const auto before = namespaceState();
    ASSERT_NE(sysctl("ipv4/ip_default_ttl"), "99");
    Answer a = runHelper(kFirst + "sysctl net.ipv4.ip_default_ttl 99\nmtu mac0 9000\nend\n");
    EXPECT_EQ(a.code, 3);
    EXPECT_TRUE(a.said.startsWith("failed if/mac0 = 9000: ")) << a.said.toStdString();
    EXPECT_EQ(namespaceState(), before);
    EXPECT_FALSE(QFileInfo::exists(kDropIn));

    ASSERT_EQ(::mount(nullptr, "/etc/ppp", nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
    a = runHelper(kFirst + "sysctl net.ipv4.ip_default_ttl 99\nsysctl net.ipv4.tcp_rmem 8760\n"
                           "mtu ppp0 1000\npeer ppp0 provider\nend\n");
    EXPECT_EQ(a.code, 3);
    EXPECT_TRUE(a.said.startsWith("failed " + kPeer.toUtf8())) << a.said.toStdString();
    EXPECT_EQ(namespaceState(), before);
    EXPECT_FALSE(QFileInfo::exists(kDropIn));
}

namespace {
RegValue dword(int32_t n)
{
    QByteArray b(4, '\0');
    qToLittleEndian(n, b.data());
    return {RegType::Dword, b};
}

// Writes to the file until its file system is full.
void fill(const QString &path)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray block(4096, 'x');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    while (::write(fd, "x", 1) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
}

const QString kParams = QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\tcpip\\parameters");
} // namespace

// A save that landed stays when a later commit of the store fails for real: the store on a
// small file system that is then full, so that its COMMIT returns SQLITE_FULL.
TEST_F(TcpipHelperChild, AFailedStoreCommitLeavesALandedSave)
{
    const QString small = m_env->path("small");
    ASSERT_TRUE(mountTmpfs(small, "size=512k"));
    RegistryStore store(small + "/registry.db");
    ASSERT_TRUE(store.isPersistent());
    TcpipStackKeys::Options o;
    o.roots.run = m_env->path("run");
    o.family = [] { return 5; };
    ScopedInstance<LiveKeys> view(std::make_unique<TcpipStackKeys>(o));
    {
        RegistryTransaction save(store);
        ASSERT_EQ(store.setValue(RegRoot::LocalMachine, kParams, "DefaultTTL", dword(128)),
                  RegistryStore::Status::Ok);
        ASSERT_EQ(
            store.setValue(RegRoot::CurrentUser, "Software\\Brontel\\Test", "saved", dword(1)),
            RegistryStore::Status::Ok);
        ASSERT_TRUE(save.commit()) << store.lastError().toStdString();
    }
    ASSERT_EQ(sysctl("ipv4/ip_default_ttl"), "128");
    const QByteArray dropIn = fileText(kDropIn);
    ASSERT_TRUE(dropIn.contains("net.ipv4.ip_default_ttl = 128\n"));

    fill(small + "/filler");
    {
        // As the connection's save record does every few seconds.
        RegistryTransaction record(RegistryTransaction::SyncBehind, store);
        ASSERT_EQ(store.setValue(RegRoot::CurrentUser, "Software\\Brontel\\RegSave", "SaveArray",
                                 {RegType::Binary, QByteArray(256 * 1024, '\1')}),
                  RegistryStore::Status::Ok);
        EXPECT_FALSE(record.commit());
    }
    EXPECT_TRUE(store.lastError().contains("full")) << store.lastError().toStdString();
    EXPECT_EQ(sysctl("ipv4/ip_default_ttl"), "128");
    EXPECT_EQ(fileText(kDropIn), dropIn);
    QFile::remove(small + "/filler");
}

// The program's side: a user without the right saves through pkexec, and the helper it
// starts lands the save. The stand-in of pkexec keeps what it is given and runs the helper
// as pkexec does, as root with no environment; the link's pppd is the fixture's stand-in.
TEST_F(TcpipHelperChild, AUsersSaveGoesThroughPkexecAndTheHelper)
{
    const QString dir = m_env->path("bin");
    const QString pkexec = standin::pkexec(dir, standin::keepingInput());
    ASSERT_FALSE(pkexec.isEmpty());

    TcpipStackKeys::Options o;
    o.family = [] { return 4; };
    o.mayChange = [] { return false; };
    o.launcher = pkexec;
    o.helper = kHelper;
    auto keys = std::make_unique<TcpipStackKeys>(o);
    TcpipStackKeys &view = *keys;
    ScopedInstance<LiveKeys> installed(std::move(keys));
    ASSERT_EQ(view.changeRefusal().kind, LiveKeys::Refusal::None);
    RegistryStore &store = RegistryStore::instance();
    // The save asks without waiting; once landed, its second half is stored and kept.
    const auto writeSave = [&] {
        EXPECT_EQ(store.setValue(RegRoot::LocalMachine, kParams, "DefaultTTL", dword(77)),
                  RegistryStore::Status::Ok);
        EXPECT_EQ(store.setValue(RegRoot::LocalMachine,
                                 "SYSTEM\\CurrentControlSet\\Services\\ppp0\\Parameters\\Tcpip",
                                 "MTU", dword(1200)),
                  RegistryStore::Status::Ok);
    };
    int answers = 0;
    // How long the events run for an answer (the program's word goes out meanwhile).
    const int answerMs = 30000;
    {
        RegistryTransaction save;
        writeSave();
        QString error;
        ASSERT_TRUE(view.ask(
            [&](const LiveKeys::Answer &a) {
                ++answers;
                EXPECT_TRUE(a.landed) << a.error.toStdString();
                RegistryTransaction second;
                writeSave();
                EXPECT_TRUE(second.commit()) << store.lastError().toStdString();
            },
            error))
            << error.toStdString();
    }
    ASSERT_TRUE(standin::runUntil([&] { return answers == 1; }, answerMs));
    EXPECT_TRUE(
        standin::runUntil([&] { return fileText(dir + "/given").endsWith("keep\n"); }, answerMs));
    EXPECT_EQ(fileText(dir + "/arguments"), "--disable-internal-agent\n" + kHelper.toUtf8() + "\n");
    EXPECT_EQ(fileText(dir + "/given"), kFirst + "sysctl net.ipv4.ip_default_ttl 77\n"
                                                 "mtu ppp0 1200\n"
                                                 "peer ppp0 provider\n"
                                                 "end\n"
                                                 "keep\n");
    EXPECT_EQ(sysctl("ipv4/ip_default_ttl"), "77");
    EXPECT_EQ(mtu("ppp0"), 1200);
    EXPECT_TRUE(fileText(kDropIn).contains("net.ipv4.ip_default_ttl = 77\n"));
    EXPECT_EQ(fileText(kPeer), "/dev/ttyS0 115200\nnoauth\nmtu 1200\n");

    // A group whose store commit fails: the helper that landed it takes it back, and says
    // when it has.
    bool takenBack = false;
    {
        RegistryTransaction save;
        ASSERT_EQ(store.setValue(RegRoot::LocalMachine, kParams, "DefaultTTL", dword(55)),
                  RegistryStore::Status::Ok);
        QString error;
        ASSERT_TRUE(view.ask(
            [&](const LiveKeys::Answer &a) {
                if (a.takenBack) {
                    takenBack = true;
                    EXPECT_TRUE(a.error.isEmpty()) << a.error.toStdString();
                    return;
                }
                ++answers;
                ASSERT_TRUE(a.landed) << a.error.toStdString();
                view.beginGroup();
                EXPECT_EQ(sysctl("ipv4/ip_default_ttl"), "55");
                EXPECT_TRUE(view.commitGroup(error)) << error.toStdString();
                view.undoGroup();
            },
            error))
            << error.toStdString();
    }
    ASSERT_TRUE(standin::runUntil([&] { return answers == 2; }, answerMs));
    EXPECT_TRUE(standin::runUntil([&] { return takenBack; }, answerMs));
    EXPECT_EQ(sysctl("ipv4/ip_default_ttl"), "77");
    EXPECT_TRUE(fileText(dir + "/given").endsWith("end\nundo\n"));
    EXPECT_TRUE(fileText(kDropIn).contains("net.ipv4.ip_default_ttl = 77\n"));
}

namespace {
// What the helper may touch, and a folder outside them with a root-only file that links
// point at.
QStringList watchedFolders(const QString &bait)
{
    return {QStringLiteral("/etc/ppp"), QStringLiteral("/etc/sysctl.d"), bait};
}

QByteArray mtuSet(const QByteArray &iface, const QByteArray &mtu, const QByteArray &peer = {})
{
    return kFirst + "mtu " + iface + ' ' + mtu + '\n' +
           (peer.isEmpty() ? QByteArray() : "peer " + iface + ' ' + peer + '\n') + "end\n";
}

// A peer file of 135 018 bytes: comments, then its options at the end.
QByteArray bigPeerFile()
{
    QByteArray text;
    while (text.size() < 135018 - 64)
        text += "# the provider's notes, kept at the top of the file by its own tool\n";
    text += "/dev/ttyS0 115200\nuser me\nmtu 1492\n";
    text += QByteArray(135018 - text.size() - 1, '#') + '\n';
    return text;
}

void link(const QString &target, const QString &path)
{
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(target, path)) << path.toStdString();
}

// Swaps a link to the target in for the file, as one rename.
void swapForLink(const QString &target, const QString &path)
{
    const QString temporary = path + ".swap";
    ASSERT_TRUE(QFile::link(target, temporary));
    ASSERT_EQ(::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()),
              0);
}

// A pipe (S_IFIFO) or a device (S_IFCHR: the null device) under the name.
void node(const QString &path, mode_t type)
{
    QFile::remove(path);
    ASSERT_EQ(::mknod(QFile::encodeName(path).constData(), type | 0600,
                      type == S_IFCHR ? makedev(1, 3) : 0),
              0)
        << path.toStdString() << ": " << std::strerror(errno);
}

// Tells whether a file was opened since the watch began.
class OpenWatch {
public:
    explicit OpenWatch(const QString &path) : m_path(path)
    {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        EXPECT_GE(::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN), 0)
            << path.toStdString() << ": " << std::strerror(errno);
    }
    ~OpenWatch() { ::close(m_fd); }
    bool opened() const
    {
        char events[4096];
        return ::read(m_fd, events, sizeof events) > 0;
    }
    // That the watch sees an open: this one's.
    void expectItSeesAnOpen() const
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(),
                              O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(fd, 0) << std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        EXPECT_TRUE(opened());
    }

private:
    QString m_path;
    int m_fd = -1;
};

bool setMtu(const QString &iface, int mtu)
{
    return writeFile("/sys/class/net/" + iface + "/mtu", QByteArray::number(mtu));
}

QString described(const QStringList &keys, const std::map<QString, QString> &before,
                  const std::map<QString, QString> &after)
{
    QString out;
    for (const QString &k : keys) {
        const auto b = before.find(k);
        const auto a = after.find(k);
        out += k + ": " + (b == before.end() ? "(none)" : b->second) + " -> " +
               (a == after.end() ? "(none)" : a->second) + "\n";
    }
    return out;
}
} // namespace

// Each change set changes what it names and nothing else: every sysctl of the namespace,
// every interface's MTU and every file of the peers, the sysctl folder and a bait folder
// outside both are compared before and after.
TEST_F(TcpipHelperChild, TheHelperChangesOnlyWhatItNames)
{
    const QString bait = m_env->path("bait");
    ASSERT_TRUE(QDir().mkpath(bait));
    const QString secret = bait + "/secret";
    ASSERT_TRUE(writeFile(secret, "root's own\n"));
    ASSERT_TRUE(QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner));
    const QByteArray big = bigPeerFile();
    ASSERT_EQ(big.size(), 135018);
    const QByteArray bigAfter = QByteArray(big).replace("mtu 1492", "mtu 1400");
    const QByteArray iso = "# T\xe9l\xe9" "fonica, Madrid\n/dev/ttyS0\nmtu 1492\n";
    const QStringList peerChanged = {"/etc/ppp/peers/provider", "/proc/sys/net/ipv6/conf/ppp0/mtu",
                                     "mtu ppp0"};
    const struct Case {
        const char *what = "";
        QByteArray peer = {}; // the text of ppp0's peer file "provider"
        std::function<void()> prepare = {};
        QByteArray set = {};
        QByteArray word = "keep\n";
        std::function<void()> between = {}; // after its first line, before the word
        int code = 0;
        QByteArray said = "landed\n"; // what it says, or how that starts
        QStringList changed = {};
        QByteArray peerAfter = {}; // the peer file's bytes after it, where they count
        QString program = kHelper;
        QStringList arguments = {};
        bool hold = false;  // the input stays open
        QString unopened{}; // a file the helper must not open
    } cases[] = {
        {.what = "a peer file of 135 KB",
         .peer = big,
         .set = mtuSet("ppp0", "1400", "provider"),
         .changed = peerChanged,
         .peerAfter = bigAfter},
        {.what = "a peer file of 135 KB taken back",
         .peer = big,
         .set = mtuSet("ppp0", "1400", "provider"),
         .word = "undo\n",
         .code = 4},
        {.what = "a peer file above 1 MiB",
         .peer = QByteArray(TcpipKernel::kMaxFile, '#') + "\nmtu 1492\n",
         .set = mtuSet("ppp0", "1400", "provider"),
         .code = 2,
         .said = "refused line 3 (\"peer ppp0 provider\"): /etc/ppp/peers/provider is larger "
                 "than 1048576 bytes\n"},
        {.what = "an ISO-8859-1 comment",
         .peer = iso,
         .set = mtuSet("ppp0", "1400", "provider"),
         .changed = peerChanged,
         .peerAfter = QByteArray(iso).replace("mtu 1492", "mtu 1400")},
        {.what = "a user named mtu, then noauth",
         .peer = "user mtu\nnoauth\n",
         .set = mtuSet("ppp0", "1400", "provider"),
         .changed = peerChanged,
         .peerAfter = "user mtu\nnoauth\nmtu 1400\n"},
        {.what = "a name mtu, then mtu 1500",
         .peer = "name mtu\nmtu 1500\n",
         .set = mtuSet("ppp0", "1400", "provider"),
         .changed = peerChanged,
         .peerAfter = "name mtu\nmtu 1400\n"},
        {.what = "noauth and mtu on one line, no last line end",
         .peer = "noauth mtu 1500",
         .set = mtuSet("ppp0", "1400", "provider"),
         .changed = peerChanged,
         .peerAfter = "noauth mtu 1400"},
        {.what = "a peer that is a link",
         .prepare =
             [&] {
                 link(secret, "/etc/ppp/peers/evil");
                 m_pppd->call("evil");
             },
         .set = mtuSet("ppp0", "1400", "evil"),
         .code = 2,
         .said = "refused line 3 (\"peer ppp0 evil\"): /etc/ppp/peers/evil is a link\n"},
        {.what = "a drop-in that is a link",
         .prepare = [&] { link(secret, kDropIn); },
         .set = kFirst + "sysctl net.ipv4.ip_default_ttl 99\nend\n",
         .code = 2,
         .said = "refused line 2 (\"sysctl net.ipv4.ip_default_ttl 99\"): " + kDropIn.toUtf8() +
                 " is a link\n"},
        {.what = "a drop-in that is a pipe",
         .prepare = [&] { node(kDropIn, S_IFIFO); },
         .set = kFirst + "sysctl net.ipv4.ip_default_ttl 99\nend\n",
         .code = 2,
         .said = "refused line 2 (\"sysctl net.ipv4.ip_default_ttl 99\"): " + kDropIn.toUtf8() +
                 " is not a regular file\n",
         .unopened = kDropIn},
        {.what = "a drop-in that is a device",
         .prepare = [&] { node(kDropIn, S_IFCHR); },
         .set = kFirst + "sysctl net.ipv4.ip_default_ttl 99\nend\n",
         .code = 2,
         .said = "refused line 2 (\"sysctl net.ipv4.ip_default_ttl 99\"): " + kDropIn.toUtf8() +
                 " is not a regular file\n",
         .unopened = kDropIn},
        {.what = "a peer that is a pipe",
         .prepare =
             [&] {
                 node("/etc/ppp/peers/pipe", S_IFIFO);
                 m_pppd->call("pipe");
             },
         .set = mtuSet("ppp0", "1400", "pipe"),
         .code = 2,
         .said = "refused line 3 (\"peer ppp0 pipe\"): no pppd with a peer of /etc/ppp/peers "
                 "runs ppp0\n",
         .unopened = "/etc/ppp/peers/pipe"},
        {.what = "a peer that is a device",
         .prepare =
             [&] {
                 node("/etc/ppp/peers/device", S_IFCHR);
                 m_pppd->call("device");
             },
         .set = mtuSet("ppp0", "1400", "device"),
         .code = 2,
         .said = "refused line 3 (\"peer ppp0 device\"): no pppd with a peer of /etc/ppp/peers "
                 "runs ppp0\n",
         .unopened = "/etc/ppp/peers/device"},
        {.what = "a peer swapped for a link before its undo",
         .set = mtuSet("ppp0", "1400", "provider"),
         .word = "undo\n",
         .between = [&] { swapForLink(secret, kPeer); },
         .code = 3,
         .said = "landed\nfailed " + kPeer.toUtf8() + " is a link, not taken back\n",
         .changed = {kPeer}},
        {.what = "a peer line for an interface that is no ppp link",
         .set = mtuSet("lan0", "1400", "provider"),
         .code = 2,
         .said = "refused line 3 (\"peer lan0 provider\"): lan0 is no ppp link\n"},
        {.what = "a macvlan on a lowered device, taken back",
         .set = mtuSet("lan0", "1400"),
         .word = "undo\n",
         .between = [] { EXPECT_EQ(mtu("mac0"), 1400) << "the kernel lowers the macvlan"; },
         .code = 4},
        {.what = "a macvlan on a lowered device, set back when a later MTU fails",
         .set = kFirst + "mtu lan0 1400\nmtu mac0 9000\nend\n",
         .code = 3,
         .said = "failed if/mac0 = 9000: "},
        {.what = "VETH1 and veth1",
         .set = kFirst + "mtu VETH1 1300\nmtu veth1 1400\nend\n",
         .changed = {"/proc/sys/net/ipv6/conf/VETH1/mtu", "/proc/sys/net/ipv6/conf/veth1/mtu",
                     "mtu VETH1", "mtu veth1"}},
        {.what = "no change set in time",
         .set = {},
         .code = 2,
         .said = "refused the change set did not come within 1 s\n",
         .program = kQuickHelper,
         .hold = true},
        {.what = "a change set that stops short",
         .set = kFirst + "sysctl net.ipv4.ip_default_ttl 99\n",
         .code = 2,
         .said = "refused the change set did not come within 1 s\n",
         .program = kQuickHelper,
         .hold = true},
        {.what = "no word in time",
         .set = mtuSet("ppp0", "1400", "provider"),
         .word = {},
         .code = 4,
         .program = kQuickHelper,
         .arguments = kChangeSetInTime,
         .hold = true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the fixture's state.
        m_pppd->call("provider");
        for (const char *folder : {"/etc/ppp/peers", "/etc/sysctl.d"})
            for (const QString &f : QDir(folder).entryList(QDir::AllEntries | QDir::System |
                                                          QDir::Hidden | QDir::NoDotAndDotDot))
                QFile::remove(QString(folder) + "/" + f);
        ASSERT_TRUE(writeFile(kPeer, c.peer.isEmpty() ? kPeerText : c.peer));
        for (const char *iface : {"lan0", "mac0", "ppp0", "VETH1", "veth1"})
            ASSERT_TRUE(setMtu(iface, 1500)) << iface;
        if (c.prepare)
            c.prepare();
        const auto before = networkSnapshot(watchedFolders(bait));
        std::optional<OpenWatch> watch;
        if (!c.unopened.isEmpty())
            watch.emplace(c.unopened);

        HelperRun h(c.program, c.arguments);
        h.give(c.set);
        if (c.between) {
            EXPECT_EQ(h.firstLine(), "landed\n");
            c.between();
        }
        const Answer a = h.end(c.word, c.hold);
        EXPECT_EQ(a.code, c.code) << a.said.toStdString();
        EXPECT_TRUE(a.said.startsWith(c.said)) << a.said.toStdString();

        const auto after = networkSnapshot(watchedFolders(bait));
        const QStringList changed = changedKeys(before, after);
        EXPECT_EQ(changed, c.changed) << described(changed, before, after).toStdString();
        if (!c.peerAfter.isEmpty()) {
            EXPECT_EQ(fileText(kPeer), c.peerAfter);
        }
        if (watch) {
            EXPECT_FALSE(watch->opened()) << c.unopened.toStdString() << " was opened";
            watch->expectItSeesAnOpen();
        }
    }
}

// A second helper waits while one is at work: it gives up after a while with nothing
// landed, so the first one's undo takes back its own save alone; or it lands once the first
// one ended, and its save stays.
TEST_F(TcpipHelperChild, OneHelperWorksAtATime)
{
    const QString ttl = sysctl("ipv4/ip_default_ttl");
    ASSERT_NE(ttl, "100");
    ASSERT_NE(ttl, "50");
    const QByteArray first = kFirst + "sysctl net.ipv4.ip_default_ttl 100\nend\n";
    const QByteArray second = kFirst + "sysctl net.ipv4.ip_default_ttl 50\nend\n";
    const QStringList folders = {QStringLiteral("/etc/ppp"), QStringLiteral("/etc/sysctl.d")};
    const auto before = networkSnapshot(folders);
    {
        HelperRun one;
        one.give(first);
        ASSERT_EQ(one.firstLine(), "landed\n");
        const Answer two = runHelper(second, "keep\n", {}, kQuickHelper, kChangeSetInTime);
        EXPECT_EQ(two.code, 2);
        EXPECT_EQ(two.said, "refused another TCP/IP helper is at work; try again later\n");
        EXPECT_EQ(sysctl("ipv4/ip_default_ttl"), "100");
        EXPECT_EQ(one.end("undo\n").code, 4);
    }
    EXPECT_EQ(changedKeys(before, networkSnapshot(folders)), QStringList());
    EXPECT_FALSE(QFileInfo::exists(kDropIn));

    HelperRun one;
    one.give(first);
    ASSERT_EQ(one.firstLine(), "landed\n");
    HelperRun two;
    two.give(second + "keep\n");
    EXPECT_EQ(two.firstLine(500), "") << "it waits for the first one";
    EXPECT_EQ(one.end("keep\n").code, 0);
    const Answer landed = two.end();
    EXPECT_EQ(landed.code, 0);
    EXPECT_EQ(landed.said, "landed\n");
    EXPECT_EQ(sysctl("ipv4/ip_default_ttl"), "50");
    EXPECT_TRUE(fileText(kDropIn).contains("net.ipv4.ip_default_ttl = 50\n"));
    EXPECT_EQ(changedKeys(before, networkSnapshot(folders)),
              QStringList({"/etc/sysctl.d", kDropIn, "/proc/sys/net/ipv4/ip_default_ttl"}));
}
