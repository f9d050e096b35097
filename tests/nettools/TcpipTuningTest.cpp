#include "nettools/TcpipTuningPage.h"
#include "platform/desktop/SessionEnd.h"
#include "platform/store/LiveKeys.h"

#include "FakeNetworkStack.h"
#include "NetToolsTestSupport.h"
#include "TcpipStandIns.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <map>

namespace {

const QString kMstcp = "System\\CurrentControlSet\\Services\\VxD\\MSTCP";
const QString kParams = "SYSTEM\\CurrentControlSet\\Services\\tcpip\\parameters";
const QString kNdisWan = "SYSTEM\\CurrentControlSet\\Services\\NdisWan\\Parameters";
const QString kNdi = "System\\CurrentControlSet\\Services\\VxD\\NWLink\\Ndi\\params\\cachesize";
const QString kCards = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards";
const QString kClass = "System\\CurrentControlSet\\Services\\Class\\";
constexpr int32_t T = RegType::Text, D = RegType::Dword, B = RegType::Binary;

// Two adapters of the 9x families: the dial-up adapter, bound to NetTrans\0001 (on 98/ME
// with its own class key too), and a network card whose binding has no driver.
void nineX(bool w98)
{
    putLocal("Enum\\Root\\Net\\0000", "DeviceDesc", T, "Dial-Up Adapter");
    putLocal("Enum\\Root\\Net\\0000\\Bindings", "MSTCP\\0000", T, "");
    putLocal("Enum\\Network\\MSTCP\\0000", "Driver", T, "NetTrans\\0001");
    putLocal(kClass + "NetTrans\\0001", "MaxMTU", T, "1492");
    putLocal(kClass + "NetTrans\\0001", "MaxMSS", T, "1452");
    putLocal("Enum\\Root\\Net\\0001", "DeviceDesc", T, "LAN card");
    putLocal("Enum\\Root\\Net\\0001\\Bindings", "MSTCP\\0001", T, "");
    putLocal(kNdi, "default", T, "8");
    if (!w98)
        return;
    putLocal("Enum\\Root\\Net\\0000", "Driver", T, "Net\\0000");
    putLocal(kClass + "Net\\0000", "IPMTU", T, "576");
    putLocal(kClass + "Net\\0000", "SLOWNET", B, QByteArray("\x01\x00\x00", 3));
    putLocal(kClass + "Net\\0000\\Ndi\\params\\IPMTU\\enum", "576", T, "Modem");
    putLocal(kClass + "Net\\0000\\Ndi\\params\\IPMTU\\enum", "1500", T, "LAN");
    putLocal(kMstcp, "DefaultRcvWindow", D, 8712);
    putLocal(kMstcp, "PMTUDiscovery", T, "-1");
}

void nt4()
{
    putLocal(kCards + "\\1", "Title", T, "NE2000 card");
    putLocal(kCards + "\\1", "ServiceName", T, "NE20001");
    putLocal("SYSTEM\\CurrentControlSet\\Services\\NE20001\\Parameters\\Tcpip", "MTU", D, 1500);
    putLocal(kCards + "\\2", "Title", T, "No TCP/IP card");
    putLocal(kCards + "\\2", "ServiceName", T, "Other1");
    putLocal(kNdisWan, "IPMTU", D, -5);
    putLocal(kParams, "DefaultTTL", D, 300);
}

void w2000()
{
    putLocal("SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Adapters\\{A1}", "x", T, "");
    putLocal("SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Adapters\\NdisWanIp", "x", T,
             "");
    putLocal(kCards + "\\7", "ServiceName", T, "{A1}");
    putLocal(kCards + "\\7", "Description", T, "Intel PRO/100");
    putLocal(kParams, "TcpWindowSize", D, 17520);
}

struct Family {
    int32_t code;
    std::function<void()> setup;
    QStringList adapters;
    int32_t mtu;   // chosen MTU item
    QString mss;   // the MSS label
    int32_t rcv;   // chosen receive window
    bool rcvBlack; // receive-window group black
    int32_t ttl;   // chosen TTL item (-1 none)
    bool ipmtuEnabled;
    int32_t ipmtu; // chosen IPMTU item (-1 none)
    bool pmtu, blackHole;
    int ndi;                          // chosen NDI option (-1 none)
    int slowNet;                      // chosen SlowNet option (-1 none)
    std::map<QString, QString> saved; // "key|name" -> "type:value" after the save
};

const Family kFamilies[] = {
    {1,
     [] { nineX(false); },
     {"Dial-Up Adapter", "LAN card"},
     1492,
     " 1452",
     8192,
     false,
     32,
     false,
     -1,
     true,
     false,
     -1,
     -1,
     {{kMstcp + "|DefaultRcvWindow", "4:8192"},
      {kClass + "NetTrans\\0001|MaxMTU", "1:1492"},
      {kClass + "NetTrans\\0001|MaxMSS", "1:1452"},
      {kMstcp + "|DefaultTTL", "1:32"},
      {kMstcp + "|PMTUDiscovery", "4:1"},
      {kMstcp + "|PMTUBlackHoleDetect", "4:0"},
      {kNdi + "|default", "1:0"}}},
    {2,
     [] { nineX(false); },
     {"Dial-Up Adapter", "LAN card"},
     1492,
     " 1452",
     8192,
     false,
     32,
     false,
     -1,
     true,
     false,
     -1,
     -1,
     {{kMstcp + "|DefaultRcvWindow", "4:8192"}, {kMstcp + "|DefaultTTL", "1:32"}}},
    {3,
     [] { nineX(true); },
     {"Dial-Up Adapter", "LAN card"},
     1492,
     " 1452",
     8712,
     true,
     32,
     true,
     576,
     true,
     false,
     -1,
     1,
     {{kMstcp + "|DefaultRcvWindow", "1:8712"},
      {kClass + "NetTrans\\0001|MaxMTU", "1:1492"},
      {kClass + "NetTrans\\0001|IPMTU", "1:576"},
      {kClass + "Net\\0000|IPMTU", "1:576"},
      {kClass + "Net\\0000\\Ndi\\params\\IPMTU|", "1:576"},
      {kClass + "Net\\0000|SLOWNET", "3:01 00 00"},
      {kMstcp + "|DefaultTTL", "1:32"},
      {kMstcp + "|PMTUDiscovery", "1:1"},
      {kMstcp + "|PMTUBlackHoleDetect", "1:0"},
      {kNdi + "|default", "1:0"}}},
    {4,
     nt4,
     {"NE2000 card"},
     1500,
     " 1460",
     -1,
     false,
     -1,
     true,
     1500,
     true,
     false,
     -1,
     -1,
     {{kParams + "|TcpWindowSize", "missing"},
      {"SYSTEM\\CurrentControlSet\\Services\\NE20001\\Parameters\\Tcpip|MTU", "4:1500"},
      {kNdisWan + "|IPMTU", "4:1500"},
      {kParams + "|DefaultTTL", "4:300"},
      {kParams + "|EnablePMTUDiscovery", "4:1"},
      {kParams + "|EnablePMTUBHDetect", "4:0"},
      {kNdi + "|default", "missing"}}},
    {5,
     w2000,
     {"Intel PRO/100", "NdisWanIp"},
     1500,
     "",
     17520,
     false,
     128,
     false,
     -1,
     true,
     false,
     -1,
     -1,
     {{kParams + "|TcpWindowSize", "4:17520"},
      {kParams + "|DefaultTTL", "4:128"},
      {kParams + "|EnablePMTUDiscovery", "4:1"},
      {kParams + "|EnablePMTUBHDetect", "4:0"},
      {kNdisWan + "|IPMTU", "missing"},
      {kMstcp + "|DefaultTTL", "missing"}}},
};

int chosenOption(const auto &options)
{
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i]->isChecked())
            return int(i);
    return -1;
}

class TcpipTuningTest : public NetToolsWindowTest {
protected:
    void SetUp() override
    {
        NetToolsWindowTest::SetUp();
        auto end = std::make_unique<RecordingSessionEnd>();
        m_end = end.get();
        ProcessInstance<SessionEnd>::set(std::move(end));
    }
    void TearDown() override
    {
        ProcessInstance<SessionEnd>::reset();
        NetToolsWindowTest::TearDown();
    }
    RecordingSessionEnd *m_end = nullptr;
};

} // namespace

// Each family reads its values from its places, chooses and colours them, and writes them
// back in the family's types, under the chosen adapter's keys.
TEST_F(TcpipTuningTest, FamiliesReadAndWriteTheirValues)
{
    for (const Family &f : kFamilies) {
        SCOPED_TRACE(f.code);
        TestEnv env;
        f.setup();
        TcpipTuningPage page(f.code);
        page.AdapterListFill();
        QStringList adapters;
        for (int i = 0; i < page.comMain->count(); ++i)
            adapters << page.comMain->itemText(i);
        EXPECT_EQ(adapters, f.adapters);
        EXPECT_EQ(page.comMTU->currentData().toInt(), f.mtu);
        EXPECT_EQ(page.Label_Aktuell->text(), f.mss.isEmpty() ? text(833) : f.mss);
        EXPECT_EQ(page.comRCV->currentData().toInt(), f.rcv);
        EXPECT_EQ(page.groupColour(1), f.rcvBlack ? QColor(0, 0, 0) : QColor(192, 0, 0));
        EXPECT_EQ(page.comTTL->currentIndex() < 0 ? -1 : page.comTTL->currentData().toInt(), f.ttl);
        EXPECT_EQ(page.Frame1[4]->isEnabled(), f.ipmtuEnabled);
        EXPECT_EQ(page.comIPMTU->currentIndex() < 0 ? -1 : page.comIPMTU->currentData().toInt(),
                  f.ipmtu);
        EXPECT_EQ(page.Check_PMTU[0]->isChecked(), f.pmtu);
        EXPECT_EQ(page.Check_PMTU[1]->isChecked(), f.blackHole);
        EXPECT_EQ(chosenOption(page.OptionNDICache), f.ndi);
        EXPECT_EQ(chosenOption(page.OptionSlowNet), f.slowNet);
        EXPECT_EQ(page.Frame1[2]->isEnabled(), f.code <= 3);
        EXPECT_EQ(page.Frame1[6]->isEnabled(), f.code == 3);

        // The values apply at once: no restart question, no restart.
        page.Bef_MTUSave->click();
        EXPECT_TRUE(boxes.boxes.isEmpty());
        EXPECT_TRUE(m_end->requests.isEmpty());
        for (const auto &[where, expected] : f.saved) {
            const QString key = where.section('|', 0, 0), name = where.section('|', 1);
            EXPECT_EQ(storedLocal(key, name), expected) << where.toStdString();
        }
        // The page shows what is stored now.
        EXPECT_EQ(page.comRCV->currentData().toInt(), f.rcv);
    }
}

TEST_F(TcpipTuningTest, MarkersAndColoursOfTheLists)
{
    nineX(false);
    TcpipTuningPage page(1);
    page.AdapterListFill();
    // MTU 1492 is appended as the current one; the multiples come from MSS 1452.
    ASSERT_EQ(page.comMTU->count(), 5);
    EXPECT_EQ(page.comMTU->itemText(4), "1492 " + text(804) + text(834));
    EXPECT_EQ(page.comMTU->itemText(0), "576 " + text(804) + text(832));
    EXPECT_EQ(page.groupColour(0), QColor(192, 0, 0));
    EXPECT_EQ(page.comRCV->itemData(0).toInt(), 2904);
    EXPECT_EQ(page.comRCV->itemText(1), "8192 " + text(804));
    EXPECT_EQ(page.comRCV->itemText(3), "x6 = 8712 " + text(804) + text(832));
    EXPECT_EQ(page.comTTL->count(), 255);
    EXPECT_EQ(page.comTTL->itemText(31), "32 " + text(833));
    EXPECT_EQ(page.comTTL->itemText(127), "128 " + text(832));
    // NDI cache "8": no option, all captions black, the group dark red.
    EXPECT_EQ(chosenOption(page.OptionNDICache), -1);
    EXPECT_EQ(page.groupColour(2), QColor(192, 0, 0));
    for (QRadioButton *o : page.OptionNDICache)
        EXPECT_EQ(TcpipTuningPage::captionColour(o), QColor(0, 0, 0));
    EXPECT_EQ(TcpipTuningPage::captionColour(page.Check_PMTU[0]), QColor(0, 0, 192));

    // Another MTU rebuilds the multiples and chooses the window as read again.
    page.comMTU->setCurrentIndex(0);
    page.RwinListFill();
    QList<int> multiples;
    for (int i = 0; i < page.comRCV->count(); ++i)
        multiples << page.comRCV->itemData(i).toInt();
    EXPECT_EQ(multiples, (QList<int>{1072, 8192, 2144, 3216, 4288, 8576}));
    EXPECT_EQ(page.comRCV->currentData().toInt(), 8192);
    EXPECT_EQ(page.groupColour(0), QColor(192, 0, 0));
}

// An adapter whose key is not found keeps nothing of the adapter read before: the save
// writes the fixed keys' values, none into the other adapter's keys.
TEST_F(TcpipTuningTest, SavingWritesUnderTheChosenAdapterOnly)
{
    nineX(true);
    TcpipTuningPage page(3);
    page.AdapterListFill();
    EXPECT_EQ(page.tuning().KeyWert, kClass + "NetTrans\\0001");
    page.comMain->setCurrentIndex(1); // the LAN card: bound, but its binding has no driver
    page.TcpipSettingsRead();
    EXPECT_TRUE(page.tuning().KeyWert.isEmpty());
    EXPECT_TRUE(page.tuning().keywertw98.isEmpty());
    EXPECT_FALSE(page.Frame1[4]->isEnabled());
    EXPECT_EQ(chosenOption(page.OptionSlowNet), -1);
    EXPECT_FALSE(page.OptionSlowNet[0]->isEnabled());
    page.comTTL->setCurrentIndex(127);
    page.Bef_MTUSave->click();
    EXPECT_TRUE(m_end->requests.isEmpty());
    EXPECT_EQ(storedLocal(kMstcp, "DefaultTTL"), "1:128");
    EXPECT_EQ(storedLocal(kClass + "NetTrans\\0001", "MaxMTU"), "1:1492");
    EXPECT_EQ(storedLocal(kClass + "Net\\0000", "IPMTU"), "1:576");
    EXPECT_EQ(storedLocal(kClass + "Net\\0000", "SLOWNET"), "3:01 00 00");
}

// Every description and each reason why Apply is disabled has the room its text takes, in
// both languages, and stays on the page.
TEST_F(TcpipTuningTest, TheDescriptionsFitTheirPlace)
{
    for (const char *language : {"/BR_English.rcc", "/BR_German.rcc"}) {
        SCOPED_TRACE(language);
        AppResources().Load(appDir() + language);
        TcpipTuningPage page(3);
        QList<std::pair<QLabel *, QString>> shown;
        for (QLabel *label : page.Label2)
            shown.append({label, label->text()});
        shown.append({page.LabelReason, text(1320)});
        shown.append({page.LabelReason, AppResources().sprintf(1321, {"/etc/sysctl.d"})});
        shown.append({page.LabelReason, text(1325)});
        shown.append({page.LabelReason,
                      AppResources().sprintf(1326, {"/usr/libexec/brontel/brontel-tcpip"})});
        for (const auto &[label, words] : shown) {
            SCOPED_TRACE(words.toStdString());
            label->setText(words);
            EXPECT_LE(label->heightForWidth(label->width()), label->height());
            const QRect onPage(label->mapTo(&page, QPoint(0, 0)), label->size());
            EXPECT_TRUE(page.rect().contains(onPage));
            EXPECT_TRUE(label->parentWidget()->rect().contains(label->geometry()));
        }
    }
    AppResources().Load(appDir() + "/BR_English.rcc");
}

// Whatever the user clicked, a read leaves at most one option of a group on: the one of the
// value read, or none where the value is absent.
TEST_F(TcpipTuningTest, AReadLeavesAtMostOneOptionOnInAGroup)
{
    nineX(true);
    putLocal(kNdi, "default", T, "16");
    TcpipTuningPage page(3);
    page.AdapterListFill();
    ASSERT_EQ(chosenOption(page.OptionSlowNet), 1);
    ASSERT_EQ(chosenOption(page.OptionNDICache), 1);
    page.OptionSlowNet[0]->click();
    page.OptionNDICache[3]->click();
    page.TcpipSettingsRead();
    auto on = [](const auto &options) {
        int n = 0;
        for (QRadioButton *o : options)
            n += o->isChecked() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(on(page.OptionSlowNet), 1);
    EXPECT_EQ(chosenOption(page.OptionSlowNet), 1);
    EXPECT_EQ(on(page.OptionNDICache), 1);
    EXPECT_EQ(chosenOption(page.OptionNDICache), 1);
    // SLOWNET absent: both off.
    cRegistry(RegRoot::LocalMachine, kClass + "Net\\0000", "SLOWNET").DeleteValue();
    page.OptionSlowNet[0]->click();
    page.TcpipSettingsRead();
    EXPECT_EQ(on(page.OptionSlowNet), 0);
}

// The IPMTU choices of a Windows 98/ME adapter: its texts with the number and unit in
// brackets, the recommended one marked.
TEST_F(TcpipTuningTest, IpmtuChoicesNameTheirSize)
{
    nineX(true);
    putLocal(kClass + "Net\\0000\\Ndi\\params\\IPMTU\\enum", "auto", T, "Automatic");
    TcpipTuningPage page(3);
    page.AdapterListFill();
    QStringList items;
    for (int i = 0; i < page.comIPMTU->count(); ++i)
        items << page.comIPMTU->itemText(i);
    EXPECT_EQ(items, (QStringList{"Modem (576 " + text(804) + ")" + text(832),
                                  "LAN (1500 " + text(804) + ")", "Automatic (auto)"}));
}

// On NT 4 the IPMTU group takes the receive-window group's background; its caption keeps
// its own colour.
TEST_F(TcpipTuningTest, OnNt4TheIpmtuGroupHasTheReceiveWindowGroupsBackground)
{
    nt4();
    TcpipTuningPage page(4);
    QPalette p = page.Frame1[1]->palette();
    p.setColor(QPalette::Window, QColor(10, 20, 30));
    page.Frame1[1]->setPalette(p);
    page.AdapterListFill();
    ASSERT_EQ(page.groupColour(1), QColor(192, 0, 0));
    EXPECT_EQ(page.groupColour(4), QColor(0, 0, 0));
    EXPECT_EQ(page.Frame1[4]->palette().color(QPalette::Window), QColor(10, 20, 30));
}

// An MTU out of what a link can have reads as no value: no multiple of it overflows, and the
// page shows 1500.
TEST_F(TcpipTuningTest, MtusOutOfRangeReadAsNoValue)
{
    nineX(false);
    putLocal(kClass + "NetTrans\\0001", "MaxMTU", T, "134217768");
    TcpipTuningPage page(1);
    page.AdapterListFill();
    EXPECT_EQ(page.comMTU->count(), 4);
    EXPECT_EQ(page.comMTU->currentData().toInt(), 1500);
    EXPECT_EQ(page.comRCV->itemData(page.comRCV->count() - 1).toInt(), 16 * 1460);

    nt4();
    const QString tcpip = "SYSTEM\\CurrentControlSet\\Services\\NE20001\\Parameters\\Tcpip";
    for (int32_t stored : {INT32_MIN, INT32_MIN + 39, 67, 65536}) {
        SCOPED_TRACE(stored);
        putLocal(tcpip, "MTU", D, stored);
        TcpipTuning t(4);
        int32_t mss = 7;
        EXPECT_EQ(t.MtuReadNT("NE2000 card", mss), -1);
        EXPECT_EQ(mss, 7);
    }
    putLocal(kNdisWan, "IPMTU", D, 70000);
    QList<TcpipTuning::IpmtuChoice> choices;
    EXPECT_EQ(TcpipTuning(4).IpmtuRead("NE2000 card", choices), 1500);
}

namespace {
// The TCP/IP keys of a view that refuses changes.
struct RefusingKeys : LiveKeys {
    Refusal refusal;
    Refusal changeRefusal() override { return refusal; }
};
} // namespace

// Without the right to change the values the page shows them, disables Apply and says why
// in place of its notice; nothing is written.
TEST_F(TcpipTuningTest, WithoutTheRightApplyIsDisabledAndSaysWhy)
{
    nt4();
    const struct {
        LiveKeys::Refusal refusal;
        QString reason;
    } cases[] = {
        {{LiveKeys::Refusal::NoRight, {}}, text(1320)},
        {{LiveKeys::Refusal::FolderNotWritable, "/etc/sysctl.d"},
         AppResources().sprintf(1321, {"/etc/sysctl.d"})},
        {{LiveKeys::Refusal::NoLauncher, "pkexec"}, text(1325)},
        {{LiveKeys::Refusal::NoHelper, "/usr/libexec/brontel/brontel-tcpip"},
         AppResources().sprintf(1326, {"/usr/libexec/brontel/brontel-tcpip"})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        auto keys = std::make_unique<RefusingKeys>();
        keys->refusal = c.refusal;
        ScopedInstance<LiveKeys> installed(std::move(keys));
        TcpipTuningPage page(4);
        page.AdapterListFill();
        EXPECT_EQ(page.comMTU->currentData().toInt(), 1500);
        EXPECT_FALSE(page.Bef_MTUSave->isEnabled());
        EXPECT_FALSE(page.LabelReason->isHidden());
        EXPECT_TRUE(page.Label2[5]->isHidden());
        EXPECT_EQ(page.LabelReason->text(), c.reason);
        page.comTTL->setCurrentIndex(63);
        page.TcpipSettingsSave();
        EXPECT_EQ(storedLocal(kParams, "DefaultTTL"), "4:300");
        EXPECT_EQ(storedLocal(kParams, "EnablePMTUDiscovery"), "missing");
    }
    TcpipTuningPage page(4);
    page.AdapterListFill();
    EXPECT_TRUE(page.Bef_MTUSave->isEnabled());
    EXPECT_TRUE(page.LabelReason->isHidden());
    EXPECT_FALSE(page.Label2[5]->isHidden());
}

// A save the system refuses in part is told, and none of it lands: the stored values of
// the group neither. The page shows what is in force.
TEST_F(TcpipTuningTest, ASaveThatCannotLandIsToldAndLeavesEverything)
{
    FakeNetworkStack net(m_env.path("net"));
    net.interface("eth0", 1, 0x1003, 2, 1500);
    // The interface's MTU cannot be set.
    QFile::remove(net.root() + "/sys/class/net/eth0/mtu");
    QDir().mkpath(net.root() + "/sys/class/net/eth0/mtu");
    ScopedInstance<LiveKeys> installed(std::make_unique<TcpipStackKeys>(net.options()));
    TcpipTuningPage page(1);
    page.AdapterListFill();
    ASSERT_EQ(page.comMain->itemText(0), "eth0");
    ASSERT_TRUE(page.Bef_MTUSave->isEnabled());
    EXPECT_EQ(page.comTTL->currentData().toInt(), 64);
    page.comTTL->setCurrentIndex(99);
    page.comMTU->setCurrentIndex(0);
    page.RwinListFill();
    page.OptionNDICache[1]->click();
    page.Bef_MTUSave->click();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].style, 16);
    EXPECT_TRUE(boxes.boxes[0].text.contains("if/eth0")) << boxes.boxes[0].text.toStdString();
    EXPECT_EQ(net.sysctlValue("ip_default_ttl"), "64");
    EXPECT_EQ(storedLocal(kNdi, "default"), "missing");
    EXPECT_TRUE(net.dropIn().isEmpty());
    EXPECT_EQ(page.comTTL->currentData().toInt(), 64);
}

// A right lost after the page was read: the save is refused, and the box says why in the
// program's language, as the page does.
TEST_F(TcpipTuningTest, ASaveRefusedForTheRightIsToldInTheProgramsLanguage)
{
    AppResources().Load(appDir() + "/BR_German.rcc");
    ASSERT_TRUE(AppResources().isLoaded());
    FakeNetworkStack net(m_env.path("net"));
    net.interface("eth0", 1, 0x1003, 2, 1500);
    bool mayChange = true;
    auto o = net.options();
    o.mayChange = [&mayChange] { return mayChange; };
    ScopedInstance<LiveKeys> installed(std::make_unique<TcpipStackKeys>(o));
    TcpipTuningPage page(5);
    page.AdapterListFill();
    ASSERT_TRUE(page.Bef_MTUSave->isEnabled());
    page.comTTL->setCurrentIndex(99);
    mayChange = false;
    page.Bef_MTUSave->click();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].style, 16);
    EXPECT_TRUE(boxes.boxes[0].text.contains(text(1320))) << boxes.boxes[0].text.toStdString();
    EXPECT_EQ(net.sysctlValue("ip_default_ttl"), "64");
    // Read again: Apply is disabled with the same reason.
    EXPECT_FALSE(page.Bef_MTUSave->isEnabled());
    EXPECT_EQ(page.LabelReason->text(), text(1320));
}

namespace {
// A user without the right on a made-up network stack: Apply asks through the stand-ins of
// pkexec and the helper.
class TcpipAskPageTest : public TcpipTuningTest {
protected:
    void SetUp() override
    {
        TcpipTuningTest::SetUp();
        net.interface("eth0", 1, 0x1003, 2, 1500);
        installAsking(standin::untilFile(gate));
    }
    void TearDown() override
    {
        ProcessInstance<LiveKeys>::reset();
        TcpipTuningTest::TearDown();
    }
    void installAsking(const QByteArray &asking, int limitMs = 60000,
                       const QString &notTakenBack = {})
    {
        // The request before is ended first.
        ProcessInstance<LiveKeys>::reset();
        QFile::remove(bin + "/pid");
        auto o = net.options();
        o.mayChange = [] { return false; };
        o.launcher = standin::pkexec(bin, asking);
        o.helper = standin::helper(bin + "/helper", net.root(), words, {}, notTakenBack);
        o.answerLimitMs = limitMs;
        ProcessInstance<LiveKeys>::set(std::make_unique<TcpipStackKeys>(o));
    }
    // A Windows 95 page whose save changes the TTL (a kernel value) and the NDI cache size (a
    // stored one).
    std::unique_ptr<TcpipTuningPage> changedPage()
    {
        auto page = std::make_unique<TcpipTuningPage>(1);
        page->AdapterListFill();
        EXPECT_TRUE(page->Bef_MTUSave->isEnabled()) << page->LabelReason->text().toStdString();
        page->comTTL->setCurrentIndex(99);
        page->OptionNDICache[1]->click();
        return page;
    }
    static bool waiting(const TcpipTuningPage &page)
    {
        return !page.LabelWait->isHidden() && page.LabelWait->text() == text(1331) &&
               page.Label2[5]->isHidden() && !page.comTTL->isEnabled() &&
               !page.Check_PMTU[0]->isEnabled() && !page.comMain->isEnabled() &&
               !page.Bef_MTUSave->isEnabled() && page.Bef_Help->isEnabled();
    }
    // Nothing of the save is there.
    void expectUnchanged()
    {
        EXPECT_EQ(net.sysctlValue("ip_default_ttl"), "64");
        EXPECT_EQ(storedLocal(kNdi, "default"), "missing");
    }
    void answerPassword() { QFile(gate).open(QIODevice::WriteOnly); }

    FakeNetworkStack net{m_env.path("net")};
    QString bin = m_env.path("bin");
    QString gate = m_env.path("password-given");
    QString words = m_env.path("words");
};
} // namespace

// Apply returns at once while the desktop asks for the password: the events run (the
// program's timers, its other windows), the page says that it waits with its fields and Apply
// disabled, as does a page opened meanwhile, and nothing of the save is there. Once the
// password is given the values land, the stored ones with them, and every open page shows
// them.
TEST_F(TcpipAskPageTest, ASaveThatAsksForTheRightLeavesTheProgramRunning)
{
    auto page = changedPage();
    QElapsedTimer t;
    t.start();
    page->Bef_MTUSave->click();
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(waiting(*page));
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(50);
    ASSERT_TRUE(standin::runUntil([&] { return ticks >= 10; }, 10000));
    TcpipTuningPage other(1);
    other.AdapterListFill();
    EXPECT_TRUE(waiting(other));
    EXPECT_TRUE(waiting(*page));
    EXPECT_TRUE(boxes.boxes.isEmpty());
    expectUnchanged();

    answerPassword();
    ASSERT_TRUE(standin::runUntil([&] { return !waiting(*page) && !waiting(other); }, 10000));
    EXPECT_TRUE(boxes.boxes.isEmpty());
    // The helper writes down the word it was given once it has read it, after the page.
    ASSERT_TRUE(standin::runUntil([&] { return !standin::fileText(words).isEmpty(); }, 10000));
    EXPECT_EQ(standin::fileText(words), "keep\n");
    EXPECT_EQ(net.sysctlValue("ip_default_ttl"), "100");
    EXPECT_EQ(storedLocal(kNdi, "default"), "1:16");
    for (TcpipTuningPage *p : {page.get(), &other}) {
        EXPECT_EQ(p->comTTL->currentData().toInt(), 100);
        EXPECT_TRUE(p->Bef_MTUSave->isEnabled());
        EXPECT_TRUE(p->comTTL->isEnabled());
        EXPECT_TRUE(p->LabelWait->isHidden());
        EXPECT_FALSE(p->Label2[5]->isHidden());
    }
}

// The page closed while the password is asked: its save is still made when it is given.
TEST_F(TcpipAskPageTest, ThePageClosedWhileTheRightIsAskedForStillSaves)
{
    auto page = changedPage();
    page->Bef_MTUSave->click();
    page.reset();
    answerPassword();
    ASSERT_TRUE(standin::runUntil([&] { return !standin::fileText(words).isEmpty(); }, 10000));
    EXPECT_EQ(standin::fileText(words), "keep\n");
    EXPECT_EQ(net.sysctlValue("ip_default_ttl"), "100");
    EXPECT_EQ(storedLocal(kNdi, "default"), "1:16");
    standin::runUntil([] { return false; }, 200);
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

// The answer that comes while another group of the store is open (across the event loop)
// cannot take the landed values with the save's stored ones: nothing of the save is written,
// the helper takes the values back, the error box says so, the open group stays its own, and
// the page shows the values in force once they are back. A helper that cannot take back all
// of them says why in a second error box.
TEST_F(TcpipAskPageTest, AnAnswerWhileAnotherGroupIsOpenSavesNothingAndSaysSo)
{
    RegistryStore &store = RegistryStore::instance();
    const QString test = "Software\\Brontel\\Test";
    const QString why = "/etc/ppp/peers/provider was changed meanwhile, not taken back";
    for (const QString &notTakenBack : {QString(), why}) {
        SCOPED_TRACE(notTakenBack.toStdString());
        boxes.boxes.clear();
        QFile::remove(gate);
        QFile::remove(words);
        installAsking(standin::untilFile(gate), 60000, notTakenBack);
        auto page = changedPage();
        page->Bef_MTUSave->click();
        ASSERT_TRUE(waiting(*page));
        {
            RegistryTransaction other;
            ASSERT_EQ(store.setValue(RegRoot::CurrentUser, test, "other",
                                     {RegType::Dword, QByteArray("\1\0\0\0", 4)}),
                      RegistryStore::Status::Ok);
            answerPassword();
            ASSERT_TRUE(standin::runUntil([&] { return !boxes.boxes.isEmpty(); }, 10000));
            EXPECT_TRUE(other.commit()) << store.lastError().toStdString();
        }
        // Once taken back, the page shows the values in force again.
        const qsizetype told = notTakenBack.isEmpty() ? 1 : 2;
        ASSERT_TRUE(standin::runUntil([&] { return standin::processGone(bin + "/pid"); }, 10000));
        ASSERT_TRUE(standin::runUntil(
            [&] { return page->comTTL->currentData().toInt() == 64 && boxes.boxes.size() >= told; },
            10000));
        standin::runUntil([&] { return boxes.boxes.size() > told; }, 300);
        ASSERT_EQ(boxes.boxes.size(), told);
        EXPECT_EQ(boxes.boxes[0].style, 16);
        EXPECT_TRUE(boxes.boxes[0].text.contains("another change of the settings was open"))
            << boxes.boxes[0].text.toStdString();
        if (told == 2) {
            EXPECT_EQ(boxes.boxes[1].style, 16);
            EXPECT_TRUE(boxes.boxes[1].text.contains(why)) << boxes.boxes[1].text.toStdString();
            EXPECT_TRUE(boxes.boxes[1].text.contains("FormPing - TcpipSettingsSave"));
        }
        EXPECT_EQ(standin::fileText(words), "undo\n");
        expectUnchanged();
        EXPECT_TRUE(store.value(RegRoot::CurrentUser, test, "other").has_value());
        EXPECT_FALSE(waiting(*page));
    }
}

// The user's own answer, and what the desktop lacks to ask, are told in an information box,
// in the program's language, without the error lines; a failure of the helper in the error
// box. Nothing changes; the page shows the values in force again.
TEST_F(TcpipAskPageTest, ASaveThatDidNotLandIsToldAsTheUserExpects)
{
    const struct {
        const char *name;
        QByteArray asking;   // what pkexec does while it asks
        int32_t text;        // the information box's, or 0: the error box
        QString said;        // in the error box
        int limitMs = 60000; // the program's time for an answer
        bool removeLauncher = false, removeHelper = false;
    } cases[] = {
        {"cancelled", "exit 126", 1327, {}},
        {"refused",
         "echo 'Error executing command as another user: Not authorized' >&2\n"
         "echo 'This incident has been reported.' >&2\nexit 127",
         1328,
         {}},
        {"no agent",
         "echo 'Error executing command as another user: No authentication agent found.' >&2\n"
         "exit 127",
         1329,
         {}},
        {"no pkexec", "", 1325, {}, 60000, true},
        {"no helper", "", 1326, {}, 60000, false, true},
        {"no answer", "exec sleep 600", 1332, {}, 300},
        {"helper failed", "echo 'failed net.ipv4.ip_default_ttl: the kernel refused'\nexit 3", 0,
         "net.ipv4.ip_default_ttl: the kernel refused"},
    };
    for (const char *language : {"English", "German"}) {
        AppResources().Load(appDir() + "/BR_" + language + ".rcc");
        ASSERT_TRUE(AppResources().isLoaded());
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.name);
            boxes.boxes.clear();
            installAsking(c.asking, c.limitMs);
            auto page = changedPage();
            const QString helperPath = bin + "/helper";
            if (c.removeLauncher)
                QFile::remove(bin + "/pkexec");
            if (c.removeHelper)
                QFile::remove(helperPath);
            page->Bef_MTUSave->click();
            ASSERT_TRUE(standin::runUntil([&] { return !boxes.boxes.isEmpty(); }, 10000));
            ASSERT_EQ(boxes.boxes.size(), 1);
            if (c.text != 0) {
                EXPECT_EQ(boxes.boxes[0].style, 64);
                EXPECT_EQ(boxes.boxes[0].text, c.text == 1326
                                                   ? AppResources().sprintf(1326, {helperPath})
                                                   : text(c.text));
            } else {
                EXPECT_EQ(boxes.boxes[0].style, 16);
                EXPECT_TRUE(boxes.boxes[0].text.contains(c.said))
                    << boxes.boxes[0].text.toStdString();
                EXPECT_TRUE(boxes.boxes[0].text.contains("FormPing - TcpipSettingsSave"));
            }
            expectUnchanged();
            EXPECT_TRUE(standin::fileText(words).isEmpty());
            EXPECT_FALSE(waiting(*page));
            EXPECT_EQ(page->comTTL->currentData().toInt(), 64);
            if (QFile::exists(bin + "/pid")) {
                EXPECT_TRUE(
                    standin::runUntil([&] { return standin::processGone(bin + "/pid"); }, 10000));
            }
        }
    }
}

// One page load, one change of adapter and one save each list the interfaces once at most
// (Windows 2000 reads no value of an adapter).
TEST_F(TcpipTuningTest, APageLoadOrSaveListsTheInterfacesOnce)
{
    FakeNetworkStack net(m_env.path("net"));
    net.interface("eth0", 1, 0x1003, 2, 1500);
    net.interface("ppp0", 512, 0x10d1, 7, 1492);
    auto keys = std::make_unique<TcpipStackKeys>(net.options());
    TcpipStackKeys &view = *keys;
    ScopedInstance<LiveKeys> installed(std::move(keys));
    for (int32_t family : {1, 3, 4, 5}) {
        SCOPED_TRACE(family);
        TcpipTuningPage page(family);
        const int before = view.listings();
        page.AdapterListFill();
        EXPECT_EQ(view.listings(), before + 1);
        page.comMain->setCurrentIndex(1);
        int now = view.listings();
        page.TcpipSettingsRead();
        EXPECT_LE(view.listings(), now + 1);
        now = view.listings();
        page.Bef_MTUSave->click();
        EXPECT_TRUE(boxes.boxes.isEmpty());
        EXPECT_LE(view.listings(), now + 1);
    }
}

TEST_F(TcpipTuningTest, NoAdapterNoReadNoSave)
{
    TcpipTuningPage page(4);
    page.AdapterListFill();
    EXPECT_EQ(page.comMain->count(), 1);
    EXPECT_EQ(page.comMain->itemText(0), text(725));
    EXPECT_FALSE(page.comMain->isEnabled());
    EXPECT_EQ(page.comMTU->count(), 0);
    page.TcpipSettingsSave();
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(storedLocal(kParams, "DefaultTTL"), "missing");
    TcpipTuningPage none(0);
    none.AdapterListFill();
    EXPECT_FALSE(none.comMain->isEnabled());
}

TEST(TcpipTuningValues, StoredValuesRead)
{
    TestEnv env;
    struct Case {
        QVariant stored;
        bool number;
        int64_t value;
    } cases[] = {
        {1500, true, 1500},
        {QString("1500"), true, 1500},
        {QString(" 64 "), true, 64},
        {QString("abc"), false, 0},
        {QString(""), false, 0},
        {QString("1.5"), false, 0},
        {QString("99999999999"), false, 0},
        {QString("1e300"), false, 0},
        {QString("-1e300"), false, 0},
        {QString("2147483648"), false, 0},
        {QString("-2147483648"), true, INT32_MIN},
        {QVariant(), false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        int64_t n = 0;
        EXPECT_EQ(registryNumber(c.stored, n), c.number);
        if (c.number) {
            EXPECT_EQ(n, c.value);
        }
    }
    // SLOWNET and path-MTU values.
    putLocal("Enum\\Root\\Net\\0000", "DeviceDesc", T, "A");
    putLocal("Enum\\Root\\Net\\0000", "Driver", T, "Net\\0000");
    for (const auto &[bytes, expected] :
         std::map<QByteArray, int32_t>{{QByteArray("\x01\x00\x00", 3), 1},
                                       {QByteArray("\x00\x00\x00", 3), 0},
                                       {QByteArray("\x02\x00\x00", 3), 2}}) {
        putLocal(kClass + "Net\\0000", "SLOWNET", B, bytes);
        TcpipTuning t(3);
        QList<TcpipTuning::IpmtuChoice> choices;
        EXPECT_EQ(t.IpmtuRead("A", choices), -1);
        EXPECT_EQ(t.readSlowNet(), expected);
    }
    putLocal(kParams, "EnablePMTUDiscovery", D, -1);
    EXPECT_EQ(TcpipTuning(5).readPmtuDiscovery(), 1);
    EXPECT_EQ(TcpipTuning(5).readTtl(), 128);
    putLocal(kParams, "DefaultTTL", T, "x");
    EXPECT_EQ(TcpipTuning(4).readTtl(), 32);
    EXPECT_EQ(TcpipTuning(1).readRcvWindow(), 8192);
    EXPECT_EQ(TcpipTuning(4).readRcvWindow(), -1);
}
