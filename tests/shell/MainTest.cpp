/*
 * Tests the main window's start-up, exit question and shut-down on a dial-up line that plays a
 * scripted scenario. The fixture swaps the process-wide clock, waits, tray, sound and dial-up
 * service, then a test calls load(), which does the real start-up. Going online is driven by hand:
 * the test advances the line's manual clock and calls the poll and the tick itself. A close that
 * is put off runs from the event loop, so those tests spin it for at most five seconds of real
 * time. Message boxes are recorded and answered from a queue.
 */
#include "MonitorFixture.h"

#include "dialup/Connections.h"
#include "dialup/MonthLog.h"
#include "dialup/RASEngine.h"
#include "dialup/cRAS_Data.h"
#include "platform/dialup/DialupService.h"
#include "platform/dialup/SimDialup.h"
#include "platform/media/SoundOutput.h"
#include "platform/store/LiveKeys.h"
#include "platform/system/EventWait.h"
#include "platform/system/TimerObject.h"
#include "platform/tray/NotificationArea.h"
#include "services/MsgBoxCodes.h"
#include "services/ProgramVersion.h"
#include "services/SettingsStore.h"
#include "services/frmSprachen.h"
#include "shell/Main.h"
#include "shell/MonthTotals.h"
#include "status/LedImageLists.h"
#include "ui/FormList.h"
#include "ui/frmTip.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {

// The main window on a simulated line with a manual clock.
class MainTest : public MonitorTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: it installs the fake host's clock, waits and sounds,
        // which the lines below replace. In the reverse order the fakes would win, and a pause
        // would only move the fake host's time without running Qt events.
        MonitorTest::SetUp();
        // The real main window runs on the computer's clock and waits, not the fake host's.
        ProcessInstance<Clock>::set(std::make_unique<Clock>());
        ProcessInstance<EventWait>::reset();
        AppResources().Unload(); // the start-up loads its own
        QFile::setPermissions(env.path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner);
        WriteSetting(QString(), "LanguageDLL", appDir() + "/BR_English.rcc");
        // At 1 load() opens the tip window, so the other tests start with it off.
        WriteSetting("Optionen", "Tipps", "0");
        NotificationArea::set(std::make_unique<RecordingNotificationArea>());
        ProcessInstance<SoundOutput>::set(std::make_unique<RecordingSoundOutput>());
        installLine();
    }
    void TearDown() override
    {
        // The window goes first, while the shell windows, the settings and the recording tray
        // still exist, because destroying it can still call the hooks in ShellWindows.
        drop();
        NotificationArea::reset();
        ProcessInstance<SoundOutput>::reset();
        MonitorTest::TearDown();
    }
    // Releases from the user down to the used: the window, then the data object and the engine,
    // and the service with its line last. Afterwards sim points to a destroyed line until
    // installLine() sets it again.
    void drop()
    {
        main.reset();
        ProcessInstance<cRAS_Data>::reset();
        ProcessInstance<RASEngine>::reset();
        ProcessInstance<DialupService>::reset();
    }
    // A fresh program on a fresh line; the store and the files stay.
    void restart()
    {
        drop();
        ProcessInstance<AppState>::reset();
        ShellWindows::reset();
        // The log folder lies below Documents by default. Without this a month log written by one
        // case would still be there in the next, and the checks that no log exists would fail.
        QDir(env.path("home/Documents")).removeRecursively();
        installLine();
        main = std::make_unique<Main>();
    }
    // The standard line: the connection is dialled from outside at 1 s, is up at 2 s and carries
    // traffic in both directions, so it does not count as idle.
    void installLine()
    {
        installLine("entry \"T-Online\" number 0191011\n"
                    "traffic \"T-Online\" rx 4000 tx 400\n"
                    "external \"T-Online\" at 1s connect 1s for 600s\n");
    }
    void installLine(const QString &scenario)
    {
        QString error;
        auto s = SimScenario::parse(scenario, &error);
        // A fatal assertion leaves only this helper, not the calling test. After a scenario that
        // does not parse the caller runs on, with sim and the service as they were before.
        ASSERT_TRUE(s.has_value()) << error.toStdString();
        clock = std::make_shared<ManualClock>();
        auto line = std::make_unique<SimDialup>(*s, clock);
        // The service takes ownership of the line below, so this is a borrowed pointer for looking
        // at hang-ups. The clock is shared, so the test can move the time of a line it no longer
        // owns.
        sim = line.get();
        ProcessInstance<DialupService>::set(std::make_unique<DialupService>(std::move(line)));
    }
    // Online: the line is up and the poll has seen it.
    void goOnline()
    {
        // Dialling at 1 s plus 1 s to connect puts the line up at 2 s, so 2.5 s is past it. The
        // poll must run before the tick because it is what sets OnlineFlag, and a tick without
        // that flag does nothing.
        clock->advance(2500);
        main->monitor().xTimerData_ThatTime();
        ASSERT_TRUE(appState().OnlineFlag);
        clock->advance(5000);
        main->tick().xTimerRate_ThatTime();
    }
    QString monthLog() const
    {
        // The computer's date is right here because SetUp gave the program the computer's clock;
        // the manual clock drives the line alone.
        const QDate today = QDate::currentDate();
        return MonthLog::standardPath(appState().LogDirectory, today.year(), today.month());
    }

    // Built together with the fixture, so before SetUp has installed a line or any setting. Tests
    // therefore write their settings first and then call load(), which is the step that reads
    // them.
    std::unique_ptr<Main> main = std::make_unique<Main>();
    std::shared_ptr<ManualClock> clock;
    SimDialup *sim = nullptr;
};

TEST_F(MainTest, StartUpReadsEverythingAndStartsThePoll)
{
    WriteSetting("Global", "LEDColor", 2);
    WriteSetting("eMail Check\\Work", "USER", "anna");
    ASSERT_TRUE(main->load());
    const AppState &app = appState();
    EXPECT_EQ(app.AppFolder, QCoreApplication::applicationDirPath() + "/");
    EXPECT_EQ(app.LogDirectory,
              env.path("home/Documents/" + QCoreApplication::applicationName() + "/"));
    EXPECT_TRUE(QFileInfo(app.LogDirectory).isDir());
    EXPECT_EQ(ReadSetting(QString(), "DataPath"), app.LogDirectory);
    EXPECT_EQ(LanguageIndex(), 1);
    EXPECT_TRUE(AppResources().isLoaded());
    EXPECT_EQ(main->xTimerData()->Interval(), 155);
    // Only the poll runs from the start. The measuring and the synchronisation timers stay at 0,
    // which is off, while there is no connection.
    EXPECT_EQ(main->xTimerRate()->Interval(), 0);
    EXPECT_EQ(main->TimerStartSync()->Interval(), 0);
    EXPECT_TRUE(main->trayIcon().added());
    EXPECT_EQ(app.RunningSettings.LEDColor, 2);
    EXPECT_EQ(app.MailAccounts.Count(), 1);
    // The two ends fit points that run from right to left in steps of 2: 123 - 61 * 2 = 1.
    EXPECT_EQ(app.GraphHistory.x[1], 123);
    EXPECT_EQ(app.GraphHistory.x[62], 1);
    EXPECT_GT(LedImageLists::instance().IL_Ziffer.ImageCount(), 0);
    EXPECT_GT(LedImageLists::instance().IL_LED.ImageCount(), 0);
    // The font is chosen when the status window first wants it.
    EXPECT_TRUE(app.UiFontName.isEmpty());
    EXPECT_TRUE(QStringList({"Verdana", "Tahoma", "Arial"}).contains(appState().uiFontName()));
    EXPECT_EQ(RASData().RegSaveIntervall(), 3);
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_FALSE(app.OnlineFlag);
}

TEST_F(MainTest, TheStartUpTipOpensWithItsTextsAndTheBoxTicked)
{
    WriteSetting("Optionen", "Tipps", "1");
    ASSERT_TRUE(main->load());
    frmTip *tip = nullptr;
    // The tip window is not reachable through the main window here, so it is looked up among the
    // top-level widgets; the visibility check passes over one that was created but not shown.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<frmTip *>(w); t && t->isVisible())
            tip = t;
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->windowTitle(), AppResources().LoadResString(65403));
    EXPECT_EQ(tip->Label1->text(), AppResources().LoadResString(65400));
    EXPECT_EQ(tip->chkLoadTipsAtStartup->text(), AppResources().LoadResString(65401));
    EXPECT_TRUE(tip->chkLoadTipsAtStartup->isChecked());
    EXPECT_FALSE(tip->lblTipText->text().isEmpty());
    tip->close();
}

TEST_F(MainTest, ADamagedStoredLanguageLibraryLeadsToTheLanguageChoice)
{
    QFile shipped(appDir() + "/BR_English.rcc");
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray good = shipped.readAll();
    QByteArray inserted = good;
    inserted.insert(good.size() / 2, 'Z');
    QByteArray random = good.left(24);
    // Keeps the first 24 bytes and replaces the rest with a fixed pattern, so each run damages the
    // file alike. At i = 24 the product is 190056, shifted 23757, and its low byte 205 is written.
    for (qsizetype i = 24; i < good.size(); ++i)
        random.append(char((i * 7919) >> 3));
    // Three kinds of damage: a file cut in half, one with a surplus byte that shifts its second
    // half, and one with an intact beginning but a meaningless rest. Each has to lead to the
    // choice and not to a failed start.
    for (const QByteArray &damaged : {good.left(good.size() / 2), inserted, random}) {
        restart();
        QFile f(env.path("BR_Damaged.rcc"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
        f.close();
        WriteSetting(QString(), "LanguageDLL", f.fileName());
        // The choice among the shipped libraries is answered with the first one.
        bool asked = false;
        // load() does not return until the choice is answered, so the answer has to come from
        // inside its event loop. The timer looks every 20 ms because it is not known when the
        // window appears.
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *choice = qobject_cast<frmSprachen *>(w); choice && choice->isVisible()) {
                    asked = true;
                    choice->List1()->setCurrentRow(0);
                    choice->Command1(0)->click();
                }
        });
        answer.start();
        ASSERT_TRUE(main->load());
        EXPECT_TRUE(asked);
        EXPECT_TRUE(AppResources().isLoaded());
        // The choice must also replace the stored path, otherwise the next start would run into
        // the damaged file again.
        EXPECT_NE(ReadSetting(QString(), "LanguageDLL"), f.fileName());
    }
}

TEST_F(MainTest, ASecondInstanceEndsAtOnceWithoutAMessage)
{
    ASSERT_TRUE(main->load());
    // The first window stays loaded meanwhile; that is what makes this one the second instance.
    Main second;
    EXPECT_FALSE(second.load());
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(MainTest, ALogFolderThatCannotBeMadeIsToldOnceAndStoredUnchanged)
{
    // A plain file stands where a parent folder would be needed, so creating the folder fails
    // whatever rights the user has.
    QFile blocker(env.path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    WriteSetting(QString(), "DataPath", env.path("blocker/logs"));
    ASSERT_TRUE(main->load());
    ASSERT_EQ(boxes.boxes.size(), 1);
    // The box names the folder.
    EXPECT_EQ(boxes.boxes[0].text,
              "Verzeichnis konnte nicht erstellt werden.\r\n" + env.path("blocker/logs/"));
    EXPECT_EQ(boxes.boxes[0].style, 16);
    // Stored although the folder is missing; the path gains only its closing slash.
    EXPECT_EQ(ReadSetting(QString(), "DataPath"), env.path("blocker/logs/"));
}

// A log folder whose name holds "%" signs is stored as named, not as a reference to expand.
TEST_F(MainTest, ALogFolderNamedWithPercentSignsStaysAsNamed)
{
    const QString folder = env.path("%HOME%/logs/");
    WriteText(QString(), "DataPath", folder);
    ASSERT_TRUE(main->load());
    EXPECT_EQ(appState().LogDirectory, folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(ReadSetting(QString(), "DataPath"), folder);
}

// queryUnload() returns true when the program keeps running. Online, answer 7 keeps it and 6 ends
// it; offline 2 keeps it and 1 ends it. When Windows closes the program no question is asked, so
// the keeping answers queued in those cases must have no effect.
TEST_F(MainTest, ExitQuestion)
{
    struct Case {
        bool online;
        Main::CloseMode mode;
        int16_t answer;
        bool keepsRunning;
        int asked; // text number, 0 for none
    } cases[] = {
        {true, Main::vbFormCode, 7, true, 101},        {true, Main::vbFormCode, 6, false, 101},
        {true, Main::vbAppTaskManager, 6, false, 101}, {true, Main::vbAppWindows, 7, false, 0},
        {false, Main::vbFormCode, 2, true, 100},       {false, Main::vbFormCode, 1, false, 100},
        {false, Main::vbAppWindows, 2, false, 0},
    };
    // Outlives each case: the next restart still calls the hook; it goes before the end.
    int unloads = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3").arg(c.online).arg(c.mode).arg(c.answer).toStdString());
        restart();
        ASSERT_TRUE(main->load());
        unloads = 0;
        shellWindows().unloadOtherWindows = [&] { ++unloads; };
        if (c.online)
            goOnline();
        boxes.boxes.clear();
        // Assigned, not appended: a case that asks nothing leaves its answer in the queue, and the
        // next case would otherwise receive it.
        boxes.answers = {c.answer};
        EXPECT_EQ(main->queryUnload(c.mode), c.keepsRunning);
        // The other windows are closed once in each case, even when the user then decides to stay.
        EXPECT_EQ(unloads, 1);
        ASSERT_EQ(boxes.boxes.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(boxes.boxes[0].text, AppResources().LoadResString(c.asked));
            EXPECT_EQ(boxes.boxes[0].style, c.online ? 36 : 70);
            EXPECT_EQ(boxes.boxes[0].timeout, c.online ? 10 : 1);
        }
        QFile log(monthLog());
        // The connection is logged only when there is one and the program really ends. A log
        // written on a refused exit would record a connection that is still running.
        const bool logs = c.online && !c.keepsRunning;
        EXPECT_EQ(log.exists(), logs);
        if (logs) {
            EXPECT_EQ(ReadSetting("RegSave", "SaveFlag"), "-1");
            // The shut-down then hangs the connection up.
            main->unload();
            EXPECT_FALSE(sim->hungUp().isEmpty());
        }
    }
    shellWindows().unloadOtherWindows = nullptr;
}

TEST_F(MainTest, ShutDownStopsEverything)
{
    // A change that waits for the administrator's password is given up.
    struct AskingKeys : LiveKeys {
        int abandoned = 0;
        void abandonRequest() override { ++abandoned; }
    };
    auto keys = std::make_unique<AskingKeys>();
    // The instance holder takes ownership on the next line, so the counter is read through this
    // reference, which stays valid as long as installed does.
    AskingKeys &asking = *keys;
    ScopedInstance<LiveKeys> installed(std::move(keys));
    ASSERT_TRUE(main->load());
    goOnline();
    // Shows that start-up and going online give up no request, so the one counted below comes from
    // unload().
    EXPECT_EQ(asking.abandoned, 0);
    main->unload();
    EXPECT_EQ(asking.abandoned, 1);
    EXPECT_FALSE(main->trayIcon().added());
    EXPECT_EQ(main->xTimerData(), nullptr);
    EXPECT_EQ(main->xTimerRate(), nullptr);
    EXPECT_FALSE(AppResources().isLoaded());
    EXPECT_EQ(LedImageLists::instance().IL_Ziffer.ImageCount(), 0);
    EXPECT_FALSE(sim->hungUp().isEmpty());
    EXPECT_FALSE(CheckVersion(false)); // the running version is stored
}

} // namespace

namespace {

TEST_F(MainTest, ACloseThatComesWhileThePollRunsWaitsForIt)
{
    int quits = 0;
    // Replaces the real end of the program, which would take the test run with it, and counts the
    // calls to show that it ends exactly once.
    main->quitProgram = [&] { ++quits; };
    ASSERT_TRUE(main->load());
    // The session ends while the connect handling is under way.
    QObject::connect(&ConnectionEvents::instance(), &ConnectionEvents::connected, main.get(),
                     [&] { main->sessionEnding(); });
    clock->advance(2500);
    // The poll emits connected from within itself, so sessionEnding() is called while the poll is
    // still on the stack. Shutting down there would release objects the poll goes on using after
    // the signal returns.
    main->monitor().xTimerData_ThatTime();
    EXPECT_TRUE(main->trayIcon().added()); // not yet shut down
    QElapsedTimer t;
    t.start();
    // The put-off close needs the event loop to run. The time limit turns a close that never comes
    // into a failed check instead of a hang.
    while (main->trayIcon().added() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(main->trayIcon().added());
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(boxes.boxes.isEmpty()); // the end of the session asks nothing
    EXPECT_EQ(ReadSetting("RegSave", "SaveFlag"), "-1");
}

} // namespace

namespace {

TEST_F(MainTest, TheEndOfTheSessionWhileTheExitQuestionWaitsEndsTheProgram)
{
    // Each answer would keep the program running if the question stood alone, so a program that
    // ends can only have been ended by the session.
    struct Case {
        bool online;
        int16_t answer; // keeps the program running
    } cases[] = {{true, 7}, {false, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.online);
        restart();
        int quits = 0;
        main->quitProgram = [&] { ++quits; };
        ASSERT_TRUE(main->load());
        if (c.online)
            goOnline();
        boxes.boxes.clear();
        boxes.answers = {c.answer};
        // The hook runs inside the box's answer call, so the end of the session arrives nested in
        // closeMain(), before the user's answer is returned.
        boxes.whileOpen = [&](const RecordingBoxes::Box &) { main->sessionEnding(); };
        main->closeMain(Main::vbFormCode);
        boxes.whileOpen = nullptr;
        QElapsedTimer t;
        t.start();
        while (quits == 0 && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(quits, 1);
        EXPECT_FALSE(main->trayIcon().added());
        // The end of the session asks nothing more.
        EXPECT_EQ(boxes.boxes.size(), 1);
        // The connection is still logged on this way out; offline there is nothing to log.
        EXPECT_EQ(QFile::exists(monthLog()), c.online);
    }
}

} // namespace

namespace {

TEST_F(MainTest, TheIdleAlertTheExitQuestionClosedStaysClosedWhileTheQuestionWaits)
{
    // SetUp has already installed the standard line, whose traffic would keep the idle time at
    // zero. It is replaced by a line without a byte, and the window is built anew on it.
    drop();
    installLine("entry \"T-Online\" number 0191011\n"
                "traffic \"T-Online\" rx 0 tx 0\n"
                "external \"T-Online\" at 1s connect 1s for 600s\n");
    main = std::make_unique<Main>();
    ASSERT_TRUE(main->load());
    RunningSettings().LeerLaufMSG_ZEIT1 = 1;
    // With the automatic hang-up off, the exit question is the only box that can open during the
    // idle ticks.
    RunningSettings().LeerlaufOFF_ON = false;
    goOnline();
    // The alert as the status displays keep it: open on the warning, closed with the windows.
    int shown = 0;
    QObject::connect(&ConnectionEvents::instance(), &ConnectionEvents::idleWarning, main.get(),
                     [&](bool on) {
                         shown += on ? 1 : 0;
                         appState().AlertWindowOpen = on;
                     });
    shellWindows().unloadOtherWindows = [] { appState().AlertWindowOpen = false; };
    // Moves the line's clock by the half second that each tick counts.
    auto idleTicks = [&](int n) {
        for (int i = 0; i < n; ++i) {
            clock->advance(500);
            main->tick().xTimerRate_ThatTime();
        }
    };
    // The warning time is one minute, which is 120 idle ticks. 130 ticks are 65 s, so the alert is
    // open and has had ten more ticks in which it must not open twice.
    idleTicks(130);
    ASSERT_EQ(shown, 1);
    ASSERT_TRUE(appState().AlertWindowOpen);

    boxes.answers = {MsgBoxCode::No};
    // queryUnload() closes the windows, and with them the alert, before it asks. These four ticks
    // find the line idle beyond the warning time with no alert open, which would normally open it.
    boxes.whileOpen = [&](const RecordingBoxes::Box &) { idleTicks(4); };
    EXPECT_TRUE(main->queryUnload(Main::vbFormCode));
    boxes.whileOpen = nullptr;
    EXPECT_EQ(shown, 1) << "the alert opened again behind the question";
    EXPECT_FALSE(appState().AlertWindowOpen);
    // Kept running and still idle: the alert comes back.
    idleTicks(1);
    EXPECT_EQ(shown, 2);
    shellWindows().unloadOtherWindows = nullptr;
}

} // namespace

namespace {

// An exit chosen while a handler waits (here inside a pause that runs events, as a tool's
// hang-up or ping does) is taken up once the wait has returned, not inside it.
TEST_F(MainTest, AnExitChosenInsideAPauseWaitsUntilThePauseHasReturned)
{
    int quits = 0;
    main->quitProgram = [&] { ++quits; };
    ASSERT_TRUE(main->load());
    boxes.answers = {MsgBoxCode::Ok};
    // Queued with no delay, so it fires as soon as the pause below runs events and closeMain() is
    // called from inside that wait.
    QTimer::singleShot(0, main.get(), [&] { main->closeMain(Main::vbFormCode); });
    EventWait::instance().pause(400, nullptr);
    EXPECT_TRUE(main->trayIcon().added()) << "shut down inside the pause";
    EXPECT_TRUE(boxes.boxes.isEmpty()) << "asked inside the pause";
    QElapsedTimer t;
    t.start();
    while (quits == 0 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The answer was queued before the pause and is still used: the question comes afterwards,
    // once, and OK ends the program.
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(boxes.boxes.size(), 1);
}

// Every window closes before the dial-up engine goes: its closing may still reach the line.
TEST_F(MainTest, TheShutDownClosesTheWindowsBeforeItReleasesTheEngine)
{
    ASSERT_TRUE(main->load());
    goOnline();
    auto *window = new QWidget(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    FormList::instance().add(window);
    window->show();
    // Stays -1 if the window never gets a close event, which tells that failure apart from a count
    // of 0.
    int16_t connections = -1;
    struct CloseWatch : QObject {
        std::function<void()> onClose;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Close && onClose)
                onClose();
            // Lets the close event through, so the window really closes and deletes itself.
            return false;
        }
    } watch;
    watch.onClose = [&] { connections = rasEngine().Connections().Count(); };
    window->installEventFilter(&watch);
    main->unload();
    EXPECT_EQ(connections, 1) << "the window closed after the engine was released";
}

} // namespace
