/*
 * Drives the mail notifier without waiting for time, mail or a desktop. Recording objects take the
 * place of the notification area and the sound output, and the check itself is a hook that counts
 * its calls and returns next. The tests call the timer handler directly, then look at the pictures
 * signalled by the status window, the envelope icon, the sounds and the log of the simulated line.
 */
#include "mail/FormMail.h"

#include "MailTestSupport.h"

#include "platform/desktop/MailtoHandler.h"
#include "platform/media/SoundOutput.h"
#include "platform/tray/NotificationArea.h"
#include "status/FormAnzeige1.h"
#include "status/ShellWindows.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

struct FixedMailto : MailtoHandler {
    QString cmd;
    QString command() override { return cmd; }
};

// Online state and dialling as the test sets them; the monitor clears OnlineFlag at once.

class FormMailTest : public MailTest {
protected:
    void SetUp() override
    {
        MailTest::SetUp();
        NotificationArea::set(std::make_unique<RecordingNotificationArea>());
        ProcessInstance<SoundOutput>::set(std::make_unique<RecordingSoundOutput>());
        auto mailto = std::make_unique<FixedMailto>();
        // Taken before the move, as ownership passes to ProcessInstance; valid until TearDown
        // resets it.
        m_mailto = mailto.get();
        ProcessInstance<MailtoHandler>::set(std::move(mailto));
        ShellWindows::reset();
        m_status = FormAnzeige1::Show(nullptr);
        // Connected before the tests load FormMail, so the picture set while loading is recorded
        // too. An entry is the index followed by the name, such as 0!Brief_dgn.
        QObject::connect(
            m_status, &FormAnzeige1::servicePictureSet,
            [this](int32_t i, const QString &p) { pictures << QString::number(i) + p; });
        // The hook is shared by the process and the lambda holds this, so TearDown must put the
        // real run back.
        FormMail::checkRun() = [this](bool mute) {
            EXPECT_TRUE(mute);
            ++checks;
            statusDuringCheck = RunningSettings().StatusON;
            return next;
        };
        addAccount("Work", "anna", "pw");
        MailAccounts().Interval = 10;
    }
    void TearDown() override
    {
        // Unloading still sets a picture, so it comes first, while the status window and the
        // recorders exist.
        FormMail::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FormMail::checkRun() = [](bool mute) { return RunMailCheck(mute); };
        delete m_status;
        ShellWindows::reset();
        ProcessInstance<SoundOutput>::reset();
        ProcessInstance<MailtoHandler>::reset();
        NotificationArea::reset();
        MailTest::TearDown();
    }
    RecordingNotificationArea &area()
    {
        return static_cast<RecordingNotificationArea &>(NotificationArea::instance());
    }
    int sounds()
    {
        auto &s = static_cast<RecordingSoundOutput &>(ProcessInstance<SoundOutput>::get());
        return int(s.events().filter("play").size());
    }
    // Ticks until the next check has run; the number of ticks it took.
    int ticksToCheck(FormMail *f)
    {
        const int before = checks;
        // No time passes between these ticks. The limit turns a check that never comes into -1
        // instead of an endless loop.
        for (int i = 1; i <= 1000; ++i) {
            f->xTimer_ThatTime();
            if (checks > before)
                return i;
        }
        return -1;
    }

    FixedMailto *m_mailto = nullptr;
    MailCheckResult next{0, "summary", false};
    int checks = 0;
    // Starts as true, so that false can only come from a check that ran with the setting off.
    bool statusDuringCheck = true;
    QStringList pictures;
    QPointer<FormAnzeige1> m_status;
};

} // namespace

TEST_F(FormMailTest, LoadScheduleAndUnload)
{
    FormMail *f = FormMail::Load();
    EXPECT_TRUE(appState().MailNotifierLoaded);
    EXPECT_EQ(f->xTimer()->Interval(), 30000);
    EXPECT_EQ(f->summary(), text(725));
    EXPECT_EQ(pictures, QStringList{"0!Brief_dgn"});
    EXPECT_EQ(FormMail::Load(), f); // loaded once

    // The first tick (30 s after loading) checks at once, then every Interval minutes.
    EXPECT_EQ(ticksToCheck(f), 1);
    // From here a tick stands for one minute, so an Interval of 10 takes ten ticks.
    EXPECT_EQ(f->xTimer()->Interval(), 60000);
    EXPECT_EQ(ticksToCheck(f), 10);
    // Lowering the interval makes an overdue check come at the next tick.
    for (int i = 0; i < 5; ++i)
        f->xTimer_ThatTime();
    // Five ticks have passed since the last check, which is more than the new 3.
    MailAccounts().Interval = 3;
    EXPECT_EQ(ticksToCheck(f), 1);

    FormMail::Unload();
    EXPECT_FALSE(appState().MailNotifierLoaded);
    EXPECT_EQ(pictures.last(), "0!Brief_drt");
    EXPECT_EQ(FormMail::current(), nullptr);
}

TEST_F(FormMailTest, AnnouncesNewMailOnceAndAgainWhenTheCountChanges)
{
    FormMail *f = FormMail::Load();
    MailAccounts().Interval = 1;
    next = {3, "three", false};
    ticksToCheck(f);
    ASSERT_NE(area().icon(FormMail::kIconId), nullptr);
    EXPECT_EQ(area().icon(FormMail::kIconId)->tip, text(750));
    EXPECT_EQ(sounds(), 1);
    // A check passes through Brief_ge before it ends on the picture for its result.
    EXPECT_EQ(pictures.mid(pictures.size() - 3),
              (QStringList{"0!Brief_dgn", "0!Brief_ge", "0!Brief_gn"}));
    ticksToCheck(f);
    EXPECT_EQ(sounds(), 1);
    next = {4, "four", false};
    ticksToCheck(f);
    EXPECT_EQ(sounds(), 2);
    EXPECT_EQ(f->summary(), "four");
    EXPECT_EQ(f->lastAnnounced(), 4);

    // Every account failing keeps the envelope and the picture as they were.
    next = {0, "failed", true};
    ticksToCheck(f);
    EXPECT_NE(area().icon(FormMail::kIconId), nullptr);
    EXPECT_EQ(pictures.last(), "0!Brief_gn");
    EXPECT_EQ(f->summary(), "failed");

    // The same total of 0 without the failure flag does mean no mail: the envelope goes and the
    // announced count returns to 0.
    next = {0, "none", false};
    ticksToCheck(f);
    EXPECT_EQ(area().icon(FormMail::kIconId), nullptr);
    EXPECT_EQ(pictures.last(), "0!Brief_dgn");
    EXPECT_EQ(f->lastAnnounced(), 0);

    // A total of -1 has a picture of its own and leaves the last summary in place.
    next = {-1, "", false};
    ticksToCheck(f);
    EXPECT_EQ(pictures.last(), "0!Brief_rt");
    EXPECT_EQ(f->summary(), "none");
}

TEST_F(FormMailTest, OfflineChecksOnlyWhenAllowedAndDialsForThem)
{
    FormMail *f = FormMail::Load();
    line().isOnline = false;
    f->xTimer_ThatTime();
    EXPECT_EQ(checks, 0);
    EXPECT_TRUE(line().log.isEmpty());
    EXPECT_EQ(pictures.last(), "0!Brief_dgn");

    MailAccounts().OFFLINE = true;
    MailAccounts().PROVIDER = "T-Online";
    MailAccounts().Interval = 1;
    line().dialResult = 2; // cannot be dialled: the check runs all the same
    ticksToCheck(f);
    EXPECT_EQ(checks, 1);
    // The setting is off during the check and on again afterwards.
    EXPECT_FALSE(statusDuringCheck);
    EXPECT_TRUE(RunningSettings().StatusON);
    EXPECT_TRUE(RunningSettings().Bericht);
    // No hangUp follows, as no connection came about.
    EXPECT_EQ(line().log, QStringList{"dial T-Online off"});

    line().dialResult = 0;
    ticksToCheck(f);
    // mid(1) passes over the failed dialling above. This time the notifier brought the line up
    // itself, so it hangs up after the check.
    EXPECT_EQ(line().log.mid(1), (QStringList{"dial T-Online off", "hangUp"}));
    EXPECT_FALSE(appState().OnlineFlag);
    EXPECT_TRUE(RunningSettings().StatusON && RunningSettings().Bericht);
}

TEST_F(FormMailTest, NoAccountLeftStopsTheTimer)
{
    FormMail *f = FormMail::Load();
    // The only account no longer qualifies, which the next tick notices without running a check.
    MailAccounts().Item(1).PopVerify = false;
    f->xTimer_ThatTime();
    EXPECT_EQ(f->xTimer()->Interval(), 0);
    EXPECT_EQ(pictures.last(), "0!Brief_drt");
    EXPECT_EQ(checks, 0);
}

TEST_F(FormMailTest, ClickShowsTheSummaryWithoutAMailProgram)
{
    FormMail *f = FormMail::Load();
    MailAccounts().Interval = 1;
    next = {1, "one new", false};
    ticksToCheck(f);
    ASSERT_TRUE(area().send(FormMail::kIconId, WM_MOUSEMOVE)); // not a click
    EXPECT_TRUE(boxes.boxes.isEmpty());
    // Without a desktop mail handler or registered program the summary comes with OK only.
    ASSERT_TRUE(area().send(FormMail::kIconId, WM_LBUTTONUP));
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, "one new");
    EXPECT_EQ(boxes.boxes[0].style, 0);
    EXPECT_EQ(boxes.boxes[0].title, "BRONTEL");
}

TEST_F(FormMailTest, ClickStartsTheMailProgramWithTheTimerPaused)
{
    FormMail *f = FormMail::Load();
    MailAccounts().Interval = 1;
    next = {2, "two new", false};
    ticksToCheck(f);
    // Runs for about 300 ms, long enough for the 50 ms probe to fire during the wait.
    m_mailto->cmd = "sleep 0.3";
    // Not 0, so a probe that never fired cannot pass for a stopped timer.
    int32_t intervalWhileRunning = -1;
    boxes.answers = {7}; // No: nothing started
    area().send(FormMail::kIconId, WM_LBUTTONDOWN);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, text(751) + "\r\ntwo new");
    EXPECT_EQ(boxes.boxes[0].style, 260);
    EXPECT_EQ(boxes.boxes[0].title, text(751));
    EXPECT_NE(area().icon(FormMail::kIconId), nullptr);

    boxes.answers = {6};
    QTimer probe;
    // The click returns only after the program has ended; the probe can fire because events are
    // handled in the meantime.
    QObject::connect(&probe, &QTimer::timeout,
                     [&] { intervalWhileRunning = f->xTimer()->Interval(); });
    probe.start(50);
    area().send(FormMail::kIconId, WM_LBUTTONUP);
    EXPECT_EQ(intervalWhileRunning, 0);
    EXPECT_EQ(f->xTimer()->Interval(), 60000);
    EXPECT_EQ(area().icon(FormMail::kIconId), nullptr);
    EXPECT_EQ(pictures.last(), "0!Brief_dgn");

    // A program that cannot start ends the wait at once.
    ticksToCheck(f);
    m_mailto->cmd = "/nonexistent/mailer";
    boxes.answers = {6};
    area().send(FormMail::kIconId, WM_LBUTTONUP);
    // The pause must end here too, or no further check would come.
    EXPECT_EQ(f->xTimer()->Interval(), 60000);
}
