#include "platform/RegistryStore.h"
#include "platform/TcpipKernel.h"
#include "platform/TcpipStackKeys.h"

#include "TestEnv.h"
#include "TestNamespaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// The helper and a save on the real kernel, in a network namespace the test makes: a veth
// pair "ppp0" - "lan0" and a macvlan "mac0" on lan0, which takes no MTU above lan0's. Each
// half runs inside it as root (ip netns exec), in a mount namespace of its own with tmpfs
// over /etc/sysctl.d and /etc/ppp, the system folders the helper uses; the machine's own
// values are compared before and after.
namespace {

const char *const kChildVar = "BRONTEL_TCPIP_HELPER_CHILD";
const QString kHelper = QStringLiteral(BRONTEL_TCPIP_HELPER_BUILT);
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

// Runs the helper as pkexec would, with no environment: the input on its standard input,
// then the word it waits for after landing.
Answer runHelper(const QByteArray &input, const QByteArray &word = "keep\n",
                 const QStringList &arguments = {})
{
    QProcess p;
    p.setProcessEnvironment(QProcessEnvironment());
    p.start(kHelper, arguments);
    if (!p.waitForStarted())
        return {};
    p.write(input + word);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput()};
}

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
        ASSERT_TRUE(mountTmpfs("/etc/ppp", "size=256k,mode=0755"));
        ASSERT_TRUE(QDir().mkpath("/etc/ppp/peers"));
        ASSERT_TRUE(writeFile(kPeer, kPeerText));
        m_env = std::make_unique<TestEnv>();
    }
    std::unique_ptr<TestEnv> m_env;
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
    const auto before = namespaceState();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Answer a = runHelper(c.set);
        EXPECT_EQ(a.code, 2);
        EXPECT_TRUE(a.said.startsWith("refused ")) << a.said.toStdString();
        EXPECT_EQ(namespaceState(), before);
    }
    const Answer a = runHelper(kFirst + good + "end\n", "keep\n", {"--another"});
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
// as pkexec does, as root with no environment; the stand-in of the link's pppd names its
// peer as pppd's command line does.
TEST_F(TcpipHelperChild, AUsersSaveGoesThroughPkexecAndTheHelper)
{
    const QString dir = m_env->path("bin");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString pkexec = dir + "/pkexec";
    ASSERT_TRUE(writeFile(pkexec, "#!/bin/sh\n"
                                  "printf '%s\\n' \"$@\" > '" +
                                      dir.toUtf8() +
                                      "/arguments'\n"
                                      "[ \"$1\" = --disable-internal-agent ] || exit 127\n"
                                      "tee '" +
                                      dir.toUtf8() + "/given' | env -i \"$2\"\n"));
    QFile(pkexec).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable("sh"), dir + "/pppd"));
    QProcess pppd;
    pppd.start(dir + "/pppd", {"-c", "read line", "call", "provider"});
    ASSERT_TRUE(pppd.waitForStarted());
    ASSERT_TRUE(QDir().mkpath(m_env->path("run")));
    ASSERT_TRUE(
        writeFile(m_env->path("run/ppp0.pid"), QByteArray::number(pppd.processId()) + "\n"));

    TcpipStackKeys::Options o;
    o.roots.run = m_env->path("run");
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
    // The events run until the condition holds (the program's word goes out meanwhile).
    const auto runUntil = [](const std::function<bool()> &condition) {
        for (int i = 0; i < 3000 && !condition(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        return condition();
    };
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
    ASSERT_TRUE(runUntil([&] { return answers == 1; }));
    EXPECT_TRUE(runUntil([&] { return fileText(dir + "/given").endsWith("keep\n"); }));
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

    // A group whose store commit fails: the helper that landed it takes it back.
    {
        RegistryTransaction save;
        ASSERT_EQ(store.setValue(RegRoot::LocalMachine, kParams, "DefaultTTL", dword(55)),
                  RegistryStore::Status::Ok);
        QString error;
        ASSERT_TRUE(view.ask(
            [&](const LiveKeys::Answer &a) {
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
    ASSERT_TRUE(runUntil([&] { return answers == 2; }));
    EXPECT_TRUE(runUntil([&] { return sysctl("ipv4/ip_default_ttl") == "77"; }));
    EXPECT_TRUE(fileText(dir + "/given").endsWith("end\nundo\n"));
    EXPECT_TRUE(fileText(kDropIn).contains("net.ipv4.ip_default_ttl = 77\n"));

    pppd.closeWriteChannel();
    EXPECT_TRUE(pppd.waitForFinished());
}
