// Pictures of the status displays on a real display: the status window on its three pages
// while a simulated connection runs, the idle alert and the details window. Runs only when
// BRONTEL_SCREENSHOT_DIR names the folder for the pictures (scripts/screenshots).
#include "MonitorFixture.h"

#include "dialup/MonthLog.h"
#include "dialup/MonthLogEntry.h"
#include "dialup/RASEngine.h"
#include "dialup/cRAS_Data.h"
#include "platform/dialup/DialupService.h"
#include "platform/dialup/SimDialup.h"
#include "platform/dialup/SimScenario.h"
#include "platform/media/SoundOutput.h"
#include "platform/system/Clock.h"
#include "platform/system/TimerObject.h"
#include "platform/tray/NotificationArea.h"
#include "services/DateValue.h"
#include "services/SettingsStore.h"
#include "shell/Main.h"
#include "shell/MonthTotals.h"
#include "status/FormAlert.h"
#include "status/FormAnzeige1.h"
#include "status/FormDetails1.h"
#include "status/RateLeds.h"
#include "status/StatusDisplays.h"
#include "ui/RecordingZoomAnimator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThread>

namespace {

class NoWaitRateLeds : public RateLedsHost {
public:
    void pause(int) override {}
};

class Screenshots : public MonitorTest, public ::testing::WithParamInterface<ShotLanguage> {
protected:
    void SetUp() override
    {
        m_dir = qEnvironmentVariable("BRONTEL_SCREENSHOT_DIR");
        if (m_dir.isEmpty())
            GTEST_SKIP() << "BRONTEL_SCREENSHOT_DIR is not set";
        MonitorTest::SetUp();
        ProcessInstance<EventWait>::reset(); // the real main window's waits
        QLocale::setDefault(GetParam().locale());
        AppResources().Unload();
        WriteSetting(QString(), "LanguageDLL", appDir() + "/" + GetParam().library);
        WriteSetting("Optionen", "Tipps", "0");
        WriteSetting("Global", "StatusANIM", "False");
        WriteSetting("Global", "StatusCOLOR", "1");
        WriteSetting("Global", "LEDColor", "0");
        const QString limit = QStringLiteral("AlarmLimit\\T-Online");
        WriteSetting(limit, "AlarmActiv", "True");
        WriteSetting(limit, "VolActiv", "True");
        WriteSetting(limit, "vol", "50000000");
        WriteSetting(limit, "ZeitActiv", "True");
        WriteSetting(limit, "Zeit", "36000");
        NotificationArea::set(std::make_unique<RecordingNotificationArea>());
        ProcessInstance<ZoomAnimator>::set(std::make_unique<RecordingZoomAnimator>());
        // The pictures need no sound; Qt's sound effects outlive their cache at exit.
        ProcessInstance<SoundOutput>::set(std::make_unique<RecordingSoundOutput>());
        ProcessInstance<RateLedsHost>::set(std::make_unique<NoWaitRateLeds>());

        QString error;
        auto s = SimScenario::parse(
            "entry \"T-Online\" number 0191011 user \"anonymous\"\n"
            "line \"T-Online\" device modem \"Simulated 56k modem\" speed 53333 ip 192.0.2.10 "
            "server 192.0.2.1 compression 12 8\n"
            "traffic \"T-Online\" rx 5200 tx 640 jitter 60\n"
            "traffic \"T-Online\" from 40s rx 1200 tx 900 jitter 80\n"
            "traffic \"T-Online\" from 70s rx 6500 tx 300 jitter 40\n"
            "traffic \"T-Online\" from 100s rx 0 tx 0\n"
            "external \"T-Online\" at 1s connect 1s for 3600s\n",
            &error);
        ASSERT_TRUE(s.has_value()) << error.toStdString();
        m_clock = std::make_shared<ManualClock>();
        ProcessInstance<DialupService>::set(
            std::make_unique<DialupService>(std::make_unique<SimDialup>(*s, m_clock)));
        m_main = std::make_unique<Main>();
        m_displays = std::make_unique<StatusDisplays>(ConnectionEvents::instance(), m_main.get());
    }
    void TearDown() override
    {
        if (m_dir.isEmpty())
            return;
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != m_main.get())
                windows << w;
        for (const QPointer<QWidget> &w : windows)
            delete w.data(); // an owned window may have gone with its owner
        m_displays.reset();
        m_main.reset();
        ProcessInstance<cRAS_Data>::reset();
        ProcessInstance<RASEngine>::reset();
        ProcessInstance<DialupService>::reset();
        ProcessInstance<RateLedsHost>::reset();
        ProcessInstance<SoundOutput>::reset();
        ProcessInstance<ZoomAnimator>::reset();
        NotificationArea::reset();
        MonitorTest::TearDown();
    }
    // An earlier connection of this month, so that the month pages differ from the session.
    static void earlierConnection()
    {
        MonthLogEntry e;
        const QDateTime end = QDateTime::currentDateTime().addSecs(-3600);
        e.Start = DateValue::fromDateTime(end.addSecs(-2 * 3600 - 17 * 60));
        e.End = DateValue::fromDateTime(end);
        e.ConnectionName = QStringLiteral("T-Online");
        e.BytesReceived = 48000000;
        e.BytesTransmitted = 3500000;
        QDir().mkpath(appState().LogDirectory);
        const QDate today = QDate::currentDate();
        QFile f(MonthLog::standardPath(appState().LogDirectory, today.year(), today.month()));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(e.line());
    }
    // Lets the display show what the code has drawn.
    static void settle(int ms = 150)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
    }
    // One measurement tick, half a second after the one before.
    void tick()
    {
        m_clock->advance(500);
        m_main->tick().xTimerRate_ThatTime();
        QCoreApplication::processEvents();
    }
    void shoot(QWidget *w, const QString &name, int margin = 12)
    {
        ASSERT_TRUE(w);
        if (m_desktop)
            m_desktop->lower();
        w->raise();
        settle();
        ASSERT_TRUE(saveWindowShot(w, m_dir + "/" + GetParam().file(name), margin))
            << name.toStdString();
    }

    QString m_dir;
    QWidget *m_desktop = nullptr;
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<Main> m_main;
    std::unique_ptr<StatusDisplays> m_displays;
};

TEST_P(Screenshots, StatusWindowAlertAndDetails)
{
    // A desktop colour behind the windows, so that their shapes show.
    auto *desktop = new QWidget(nullptr, Qt::FramelessWindowHint); // TearDown deletes it
    // One pixel short of the screen: a window manager keeps a screen-sized frameless
    // window above all others.
    desktop->setGeometry(QGuiApplication::primaryScreen()->geometry().adjusted(0, 0, -1, -1));
    desktop->setStyleSheet(QStringLiteral("background: #3a6e8f"));
    desktop->show();
    m_desktop = desktop;

    ASSERT_TRUE(m_main->load());
    earlierConnection();
    m_clock->advance(2500);
    m_main->monitor().xTimerData_ThatTime();
    ASSERT_TRUE(appState().OnlineFlag);
    // The line's clock moves only with the ticks below.
    m_main->xTimerData()->setInterval(0);
    m_main->xTimerRate()->setInterval(0);
    FormAnzeige1 *status = FormAnzeige1::current();
    ASSERT_TRUE(status);
    status->move(700, 300);
    // Ninety seconds of traffic, then the pages.
    for (int i = 0; i < 180; ++i)
        tick();
    for (int page = 0; page < 3; ++page) {
        status->selectPage(page);
        shoot(status, QStringLiteral("status-page-%1.png").arg(page + 1));
    }

    // The line goes quiet; five idle minutes later the alert opens.
    for (int i = 0; i < 30; ++i)
        tick();
    appState().IdleSeconds = 5 * 60 - 0.5;
    tick();
    FormAlert *alert = FormAlert::current();
    ASSERT_TRUE(alert);
    alert->Timer1_ThatTime();
    shoot(alert, QStringLiteral("idle-alert.png"), 0);

    alert->close();
    appState().IdleSeconds = 0; // as the extend button would
    // The record is saved every 3 seconds of the computer's clock.
    settle(3100);
    tick();
    Details_Aktualisieren(true);
    FormDetails1 *details = FormDetails1::current();
    ASSERT_TRUE(details);
    details->move(60, 120);
    shoot(details, QStringLiteral("details.png"));
}
INSTANTIATE_TEST_SUITE_P(, Screenshots, ::testing::ValuesIn(kShotLanguages), shotLanguageName);
} // namespace
