// Screenshots of the address tools window, the whois page and the TCP/IP tuning page on a
// real display: run by scripts/screenshots. Skipped without BRONTEL_SCREENSHOT_DIR.
#include "nettools/FormIPtool.h"
#include "nettools/FormPing.h"
#include "nettools/TcpipTuningPage.h"
#include "nettools/WhoisPage.h"
#include "platform/net/InetAddress.h"
#include "platform/net/NameResolver.h"
#include "platform/store/LiveKeys.h"
#include "services/AppState.h"

#include "FakeNetworkStack.h"
#include "NetToolsTestSupport.h"

#include "ui/TabStrip.h"

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// Runs once per language. Texts and locale are set for the language in SetUp and taken back in
// TearDown, since both are process-wide.
class ScreenshotsAddressTools : public ::testing::TestWithParam<ShotLanguage> {
protected:
    void SetUp() override
    {
        m_dir = qEnvironmentVariable("BRONTEL_SCREENSHOT_DIR");
        // The skip leaves SetUp here, but TearDown still runs, so its steps must also work when
        // nothing below was installed.
        if (m_dir.isEmpty() || QGuiApplication::platformName() == "offscreen")
            GTEST_SKIP() << "only under scripts/screenshots";
        AppResources().Load(appDir() + "/" + GetParam().library);
        QLocale::setDefault(GetParam().locale());
        ProcessInstance<SoundOutput>::set(std::make_unique<RecordingSoundOutput>());
        setMsgBoxSink(&m_boxes);
        ProcessInstance<ToolDialLine>::set(std::make_unique<OnlineLine>());
    }
    void TearDown() override
    {
        // The windows closed go before the next language opens them again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Runs what the deletions posted while the sink and the replaced instances are still
        // there; they are taken away only afterwards.
        QCoreApplication::processEvents();
        setMsgBoxSink(nullptr);
        ProcessInstance<NameResolver>::reset();
        ProcessInstance<ToolDialLine>::reset();
        ProcessInstance<SoundOutput>::reset();
        AppResources().Unload();
        QLocale::setDefault(QLocale::c());
    }
    // A failed ASSERT leaves only this helper, so the calling test goes on to its next picture and
    // to its own clean-up.
    void shoot(QWidget *w, const QString &file)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // Keeps the event loop running for 600 ms, so pending layout and painting are done before
        // the window is saved.
        QTest::qWait(600);
        ASSERT_TRUE(saveWindowShot(w, QDir(m_dir).filePath(GetParam().file(file))));
    }

    TestEnv m_env;
    QString m_dir;
    // Answers 6 when no answer is queued, so a message box cannot stop the run waiting for a
    // click.
    ScriptedBoxes m_boxes;
};

} // namespace

TEST_P(ScreenshotsAddressTools, AddressToolsWindow)
{
    // Answers for the made-up name host1, so the picture does not depend on the machine's name
    // service.
    auto resolver = std::make_unique<FakeNameResolver>();
    resolver->addHost("host1", {Sockets::addressFromBytes(10, 0, 0, 1)});
    ProcessInstance<NameResolver>::set(std::move(resolver));
    // Must be set before Show. It is process-wide state, so the test puts it back to "0" at the
    // end.
    appState().MarkerOption = "1";
    FormIPtool *w = FormIPtool::Show(nullptr);
    w->TextDNS->setText("host1");
    w->Bef_TXT2IP->click();
    shoot(w, "address-tools-lookup.png");
    w->Bef_uebernahme[1]->click();
    FormIPtool::DottedToBoxes("10.0.0.2", w->TextIP2);
    w->TextHost->setText("printer");
    w->Bef_OK->click();
    shoot(w, "address-tools-hosts.png");
    w->close();
    appState().MarkerOption = "0";
}

TEST_P(ScreenshotsAddressTools, WhoisAndTuningPages)
{
    // The tuning page on a made-up machine: a ppp link and an Ethernet card.
    FakeNetworkStack net(m_env.path("net"));
    net.interface("eth0", 1, 0x1003, 2, 1500);
    net.interface("ppp0", 512, 0x10d1, 5, 1492);
    // The lambda below holds this variable by reference, so a later change reaches the keys
    // already installed. For the same reason the keys are reset before the test returns.
    bool mayChange = true;
    TcpipStackKeys::Options o = net.options();
    o.mayChange = [&mayChange] { return mayChange; };
    ProcessInstance<LiveKeys>::set(std::make_unique<TcpipStackKeys>(o));
    // Registers the builders of pages 2 and 3. They must be in place before Show, and they outlast
    // the window, so they are emptied at the end.
    setFormPingPage(
        2, [](FormPing &w, RegisterPage &page) { return std::make_unique<WhoisPage>(w, page); });
    setFormPingPage(3, [](FormPing &w, RegisterPage &page) {
        return std::make_unique<TcpipTuningPage>(5, &page);
    });
    // Chooses the page the window opens on: "2" gives the whois page here, and "3" further down
    // opens the tuning page directly.
    appState().MarkerOption = "2";
    FormPing::Show(nullptr);
    FormPing *w = FormPing::current();
    ASSERT_TRUE(w);
    w->BoxDomain->setEditText("example");
    shoot(w, "whois-page.png");
    RegisterSelect(w, 3);
    shoot(w, "tuning-page.png");
    w->close();
    // Waits at most 100 * 20 ms, about 2 seconds, for the closed window to be deleted. The next
    // Show has to build a new window, whose tuning page then finds the right to change values
    // gone.
    for (int i = 0; i < 100 && FormPing::current(); ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(20);
    }
    // Without the right to change them.
    mayChange = false;
    appState().MarkerOption = "3";
    FormPing::Show(nullptr);
    shoot(FormPing::current(), "tuning-page-read-only.png");
    FormPing::current()->close();
    // Before net and mayChange leave scope, because the keys were made from options that refer to
    // the test's local state.
    ProcessInstance<LiveKeys>::reset();
    setFormPingPage(2, {});
    setFormPingPage(3, {});
    appState().MarkerOption = "0";
}

// The empty prefix leaves the suite name as it is; shotLanguageName gives each language its own
// suffix.
INSTANTIATE_TEST_SUITE_P(, ScreenshotsAddressTools, ::testing::ValuesIn(kShotLanguages),
                         shotLanguageName);
