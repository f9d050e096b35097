#include "platform/store/TcpipStackKeys.h"
#include "platform/store/RegistryStore.h"
#include "platform/system/SimPlatform.h"
#include "platform/system/WindowsVersion.h"

#include "FakeNetworkStack.h"
#include "TcpipStandIns.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

using Status = RegistryStore::Status;

namespace {

const QString kMstcp = "System\\CurrentControlSet\\Services\\VxD\\MSTCP";
const QString kParams = "SYSTEM\\CurrentControlSet\\Services\\tcpip\\parameters";
const QString kNdisWan = "SYSTEM\\CurrentControlSet\\Services\\NdisWan\\Parameters";
const QString kClass = "System\\CurrentControlSet\\Services\\Class\\";
const QString kCards = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards";
const QString kAdapters = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Adapters";
const QString kRootNet = "Enum\\Root\\Net";
constexpr int32_t kHklm = RegRoot::LocalMachine;

RegValue number(int32_t n)
{
    QByteArray b(4, '\0');
    qToLittleEndian(n, b.data());
    return {RegType::Dword, b};
}

RegValue text(const QString &s)
{
    return {RegType::Text, s.toUtf8() + '\0'};
}

// "type:value" of a value, "missing" when there is none.
QString shown(RegistryStore &store, const QString &key, const QString &name)
{
    const auto v = store.value(kHklm, key, name);
    if (!v)
        return "missing";
    if (v->type == RegType::Dword)
        return "4:" + QString::number(qFromLittleEndian<int32_t>(v->data.constData()));
    if (v->type == RegType::Binary)
        return "3:" + QString::fromLatin1(v->data.toHex(' '));
    return QString::number(v->type) + ":" + QString::fromUtf8(v->data.chopped(1));
}

// A machine with a ppp link run by pppd (peer "provider"), an Ethernet card and the loopback.
class TcpipStackKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        net.interface("eth0", 1, 0x1003, 2, 1500);
        net.interface("ppp0", 512, 0x10d1, 7, 1492);
        net.pppd("ppp0", 4242, "provider",
                 "/dev/ttyS0 115200\nnoauth\nmtu 1492 # the provider's\n");
        install(net.options());
    }
    void install(TcpipStackKeys::Options o)
    {
        o.family = [this] { return m_family; };
        auto keys = std::make_unique<TcpipStackKeys>(std::move(o));
        m_keys = keys.get();
        ProcessInstance<LiveKeys>::set(std::move(keys));
    }

    TestEnv env;
    FakeNetworkStack net{env.path("net")};
    RegistryStore &store = RegistryStore::instance();
    TcpipStackKeys *m_keys = nullptr;
    int m_family = 5;
};

} // namespace

// The adapter lists hold the interfaces, ppp links first, the loopback left out; each
// family's chain of keys leads from an adapter to its values.
TEST_F(TcpipStackKeysTest, AdapterListsAreTheInterfaces)
{
    const QStringList expected{"ppp0", "eth0"};
    for (const QString &list : {kRootNet, kCards, kAdapters}) {
        QStringList names;
        ASSERT_EQ(store.subkeyNames(kHklm, list, names), Status::Ok);
        EXPECT_EQ(names, expected) << list.toStdString();
    }
    EXPECT_EQ(shown(store, kRootNet + "\\ppp0", "DeviceDesc"), "1:ppp0");
    QStringList bindings;
    ASSERT_EQ(store.valueNames(kHklm, kRootNet + "\\PPP0\\Bindings", bindings), Status::Ok);
    EXPECT_EQ(bindings, QStringList{"MSTCP\\ppp0"});
    EXPECT_EQ(shown(store, "Enum\\Network\\MSTCP\\ppp0", "Driver"), "1:NetTrans\\ppp0");
    EXPECT_EQ(shown(store, kRootNet + "\\ppp0", "Driver"), "1:Net\\ppp0");
    EXPECT_EQ(shown(store, kCards + "\\eth0", "Title"), "1:eth0");
    EXPECT_EQ(shown(store, kCards + "\\eth0", "ServiceName"), "1:eth0");
    EXPECT_EQ(shown(store, kCards + "\\eth0", "Description"), "1:eth0");
    EXPECT_TRUE(
        store.keyExists(kHklm, "SYSTEM\\CurrentControlSet\\Services\\eth0\\Parameters\\Tcpip"));
    EXPECT_FALSE(
        store.keyExists(kHklm, "SYSTEM\\CurrentControlSet\\Services\\lo\\Parameters\\Tcpip"));
    EXPECT_FALSE(store.keyExists(kHklm, kRootNet + "\\wlan9"));
    QStringList choices;
    ASSERT_EQ(store.valueNames(kHklm, kClass + "Net\\ppp0\\Ndi\\params\\IPMTU\\enum", choices),
              Status::Ok);
    EXPECT_EQ(choices, (QStringList{"1500", "1000", "576"}));
    // A list the view keeps whole; the view's keys are not deleted.
    EXPECT_EQ(store.deleteKey(kHklm, kRootNet + "\\eth0", true), Status::BadKey);
}

// Interfaces whose names differ in case are two adapters: each key by its exact name
// reads and sets its own interface.
TEST_F(TcpipStackKeysTest, NamesThatDifferInCaseAreTwoAdapters)
{
    net.interface("VETH1", 1, 0x1003, 3, 1500);
    net.interface("veth1", 1, 0x1003, 4, 1500);
    QStringList names;
    ASSERT_EQ(store.subkeyNames(kHklm, kAdapters, names), Status::Ok);
    EXPECT_EQ(names, (QStringList{"ppp0", "eth0", "VETH1", "veth1"}));
    m_family = 4;
    const QString key = "SYSTEM\\CurrentControlSet\\Services\\%1\\Parameters\\Tcpip";
    ASSERT_EQ(store.setValue(kHklm, key.arg("veth1"), "MTU", number(1400)), Status::Ok);
    ASSERT_EQ(store.setValue(kHklm, key.arg("VETH1"), "MTU", number(1300)), Status::Ok);
    EXPECT_EQ(net.mtu("veth1"), 1400);
    EXPECT_EQ(net.mtu("VETH1"), 1300);
    EXPECT_EQ(shown(store, key.arg("veth1"), "MTU"), "4:1400");
    EXPECT_EQ(shown(store, key.arg("VETH1"), "MTU"), "4:1300");
}

// Each value reads the kernel's own in the type its family keeps it in.
TEST_F(TcpipStackKeysTest, ValuesReadTheKernelInTheirFamilysTypes)
{
    net.sysctl("ip_default_ttl", "100");
    net.sysctl("ip_no_pmtu_disc", "2");
    net.sysctl("tcp_mtu_probing", "2");
    net.sysctl("tcp_rmem", "4096\t8760\t6291456");
    const struct {
        int family;
        QString key, name, expected;
    } cases[] = {
        {1, kMstcp, "DefaultRcvWindow", "4:8760"},
        {3, kMstcp, "DefaultRcvWindow", "1:8760"},
        {1, kMstcp, "DefaultTTL", "1:100"},
        {1, kMstcp, "PMTUDiscovery", "4:0"},
        {3, kMstcp, "PMTUDiscovery", "1:0"},
        {1, kMstcp, "PMTUBlackHoleDetect", "4:1"},
        {3, kMstcp, "PMTUBlackHoleDetect", "1:1"},
        {1, kClass + "NetTrans\\ppp0", "MaxMTU", "1:1492"},
        {1, kClass + "NetTrans\\ppp0", "MaxMSS", "1:1452"},
        {3, kClass + "Net\\eth0", "IPMTU", "1:1500"},
        {3, kClass + "Net\\eth0", "SLOWNET", "missing"},
        {4, "SYSTEM\\CurrentControlSet\\Services\\ppp0\\Parameters\\Tcpip", "MTU", "4:1492"},
        {4, kNdisWan, "IPMTU", "4:1492"},
        {5, kParams, "TcpWindowSize", "4:8760"},
        {5, kParams, "DefaultTTL", "4:100"},
        {5, kParams, "EnablePMTUDiscovery", "4:0"},
        {5, kParams, "EnablePMTUBHDetect", "4:1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.key + "|" + c.name).toStdString());
        m_family = c.family;
        EXPECT_EQ(shown(store, c.key, c.name), c.expected);
    }
    // The kernel's own default buffer: the window is not set.
    net.sysctl("tcp_rmem", "4096\t131072\t6291456");
    EXPECT_EQ(shown(store, kParams, "TcpWindowSize"), "missing");
    m_family = 1;
    EXPECT_EQ(shown(store, kMstcp, "DefaultRcvWindow"), "4:131072");
    // Without a ppp link the WAN packet size is stored.
    QDir(net.root() + "/sys/class/net/ppp0").removeRecursively();
    EXPECT_EQ(shown(store, kNdisWan, "IPMTU"), "missing");
    ASSERT_EQ(store.setValue(kHklm, kNdisWan, "IPMTU", number(1000)), Status::Ok);
    EXPECT_EQ(shown(store, kNdisWan, "IPMTU"), "4:1000");
}

// A group lands whole: the kernel values, the drop-in file of the sysctl folder and the
// "mtu" option of the link's peer file; the values read back as set.
TEST_F(TcpipStackKeysTest, AGroupSetsTheKernelAndKeepsItForTheNextStart)
{
    m_family = 3;
    {
        RegistryTransaction group;
        ASSERT_EQ(store.setValue(kHklm, kMstcp, "DefaultRcvWindow", text("8712")), Status::Ok);
        ASSERT_EQ(store.setValue(kHklm, kClass + "NetTrans\\ppp0", "MaxMTU", text("1000")),
                  Status::Ok);
        ASSERT_EQ(store.setValue(kHklm, kClass + "NetTrans\\ppp0", "MaxMSS", text("960")),
                  Status::Ok);
        // The IPMTU as read: the MTU's change counts.
        ASSERT_EQ(store.setValue(kHklm, kClass + "Net\\ppp0", "IPMTU", text("1492")), Status::Ok);
        ASSERT_EQ(store.setValue(kHklm, kClass + "Net\\ppp0", "SLOWNET",
                                 {RegType::Binary, QByteArray("\x01\0\0", 3)}),
                  Status::Ok);
        ASSERT_EQ(store.setValue(kHklm, kMstcp, "DefaultTTL", text("128")), Status::Ok);
        ASSERT_EQ(store.setValue(kHklm, kMstcp, "PMTUDiscovery", text("0")), Status::Ok);
        ASSERT_EQ(store.setValue(kHklm, kMstcp, "PMTUBlackHoleDetect", text("1")), Status::Ok);
        // Nothing lands before the commit.
        EXPECT_EQ(net.sysctlValue("ip_default_ttl"), "64");
        EXPECT_EQ(net.mtu("ppp0"), 1492);
        ASSERT_TRUE(group.commit());
    }
    EXPECT_EQ(net.sysctlValue("ip_default_ttl"), "128");
    EXPECT_EQ(net.sysctlValue("ip_no_pmtu_disc"), "1");
    EXPECT_EQ(net.sysctlValue("tcp_mtu_probing"), "1");
    EXPECT_EQ(net.sysctlValue("tcp_rmem"), "4096 8712 6291456");
    EXPECT_EQ(net.mtu("ppp0"), 1000);
    EXPECT_EQ(net.mtu("eth0"), 1500);
    EXPECT_EQ(net.dropIn(),
              "# Set by BRONTEL's TCP/IP page, which writes this file again on every save.\n"
              "net.ipv4.ip_default_ttl = 128\n"
              "net.ipv4.ip_no_pmtu_disc = 1\n"
              "net.ipv4.tcp_mtu_probing = 1\n"
              "net.ipv4.tcp_rmem = 4096 8712 6291456\n");
    EXPECT_EQ(net.peer("provider"), "/dev/ttyS0 115200\nnoauth\nmtu 1000 # the provider's\n");
    EXPECT_EQ(shown(store, kClass + "NetTrans\\ppp0", "MaxMTU"), "1:1000");
    EXPECT_EQ(shown(store, kClass + "Net\\ppp0", "SLOWNET"), "3:01 00 00");
    EXPECT_EQ(shown(store, kMstcp, "DefaultTTL"), "1:128");

    // "Not set" gives the kernel its own default back, and the file loses that line; a
    // value written as it is changes nothing but keeps its line true. A window below the
    // kernel's least buffer gets the least one.
    m_family = 5;
    {
        RegistryTransaction group;
        ASSERT_EQ(store.deleteValue(kHklm, kParams, "TcpWindowSize"), Status::Ok);
        ASSERT_EQ(store.setValue(kHklm, kParams, "DefaultTTL", number(128)), Status::Ok);
        ASSERT_TRUE(group.commit());
    }
    EXPECT_EQ(net.sysctlValue("tcp_rmem"), "4096 131072 6291456");
    EXPECT_EQ(shown(store, kParams, "TcpWindowSize"), "missing");
    EXPECT_FALSE(net.dropIn().contains("tcp_rmem"));
    EXPECT_TRUE(net.dropIn().contains("net.ipv4.ip_default_ttl = 128\n"));
    ASSERT_EQ(store.setValue(kHklm, kParams, "TcpWindowSize", number(2920)), Status::Ok);
    EXPECT_EQ(net.sysctlValue("tcp_rmem"), "4096 4096 6291456");
}

// Where one part cannot land, nothing of the group stays: the kernel values are set back
// and no file is changed.
TEST_F(TcpipStackKeysTest, AGroupThatFailsLeavesEverythingAsItWas)
{
    m_family = 4;
    const QString mtuFile = net.root() + "/sys/class/net/ppp0/mtu";
    const QByteArray peer = net.peer("provider");
    const struct {
        const char *what;
        std::function<void(TcpipStackKeys::Options &)> make;
        const char *error;
        bool refused; // Apply is disabled beforehand
    } cases[] = {
        {"no right", [](auto &o) { o.mayChange = [] { return false; }; }, "CAP_NET_ADMIN", true},
        {"the sysctl folder is a file", [&](auto &) { net.put("sysctl.d", "x"); },
         "cannot be written", true},
        // The TTL lands first and is set back.
        {"the MTU is refused",
         [&](auto &) {
             QFile::remove(mtuFile);
             QDir().mkpath(mtuFile);
         },
         "if/ppp0", false},
        {"a value out of range", [](auto &) {}, "70000 is not in 68 to 65535", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto o = net.options();
        c.make(o);
        install(o);
        EXPECT_EQ(m_keys->changeRefusal().kind != LiveKeys::Refusal::None, c.refused);
        {
            RegistryTransaction group;
            store.setValue(kHklm, kParams, "DefaultTTL", number(32));
            store.setValue(kHklm, "SYSTEM\\CurrentControlSet\\Services\\ppp0\\Parameters\\Tcpip",
                           "MTU", number(576));
            store.setValue(kHklm, kNdisWan, "IPMTU",
                           number(QString(c.what).contains("range") ? 70000 : 576));
            store.setValue(kHklm, "Software\\Brontel", "stored", number(1));
            EXPECT_FALSE(group.commit());
        }
        EXPECT_TRUE(store.lastError().contains(c.error)) << store.lastError().toStdString();
        EXPECT_EQ(net.sysctlValue("ip_default_ttl"), "64");
        EXPECT_EQ(net.peer("provider"), peer);
        EXPECT_TRUE(net.dropIn().isEmpty());
        EXPECT_FALSE(store.value(kHklm, "Software\\Brontel", "stored"));
        QFile::remove(net.root() + "/sysctl.d");
        QDir(mtuFile).removeRecursively();
        net.interface("ppp0", 512, 0x10d1, 7, 1492);
    }
}

// On NT 4 the WAN packet size reads the first ppp link's MTU and stands for all of them:
// saved as read it changes no link, changed it sets every ppp link.
TEST_F(TcpipStackKeysTest, TheWanPacketSizeAsReadLeavesEveryLink)
{
    m_family = 4;
    net.interface("ppp1", 512, 0x10d1, 9, 1400);
    const QByteArray peer = net.peer("provider");
    const QString ppp0 = "SYSTEM\\CurrentControlSet\\Services\\ppp0\\Parameters\\Tcpip";
    ASSERT_EQ(shown(store, kNdisWan, "IPMTU"), "4:1492");
    {
        // The page's save with nothing changed.
        RegistryTransaction group;
        ASSERT_EQ(store.setValue(kHklm, ppp0, "MTU", number(1492)), Status::Ok);
        ASSERT_EQ(store.setValue(kHklm, kNdisWan, "IPMTU", number(1492)), Status::Ok);
        ASSERT_TRUE(group.commit());
    }
    EXPECT_EQ(net.mtu("ppp0"), 1492);
    EXPECT_EQ(net.mtu("ppp1"), 1400);
    EXPECT_EQ(net.mtu("eth0"), 1500);
    EXPECT_EQ(net.peer("provider"), peer);
    {
        RegistryTransaction group;
        ASSERT_EQ(store.setValue(kHklm, ppp0, "MTU", number(1492)), Status::Ok);
        ASSERT_EQ(store.setValue(kHklm, kNdisWan, "IPMTU", number(1000)), Status::Ok);
        ASSERT_TRUE(group.commit());
    }
    EXPECT_EQ(net.mtu("ppp0"), 1000);
    EXPECT_EQ(net.mtu("ppp1"), 1000);
    EXPECT_EQ(net.mtu("eth0"), 1500);
    EXPECT_EQ(shown(store, kNdisWan, "IPMTU"), "4:1000");
}

// The peer file gains the option where it has none, and a link without pppd has no file.
TEST_F(TcpipStackKeysTest, APeerFileWithoutTheOptionGetsItAtItsEnd)
{
    net.put("peers/provider", "/dev/ttyS0\n# mtu 576 is too small\nconnect \"chat -v mtu 1\"");
    net.interface("ppp1", 512, 0x10d1, 9, 1500);
    ASSERT_EQ(store.setValue(kHklm, kClass + "NetTrans\\ppp0", "MaxMTU", text("1400")), Status::Ok);
    ASSERT_EQ(store.setValue(kHklm, kClass + "NetTrans\\ppp1", "MaxMTU", text("1400")), Status::Ok);
    EXPECT_EQ(net.peer("provider"),
              "/dev/ttyS0\n# mtu 576 is too small\nconnect \"chat -v mtu 1\"\nmtu 1400\n");
    EXPECT_EQ(net.mtu("ppp1"), 1400);
}

// Under the simulated platform a change is recorded and read back; the system stays.
TEST_F(TcpipStackKeysTest, RecordedChangesLeaveTheSystemAlone)
{
    auto o = net.options();
    o.recordOnly = true;
    o.mayChange = [] { return false; };
    install(o);
    clearSimRecord();
    EXPECT_EQ(m_keys->changeRefusal().kind, LiveKeys::Refusal::None);
    ASSERT_EQ(store.setValue(kHklm, kParams, "DefaultTTL", number(99)), Status::Ok);
    ASSERT_EQ(store.setValue(kHklm, "SYSTEM\\CurrentControlSet\\Services\\eth0\\Parameters\\Tcpip",
                             "MTU", number(1400)),
              Status::Ok);
    EXPECT_EQ(shown(store, kParams, "DefaultTTL"), "4:99");
    EXPECT_EQ(shown(store, "SYSTEM\\CurrentControlSet\\Services\\eth0\\Parameters\\Tcpip", "MTU"),
              "4:1400");
    EXPECT_EQ(net.sysctlValue("ip_default_ttl"), "64");
    EXPECT_EQ(net.mtu("eth0"), 1500);
    EXPECT_TRUE(net.dropIn().isEmpty());
    EXPECT_EQ(simRecordLines(),
              (QStringList{"tcpip: net.ipv4.ip_default_ttl = 99", "tcpip: if/eth0 = 1400"}));
    clearSimRecord();
}

// What a group needs to be taken back lives as long as the group: once it has landed and
// its store commit is done, a later group (one of stored values alone, such as the
// connection's save record) whose commit fails takes nothing of it back. A group whose own
// store commit fails is taken back.
TEST_F(TcpipStackKeysTest, ALandedGroupIsTakenBackByItsOwnCommitAlone)
{
    {
        RegistryTransaction group;
        ASSERT_EQ(store.setValue(kHklm, kParams, "DefaultTTL", number(128)), Status::Ok);
        ASSERT_TRUE(group.commit());
    }
    const QByteArray dropIn = net.dropIn();
    ASSERT_TRUE(dropIn.contains("net.ipv4.ip_default_ttl = 128\n"));
    // A later group of stored values alone, whose store commit fails.
    QString error;
    m_keys->beginGroup();
    ASSERT_TRUE(m_keys->commitGroup(error));
    m_keys->undoGroup();
    EXPECT_EQ(net.sysctlValue("ip_default_ttl"), "128");
    EXPECT_EQ(net.dropIn(), dropIn);
    // A group of its own whose store commit fails.
    m_keys->beginGroup();
    ASSERT_EQ(store.setValue(kHklm, kParams, "DefaultTTL", number(99)), Status::Ok);
    ASSERT_TRUE(m_keys->commitGroup(error));
    EXPECT_EQ(net.sysctlValue("ip_default_ttl"), "99");
    m_keys->undoGroup();
    EXPECT_EQ(net.sysctlValue("ip_default_ttl"), "128");
    EXPECT_EQ(net.dropIn(), dropIn);
}

// The receive window is held to the kernel's limit of a socket's buffer; the window in force
// may stay above it.
TEST_F(TcpipStackKeysTest, TheReceiveWindowIsHeldToTheKernelsLimit)
{
    net.put("proc/sys/net/core/rmem_max", "212992\n");
    EXPECT_EQ(store.setValue(kHklm, kParams, "TcpWindowSize", number(212993)), Status::Failed);
    EXPECT_TRUE(store.lastError().contains("net.core.rmem_max")) << store.lastError().toStdString();
    EXPECT_EQ(m_keys->lastRefusal().kind, LiveKeys::Refusal::AboveLimit);
    EXPECT_EQ(m_keys->lastRefusal().limit, 212992);
    EXPECT_EQ(store.setValue(kHklm, kParams, "TcpWindowSize", number(INT32_MAX)), Status::Failed);
    EXPECT_EQ(net.sysctlValue("tcp_rmem"), "4096 131072 6291456");
    EXPECT_TRUE(net.dropIn().isEmpty());
    ASSERT_EQ(store.setValue(kHklm, kParams, "TcpWindowSize", number(212992)), Status::Ok);
    EXPECT_EQ(m_keys->lastRefusal().kind, LiveKeys::Refusal::None);
    EXPECT_EQ(net.sysctlValue("tcp_rmem"), "4096 212992 6291456");
    net.sysctl("tcp_rmem", "4096 300000 6291456");
    ASSERT_EQ(store.setValue(kHklm, kParams, "TcpWindowSize", number(300000)), Status::Ok);
}

// While a reading lives the interfaces are listed once, not again for every value.
TEST_F(TcpipStackKeysTest, AReadingListsTheInterfacesOnce)
{
    auto readAll = [&] {
        QStringList names;
        store.subkeyNames(kHklm, kAdapters, names);
        for (const QString &n : names) {
            shown(store, "SYSTEM\\CurrentControlSet\\Services\\" + n + "\\Parameters\\Tcpip",
                  "MTU");
            shown(store, kClass + "NetTrans\\" + n, "MaxMTU");
        }
        shown(store, kNdisWan, "IPMTU");
    };
    m_family = 4;
    const int before = m_keys->listings();
    {
        LiveKeys::Reading reading(*m_keys);
        LiveKeys::Reading nested(*m_keys);
        readAll();
        EXPECT_EQ(m_keys->listings(), before + 1);
    }
    readAll();
    EXPECT_GT(m_keys->listings(), before + 2);
}

// A process with the right lands the changes itself; any other asks for it through the
// launcher and the helper, and says which of them is missing.
TEST_F(TcpipStackKeysTest, WithoutTheRightTheLauncherAndTheHelperAreNeeded)
{
    const QString program = QStandardPaths::findExecutable("true");
    ASSERT_FALSE(program.isEmpty());
    using R = LiveKeys::Refusal;
    const QString programDir = QFileInfo(program).absolutePath();
    const struct {
        bool right;
        bool folder; // the sysctl folder may be written
        QString launcher, helper, built;
        R::Kind kind;
        QString path;   // of the refusal
        QString helped; // the helper's path
    } cases[] = {
        {true, true, "", "", "", R::None, "", ""},
        {true, true, "/no/pkexec", "/no/helper", "", R::None, "", "/no/helper"},
        {false, true, "", "", "", R::NoRight, "", ""},
        {true, false, "", "", "", R::FolderNotWritable, net.sysctlFolder(), ""},
        // Root is told which folder it may not write, not sent to pkexec.
        {true, false, "true", program, "", R::FolderNotWritable, net.sysctlFolder(), program},
        {false, true, "/no/pkexec", program, "", R::NoLauncher, "/no/pkexec", program},
        {false, true, "no-such-launcher-on-the-path", program, "", R::NoLauncher,
         "no-such-launcher-on-the-path", program},
        {false, false, "true", "/no/helper", "", R::NoHelper, "/no/helper", "/no/helper"},
        {false, true, program, "helper/none", "", R::NoHelper,
         QCoreApplication::applicationDirPath() + "/helper/none",
         QCoreApplication::applicationDirPath() + "/helper/none"},
        {false, false, "true", program, "", R::None, "", program},
        // The build's helper where the installed one is not; the installed one first.
        {false, true, "true", "/no/helper", program, R::None, "", program},
        {false, true, "true", "/no/helper", "/no/built", R::NoHelper, "/no/helper", "/no/helper"},
        {false, true, "true", programDir + "/sh", program, R::None, "", programDir + "/sh"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.launcher + " " + c.helper + " " + c.built).toStdString());
        QFile::remove(net.sysctlFolder());
        if (!c.folder)
            net.put("sysctl.d", "a file");
        auto o = net.options();
        o.mayChange = [&c] { return c.right; };
        o.launcher = c.launcher;
        o.helper = c.helper;
        o.builtHelper = c.built;
        install(o);
        const R r = m_keys->changeRefusal();
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.path, c.path);
        EXPECT_EQ(m_keys->helperPath(), c.helped);
    }
}

namespace {

const QString kTest = "Software\\Brontel\\Test";
constexpr int32_t kHkcu = RegRoot::CurrentUser;

// A user without the right: the view asks through the stand-ins of pkexec and the helper.
class TcpipAskTest : public TcpipStackKeysTest {
protected:
    void SetUp() override
    {
        TcpipStackKeysTest::SetUp();
        installAsking(standin::untilFile(gate));
    }
    void installAsking(const QByteArray &asking, int limitMs = 60000,
                       const QString &notTakenBack = {})
    {
        auto o = net.options();
        o.mayChange = [] { return false; };
        o.launcher = standin::pkexec(bin, asking);
        o.helper = standin::helper(bin + "/helper", net.root(), words, {}, notTakenBack);
        o.answerLimitMs = limitMs;
        install(o);
    }
    // The save: the view's TTL and a stored value of the user's, handed over to be asked for.
    bool askTtl(int32_t ttl)
    {
        RegistryTransaction group;
        EXPECT_EQ(store.setValue(kHklm, kParams, "DefaultTTL", number(ttl)), Status::Ok);
        EXPECT_EQ(store.setValue(kHkcu, kTest, "saved", number(ttl)), Status::Ok);
        EXPECT_TRUE(m_keys->asks());
        QString error;
        const bool asked = m_keys->ask(
            [this](const LiveKeys::Answer &a) {
                answers << a;
                if (onAnswer)
                    onAnswer(a);
            },
            error);
        EXPECT_TRUE(asked) << error.toStdString();
        // The group is handed over: its commit stores nothing.
        EXPECT_FALSE(group.commit());
        return asked;
    }
    // The save's second half in the answer's handler: the same writes in a group of their own.
    bool saveAgain(int32_t ttl)
    {
        RegistryTransaction group;
        EXPECT_EQ(store.setValue(kHklm, kParams, "DefaultTTL", number(ttl)), Status::Ok);
        EXPECT_EQ(store.setValue(kHkcu, kTest, "saved", number(ttl)), Status::Ok);
        return group.commit();
    }
    QString saved() { return store.value(kHkcu, kTest, "saved") ? "saved" : "missing"; }
    void answerPassword() { QFile(gate).open(QIODevice::WriteOnly); }

    QString bin = env.path("bin");
    QString gate = env.path("password-given");
    QString words = env.path("words");
    QList<LiveKeys::Answer> answers;
    std::function<void(const LiveKeys::Answer &)> onAnswer;
};

} // namespace

// Asking returns at once: the program goes on, its other groups land and are stored alone,
// and nothing of the save is there until the helper has landed it and the answer's group has
// been stored; then the helper is told to keep it.
TEST_F(TcpipAskTest, AGroupThatNeedsTheRightIsAskedForWithoutWaiting)
{
    onAnswer = [&](const LiveKeys::Answer &a) {
        EXPECT_TRUE(a.landed);
        EXPECT_EQ(net.sysctlValue("ip_default_ttl"), "99");
        EXPECT_TRUE(saveAgain(99)) << store.lastError().toStdString();
    };
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(askTtl(99));
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(m_keys->asking());
    EXPECT_EQ(saved(), "missing");
    // Meanwhile the events run, and another group of the store (the save record's) is stored.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(50);
    ASSERT_TRUE(standin::runUntil([&] { return ticks >= 10; }, 10000));
    {
        RegistryTransaction record(RegistryTransaction::SyncBehind);
        ASSERT_EQ(store.setValue(kHkcu, kTest, "record", number(1)), Status::Ok);
        ASSERT_TRUE(record.commit());
    }
    EXPECT_TRUE(m_keys->asking());
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_EQ(net.sysctlValue("ip_default_ttl"), "64");
    EXPECT_EQ(saved(), "missing");
    EXPECT_EQ(standin::fileText(bin + "/arguments"),
              "--disable-internal-agent\n" + bin + "/helper\n");

    answerPassword();
    ASSERT_TRUE(standin::runUntil([&] { return standin::fileText(words) == "keep\n"; }, 10000))
        << standin::fileText(words).toStdString();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_FALSE(m_keys->asking());
    EXPECT_EQ(net.sysctlValue("ip_default_ttl"), "99");
    EXPECT_EQ(saved(), "saved");
    EXPECT_TRUE(store.value(kHkcu, kTest, "record").has_value());
    EXPECT_TRUE(standin::runUntil([&] { return standin::processGone(bin + "/pid"); }, 10000));
}

// What the helper landed stays only with its store group: a group whose commit fails, one
// given up, or none at all in the answer's handler take it back. Once the helper has ended,
// the handler is told so, with what the helper could not take back (a file changed meanwhile
// stays as it is).
TEST_F(TcpipAskTest, ALandedSaveIsTakenBackWithoutItsStoreCommit)
{
    const struct {
        const char *name;
        std::function<void()> handler;
    } cases[] = {
        {"no group", [] {}},
        {"given up",
         [this] {
             RegistryTransaction group;
             store.setValue(kHklm, kParams, "DefaultTTL", number(99));
         }},
        {"store commit failed",
         [this] {
             QString error;
             m_keys->beginGroup();
             EXPECT_EQ(store.setValue(kHklm, kParams, "DefaultTTL", number(99)), Status::Ok);
             EXPECT_TRUE(m_keys->commitGroup(error));
             m_keys->undoGroup();
         }},
    };
    const QString why = "/etc/ppp/peers/provider was changed meanwhile, not taken back";
    for (const QString &notTakenBack : {QString(), why})
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name + (" " + notTakenBack.toStdString()));
            QFile::remove(gate);
            QFile::remove(words);
            answers.clear();
            installAsking(standin::untilFile(gate), 60000, notTakenBack);
            onAnswer = [&](const LiveKeys::Answer &a) {
                if (a.landed)
                    c.handler();
            };
            ASSERT_TRUE(askTtl(99));
            answerPassword();
            ASSERT_TRUE(standin::runUntil([&] { return answers.size() == 2; }, 10000))
                << answers.size();
            EXPECT_TRUE(answers[0].landed);
            EXPECT_TRUE(answers[1].takenBack);
            EXPECT_FALSE(answers[1].landed);
            EXPECT_EQ(answers[1].refusal.kind, LiveKeys::Refusal::None);
            EXPECT_EQ(answers[1].error, notTakenBack);
            EXPECT_EQ(standin::fileText(words), "undo\n");
            EXPECT_TRUE(standin::processGone(bin + "/pid"));
            EXPECT_EQ(net.sysctlValue("ip_default_ttl"), "64");
            EXPECT_EQ(saved(), "missing");
            EXPECT_FALSE(m_keys->asking());
            standin::runUntil([&] { return answers.size() > 2; }, 300);
            EXPECT_EQ(answers.size(), 2);
        }
}

// No answer within the program's time: pkexec is ended and nothing changes.
TEST_F(TcpipAskTest, NoAnswerInTheProgramsTimeEndsPkexec)
{
    installAsking("exec sleep 600", 500);
    ASSERT_TRUE(askTtl(99));
    ASSERT_TRUE(standin::runUntil([&] { return !answers.isEmpty(); }, 10000));
    EXPECT_FALSE(answers[0].landed);
    EXPECT_EQ(answers[0].refusal.kind, LiveKeys::Refusal::NoAnswer);
    EXPECT_EQ(m_keys->lastRefusal().kind, LiveKeys::Refusal::NoAnswer);
    EXPECT_FALSE(m_keys->asking());
    EXPECT_TRUE(standin::runUntil([&] { return standin::processGone(bin + "/pid"); }, 10000));
    EXPECT_EQ(net.sysctlValue("ip_default_ttl"), "64");
    EXPECT_EQ(saved(), "missing");
    EXPECT_TRUE(standin::fileText(words).isEmpty());
}

// The program ends while the request waits: pkexec is ended while it asks; a helper that runs
// already (as root, out of the program's reach) gets no word and takes back what it landed.
// No answer is told.
TEST_F(TcpipAskTest, TheProgramsEndEndsTheRequest)
{
    ASSERT_TRUE(askTtl(99));
    ASSERT_TRUE(standin::runUntil([&] { return QFile::exists(bin + "/pid"); }, 10000));
    m_keys->abandonRequest();
    EXPECT_FALSE(m_keys->asking());
    EXPECT_TRUE(standin::runUntil([&] { return standin::processGone(bin + "/pid"); }, 10000));
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_TRUE(standin::fileText(words).isEmpty());

    // This pkexec keeps the helper out of the program's reach, as root does.
    QFile::remove(bin + "/pid");
    auto o = net.options();
    o.mayChange = [] { return false; };
    o.launcher = standin::script(bin + "/pkexec", "echo $$ > " + standin::quoted(bin + "/pid") +
                                                      "\nexec 3<&0\n\"$2\" <&3 3<&- &\nwait\n");
    const QString answerGate = env.path("answer");
    o.helper = standin::helper(bin + "/helper", net.root(), words, answerGate);
    install(o);
    ASSERT_TRUE(askTtl(99));
    // The helper has landed and not yet answered.
    ASSERT_TRUE(
        standin::runUntil([&] { return net.sysctlValue("ip_default_ttl") == "99"; }, 10000));
    m_keys->abandonRequest();
    QFile(answerGate).open(QIODevice::WriteOnly);
    QElapsedTimer t;
    t.start();
    while (standin::fileText(words).isEmpty() && t.elapsed() < 10000)
        QThread::msleep(10);
    EXPECT_EQ(standin::fileText(words), "(none)\n");
    t.restart();
    while (net.sysctlValue("ip_default_ttl") != "64" && t.elapsed() < 10000)
        QThread::msleep(10);
    EXPECT_EQ(net.sysctlValue("ip_default_ttl"), "64");
    QCoreApplication::processEvents();
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_EQ(saved(), "missing");
}

// A group that would have to wait for the right is not landed by a commit or a write of its
// own: only asking lands it.
TEST_F(TcpipAskTest, ACommitNeverWaitsForTheRight)
{
    {
        RegistryTransaction group;
        ASSERT_EQ(store.setValue(kHklm, kParams, "DefaultTTL", number(99)), Status::Ok);
        EXPECT_FALSE(group.commit());
    }
    EXPECT_TRUE(store.lastError().contains("asked for")) << store.lastError().toStdString();
    EXPECT_EQ(store.setValue(kHklm, kParams, "DefaultTTL", number(99)), Status::Failed);
    EXPECT_FALSE(QFile::exists(bin + "/arguments"));
    EXPECT_EQ(net.sysctlValue("ip_default_ttl"), "64");
}
