/*
 * Checks the notice that tells the user the desktop has no notification area. A recording area
 * stands in for the desktop's and reports itself present or absent; the notice is then scheduled
 * without delay and the event loop is run by hand, so its box, if there is one, has been collected
 * by the time check() returns.
 */
#include "MonitorFixture.h"

#include "platform/tray/NotificationArea.h"
#include "services/MsgBoxCodes.h"
#include "shell/NoTrayNotice.h"

#include <QCoreApplication>

namespace {

class NoTrayNoticeTest : public MonitorTest {
protected:
    void TearDown() override
    {
        NotificationArea::reset();
        MonitorTest::TearDown();
    }
    // A desktop with or without a notification area; the notice's check runs at once.
    void check(bool areaPresent, QObject *context)
    {
        auto area = std::make_unique<RecordingNotificationArea>();
        // Set before the area is handed over, because the move below leaves this pointer empty.
        area->areaPresent = areaPresent;
        NotificationArea::set(std::move(area));
        // This only queues the check; nothing is asked until the events below are processed.
        NoTrayNotice::schedule(context, 0);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

TEST_F(NoTrayNoticeTest, SaysOnceWhenThereIsNoNotificationArea)
{
    QObject context;
    check(false, &context);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, AppResources().LoadResString(1330));
    EXPECT_TRUE(boxes.boxes[0].text.contains("notification area"));
    EXPECT_EQ(boxes.boxes[0].style, MsgBoxCode::OkOnly | MsgBoxCode::Information);
    EXPECT_EQ(boxes.boxes[0].timeout, 0);
    // One check only: later events ask nothing more.
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.boxes.size(), 1);
}

TEST_F(NoTrayNoticeTest, SaysNothingWhereTheAreaIsOrTheProgramHasGone)
{
    QObject context;
    check(true, &context);
    EXPECT_TRUE(boxes.boxes.isEmpty());
    // check() cannot be used here: it would process the events while the context still lives. The
    // context has to go between scheduling and processing, and the pending check must then be
    // dropped although the area is absent.
    auto gone = std::make_unique<QObject>();
    auto area = std::make_unique<RecordingNotificationArea>();
    area->areaPresent = false;
    NotificationArea::set(std::move(area));
    NoTrayNotice::schedule(gone.get(), 0);
    gone.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST(NoTrayNoticeText, InBothLanguages)
{
    // A tray of either kind that starts later gets the icon at once.
    const struct {
        const char *language, *startAgain;
    } cases[] = {{"English", "added later shows the icon at once, without a restart"},
                 {"German", "zeigt das Symbol sofort, ohne Neustart"}};
    for (const auto &c : cases) {
        // A separate Resources object for each language leaves the program's own texts untouched.
        Resources r;
        r.Load(appDir() + "/BR_" + c.language + ".rcc");
        ASSERT_TRUE(r.isLoaded()) << c.language;
        const QString text = r.LoadResString(1330);
        EXPECT_TRUE(text.contains("AppIndicator")) << c.language;
        EXPECT_TRUE(text.contains("\n")) << c.language;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.startAgain))) << c.language;
    }
}

} // namespace
