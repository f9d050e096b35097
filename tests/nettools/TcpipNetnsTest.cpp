#include "NetToolsSupport.h"
#include "NetToolsTestSupport.h"

#include "nettools/TcpipTuningPage.h"
#include "platform/store/TcpipStackKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <map>

#include <unistd.h>

// The TCP/IP page on the real kernel, in a network namespace the test makes: a veth pair
// "ppp0" - "lan0" inside it. The page's half runs inside the namespace (ip netns exec, so
// that /sys shows the namespace's interfaces) with its drop-in and peer folders in a
// temporary folder; the host's values are compared before and after.
namespace {

const char *const kChildVar = "BRONTEL_TCPIP_NETNS_CHILD";

QString sysctl(const char *name)
{
    return readTrimmed(QStringLiteral("/proc/sys/net/ipv4/") + QLatin1String(name));
}

class TcpipNetns : public TcpipNamespaceTest {
protected:
    TcpipNetns() : TcpipNamespaceTest(kChildVar, "tcpip") {}
};

TEST_F(TcpipNetns, ThePageReadsAndSetsTheNamespacesValues)
{
    runChild("TcpipNetnsChild.*");
}

// The right is dropped as the ICMP tests drop cap_net_raw.
TEST_F(TcpipNetns, WithoutTheRightNothingIsWritten)
{
    if (QStandardPaths::findExecutable("setpriv").isEmpty())
        GTEST_SKIP() << "setpriv (util-linux) is not installed";
    runChild("TcpipNoRightChild.*",
             {"setpriv", "--bounding-set", "-net_admin", "--inh-caps", "-net_admin", "--"});
}

// A user other than root with CAP_NET_ADMIN and a sysctl folder it may write (the test's
// own) changes the values itself, the MTU as well.
TEST_F(TcpipNetns, TheNetworkRightAndAWritableFolderApplyDirectly)
{
    if (QStandardPaths::findExecutable("setpriv").isEmpty())
        GTEST_SKIP() << "setpriv (util-linux) is not installed";
    runChild("TcpipAdminOnlyChild.*",
             {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
              "--inh-caps=+net_admin", "--ambient-caps=+net_admin", "--"});
}

class TcpipInNamespace : public NetToolsWindowTest {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(kChildVar))
            GTEST_SKIP() << "started by TcpipNetns inside its namespace";
        NetToolsWindowTest::SetUp();
    }
    // The view on the namespace's kernel; the files it keeps go to the test's folder.
    void install(int family)
    {
        TcpipStackKeys::Options o;
        o.roots.run = m_env.path("run");
        o.roots.peers = m_env.path("peers");
        o.sysctlFolder = m_env.path("sysctl.d");
        o.family = [family] { return family; };
        ProcessInstance<LiveKeys>::set(std::make_unique<TcpipStackKeys>(o));
    }
    void TearDown() override
    {
        ProcessInstance<LiveKeys>::reset();
        if (qEnvironmentVariableIsSet(kChildVar))
            NetToolsWindowTest::TearDown();
    }
    static int mtu(const char *iface)
    {
        return readTrimmed(QStringLiteral("/sys/class/net/") + iface + "/mtu").toInt();
    }
    static int receiveBuffer() { return sysctl("tcp_rmem").section(' ', 1, 1).toInt(); }
    // What the page shows matches the namespace's kernel.
    void expectShown(TcpipTuningPage &page, int family)
    {
        EXPECT_EQ(page.comTTL->currentData().toInt(), sysctl("ip_default_ttl").toInt());
        EXPECT_EQ(page.Check_PMTU[0]->isChecked(), sysctl("ip_no_pmtu_disc") == "0");
        EXPECT_EQ(page.Check_PMTU[1]->isChecked(), sysctl("tcp_mtu_probing") != "0");
        const int rcv = receiveBuffer();
        EXPECT_EQ(page.TextRCV->text().toInt(),
                  family >= 4 && rcv == TcpipKernel::kRcvDefault ? -1 : rcv);
        EXPECT_EQ(page.comMTU->currentData().toInt(), family == 5 ? 1500 : mtu("ppp0"));
    }
};

} // namespace

class TcpipNetnsChild : public TcpipInNamespace {};

// Families 1, 3, 4 and 5: the page lists the namespace's interfaces, shows its values, and
// a save sets them in the kernel (the MTU of the chosen link where the family has one),
// after which the page reads what it set.
TEST_F(TcpipNetnsChild, FamiliesReadAndSaveTheKernelsValues)
{
    const std::map<int, int> newMtu{{1, 1000}, {3, 576}, {4, 1000}, {5, 1500}};
    for (const auto &[family, chosenMtu] : newMtu) {
        SCOPED_TRACE(family);
        install(family);
        TcpipTuningPage page(family);
        page.AdapterListFill();
        QStringList adapters;
        for (int i = 0; i < page.comMain->count(); ++i)
            adapters << page.comMain->itemText(i);
        ASSERT_EQ(adapters, (QStringList{"ppp0", "lan0"}));
        ASSERT_TRUE(page.Bef_MTUSave->isEnabled());
        expectShown(page, family);

        const int ttl = 100 + family;
        const bool pmtu = !page.Check_PMTU[0]->isChecked();
        const bool blackHole = !page.Check_PMTU[1]->isChecked();
        page.comTTL->setCurrentIndex(ttl - 1);
        page.Check_PMTU[0]->setChecked(pmtu);
        page.Check_PMTU[1]->setChecked(blackHole);
        page.comMTU->setCurrentIndex(page.comMTU->findData(chosenMtu));
        page.RwinListFill();
        const int window = 6 * (chosenMtu - 40);
        page.comRCV->setCurrentIndex(page.comRCV->findData(window));
        ASSERT_GE(page.comRCV->currentIndex(), 0);
        page.Bef_MTUSave->click();
        EXPECT_TRUE(boxes.boxes.isEmpty());

        EXPECT_EQ(sysctl("ip_default_ttl"), QString::number(ttl));
        EXPECT_EQ(sysctl("ip_no_pmtu_disc") == "0", pmtu);
        EXPECT_EQ(sysctl("tcp_mtu_probing") != "0", blackHole);
        // The kernel takes no buffer below its least one.
        EXPECT_EQ(receiveBuffer(), std::max(window, TcpipKernel::kRcvLeast));
        if (family != 5) {
            EXPECT_EQ(mtu("ppp0"), chosenMtu);
        }
        EXPECT_EQ(mtu("lan0"), 1500);
        // Read back: what is in force.
        expectShown(page, family);
        EXPECT_EQ(page.comTTL->currentData().toInt(), ttl);
        EXPECT_EQ(page.comRCV->currentData().toInt(), std::max(window, TcpipKernel::kRcvLeast));
        QFile dropIn(m_env.path("sysctl.d/") + TcpipKernel::kDropInName);
        ASSERT_TRUE(dropIn.open(QIODevice::ReadOnly));
        EXPECT_TRUE(dropIn.readAll().contains(
            "net.ipv4.ip_default_ttl = " + QByteArray::number(ttl) + "\n"));
    }
}

class TcpipNoRightChild : public TcpipInNamespace {};

// Without CAP_NET_ADMIN: the values are shown, Apply is disabled with its reason, and
// neither the page nor a write of its own changes anything.
TEST_F(TcpipNoRightChild, ApplyIsDisabledAndNothingIsWritten)
{
    install(5);
    const QString ttl = sysctl("ip_default_ttl");
    TcpipTuningPage page(5);
    page.AdapterListFill();
    EXPECT_EQ(page.comMain->count(), 2);
    expectShown(page, 5);
    EXPECT_FALSE(page.Bef_MTUSave->isEnabled());
    EXPECT_FALSE(page.LabelReason->isHidden());
    EXPECT_EQ(page.LabelReason->text(), text(1320));
    page.comTTL->setCurrentIndex(page.comTTL->currentIndex() == 9 ? 10 : 9);
    page.TcpipSettingsSave();
    {
        RegistryTransaction group;
        putLocal("SYSTEM\\CurrentControlSet\\Services\\tcpip\\parameters", "DefaultTTL",
                 RegType::Dword, 10);
        putLocal("SYSTEM\\CurrentControlSet\\Services\\lan0\\Parameters\\Tcpip", "MTU",
                 RegType::Dword, 1000);
        EXPECT_FALSE(group.commit());
    }
    EXPECT_EQ(sysctl("ip_default_ttl"), ttl);
    EXPECT_EQ(mtu("lan0"), 1500);
    EXPECT_FALSE(QFileInfo::exists(m_env.path("sysctl.d")));
}

class TcpipAdminOnlyChild : public TcpipInNamespace {};

TEST_F(TcpipAdminOnlyChild, ASaveSetsTheKernelsValues)
{
    ASSERT_NE(::geteuid(), 0u);
    install(4);
    TcpipTuningPage page(4);
    page.AdapterListFill();
    ASSERT_EQ(page.comMain->itemText(0), "ppp0");
    ASSERT_TRUE(page.Bef_MTUSave->isEnabled()) << page.LabelReason->text().toStdString();
    const int ttl = sysctl("ip_default_ttl").toInt() == 99 ? 98 : 99;
    page.comTTL->setCurrentIndex(ttl - 1);
    page.comMTU->setCurrentIndex(page.comMTU->findData(1000));
    page.Bef_MTUSave->click();
    EXPECT_TRUE(boxes.boxes.isEmpty())
        << (boxes.boxes.isEmpty() ? std::string() : boxes.boxes[0].text.toStdString());
    EXPECT_EQ(sysctl("ip_default_ttl"), QString::number(ttl));
    EXPECT_EQ(mtu("ppp0"), 1000);
    EXPECT_EQ(mtu("lan0"), 1500);
    expectShown(page, 4);
}
