/*
 * Checks how ToolDialing brings a line up, switches two settings off and puts them back after the
 * hang-up. FakeLine stands in behind ToolDialLine, keeping connections, settings and a clock in
 * plain fields and logging what is done to it. A test sets those fields, passes the ToolDialSaved
 * from ToolDial or ToolDialEntry to ToolHangUp, then reads the fields and the log. The order of
 * the log matters: it shows that the settings return after the monitor has seen the line go down.
 */
#include "nettools/ToolDial.h"

#include "TestEnv.h"
#include "services/Resources.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// A dial-up line, the two settings and the message boxes, as the test drives them. Time
// moves only by the waits; the connection monitor is a hook run on every wait.
struct FakeLine : ToolDialLine {
    bool isOnline = false;
    QStringList connections; // entry names, index 0 first
    int16_t dialResult = 0;  // what dial() answers
    int16_t answer = 6;      // what every question answers
    bool stuck = false;      // hang-ups do nothing
    bool countFails = false;
    bool flag = false;                 // OnlineFlag
    // Counts down only on waits with the flag set and no connection left: 0 clears the flag on the
    // first such wait, 3 on the fourth (2, 1, 0, -1).
    int monitorDelay = 0;              // waits until the monitor clears the flag
    bool status = true, report = true; // StatusON, Bericht
    QStringList log;                   // what happened, in order
    int64_t now = 0;
    std::function<void()> duringWait;

    bool online() override { return isOnline; }
    int16_t dial(const QString &entry) override
    {
        // The state of the settings is logged with the entry, so a test can tell that they were
        // off before the dialling began.
        log << "dial " + entry + (status || report ? " settings on" : " settings off");
        if (dialResult == 0) {
            connections << (entry.isEmpty() ? QStringLiteral("Default") : entry);
            isOnline = flag = true;
        }
        return dialResult;
    }
    int16_t count() override
    {
        if (countFails)
            throw std::runtime_error("count");
        return int16_t(connections.size());
    }
    void hangUp(int32_t index) override
    {
        log << "hangUp " + QString::number(index);
        // Removal moves later entries down by one index, so a caller that hangs up several has to
        // go from the highest index to the lowest.
        if (!stuck)
            connections.removeAt(index);
        if (connections.isEmpty())
            isOnline = false;
    }
    QString entryName(int32_t index) override { return connections.value(index); }
    bool onlineFlag() override { return flag; }
    bool statusOn() override { return status; }
    bool bericht() override { return report; }
    void setStatusOn(bool on) override { status = on; }
    void setBericht(bool on) override { report = on; }
    int16_t ask(const QString &text, int32_t style, const QString &title) override
    {
        log << QStringLiteral("ask %1 %2 %3").arg(style).arg(title, text);
        return answer;
    }
    void wait(int32_t ms) override
    {
        now += ms;
        // The connection monitor's poll sees the line down after a while.
        if (flag && connections.isEmpty() && --monitorDelay < 0) {
            // Keeps Bericht as the monitor finds it: 0 means the setting was still off when the
            // end was noticed.
            log << QStringLiteral("monitor saw the end with Bericht %1").arg(report);
            flag = false;
        }
        if (duringWait)
            duringWait();
    }
    int64_t steadyMs() override { return now; }
};

class ToolDialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppResources().Load(appDir() + "/BR_English.rcc");
        ASSERT_FALSE(AppResources().LoadResString(632).isEmpty());
    }
    FakeLine &line() { return *static_cast<FakeLine *>(m_line.get()); }

    ScopedInstance<ToolDialLine> m_line{std::make_unique<FakeLine>()};
};

} // namespace

TEST_F(ToolDialTest, OnlineTouchesNothing)
{
    line().isOnline = true;
    line().connections = {"LAN"};
    ToolDialing d;
    ToolDialSaved saved = d.ToolDial();
    EXPECT_FALSE(d.ownConnection());
    d.ToolHangUp(saved);
    EXPECT_TRUE(line().log.isEmpty()) << line().log.join('|').toStdString();
    EXPECT_EQ(line().connections.size(), 1);
    EXPECT_TRUE(line().status && line().report);
}

TEST_F(ToolDialTest, OfflineAnswerNoDialsNothing)
{
    line().answer = 7;
    ToolDialing d;
    ToolDialSaved saved = d.ToolDial();
    d.ToolHangUp(saved);
    ASSERT_EQ(line().log.size(), 1);
    EXPECT_EQ(line().log[0], "ask 36 BRONTEL " + AppResources().LoadResString(630));
    EXPECT_TRUE(line().status && line().report);
}

TEST_F(ToolDialTest, NoDefaultEntryRestoresTheSettings)
{
    // Any result but 0 leaves the fake line offline with no connection, so ToolHangUp has settings
    // to restore but nothing to hang up.
    line().dialResult = 3;
    line().report = false; // the former values come back, whatever they were
    ToolDialing d;
    ToolDialSaved saved = d.ToolDial();
    EXPECT_FALSE(d.ownConnection());
    EXPECT_FALSE(line().status);
    d.ToolHangUp(saved);
    EXPECT_TRUE(line().status);
    EXPECT_FALSE(line().report);
    EXPECT_EQ(line().log.filter("hangUp").size(), 0);
}

TEST_F(ToolDialTest, DialledConnectionAndANewerOneAreHungUpBeforeTheSettingsReturn)
{
    line().monitorDelay = 3;
    ToolDialing d;
    ToolDialSaved saved = d.ToolDial();
    ASSERT_TRUE(d.ownConnection());
    EXPECT_FALSE(line().status);
    EXPECT_FALSE(line().report);
    line().connections << "Second"; // came up during the work
    d.ToolHangUp(saved);
    EXPECT_FALSE(d.ownConnection());
    EXPECT_TRUE(line().connections.isEmpty());
    EXPECT_FALSE(line().flag);
    EXPECT_TRUE(line().status && line().report);
    // The two blanks after "dial" enclose the empty name of the default entry. Second, at index 1,
    // goes before Default at index 0. The monitor still reads Bericht as 0, so the settings came
    // back after its poll.
    const QStringList expected = {"ask 36 BRONTEL " + AppResources().LoadResString(630),
                                  "dial  settings off", "hangUp 1", "hangUp 0",
                                  "monitor saw the end with Bericht 0"};
    EXPECT_EQ(line().log, expected);
}

TEST_F(ToolDialTest, NotifierDialsItsEntryWithoutAsking)
{
    ToolDialing d;
    ToolDialSaved saved = d.ToolDialEntry("T-Online");
    EXPECT_TRUE(d.ownConnection());
    d.ToolHangUp(saved);
    EXPECT_EQ(line().log.first(), "dial T-Online settings off");
    EXPECT_TRUE(line().log.filter("ask").isEmpty());
}

TEST_F(ToolDialTest, RunsKeepTheirOwnSavedSettings)
{
    ToolDialing outer, inner;
    ToolDialSaved first = outer.ToolDial();
    // A second run, started while the first waits, finds the settings already off.
    line().duringWait = [&] {
        line().duringWait = nullptr;
        line().isOnline = false;
        ToolDialSaved second = inner.ToolDialEntry("Other");
        inner.ToolHangUp(second);
        EXPECT_FALSE(line().status); // its own values: off
    };
    outer.ToolHangUp(first);
    // The outer run saved both settings as on, the inner one as off. With one shared pair the
    // inner run's values would be put back here and both would stay off.
    EXPECT_TRUE(line().status && line().report);
}

TEST_F(ToolDialTest, BoundedHangUpAndFlagWaitEndWithAMessage)
{
    ToolDialing d;
    ToolDialSaved saved = d.ToolDial();
    // From here on the list never empties, so the monitor step cannot clear the flag either, and
    // both waits run to their bounds.
    line().stuck = true;
    d.ToolHangUp(saved);
    const QStringList boxes = line().log.filter("ask 48");
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], "ask 48 BRONTEL " + AppResources().sprintf(631, {"Default"}));
    EXPECT_EQ(boxes[1], "ask 48 BRONTEL " + AppResources().LoadResString(632));
    // The fake clock adds up both waits, one after the other; the upper limit leaves less than
    // 1000 ms for overshoot.
    EXPECT_GT(line().now, kToolHangUpBoundMs + kToolOnlineFlagBoundMs);
    EXPECT_LT(line().now, kToolHangUpBoundMs + kToolOnlineFlagBoundMs + 1000);
    EXPECT_TRUE(line().status && line().report);
}

TEST_F(ToolDialTest, FailingCountEndsTheHangUp)
{
    ToolDialing d;
    ToolDialSaved saved = d.ToolDial();
    line().countFails = true;
    // The connection stays listed, so the monitor step would never clear the flag; clearing it by
    // hand keeps the flag wait out of this test.
    line().flag = false;
    d.ToolHangUp(saved);
    EXPECT_TRUE(line().log.filter("hangUp").isEmpty());
    EXPECT_TRUE(line().status && line().report);
}

TEST_F(ToolDialTest, NewerConnectionsAreHungUpOnYes)
{
    line().connections = {"First", "Second", "Third"};
    line().answer = 7;
    // The argument is how many connections to keep: with 1, First stays and the question names
    // Third, the last. A no leaves all three.
    HangUpNewerConnections(1);
    EXPECT_EQ(line().connections.size(), 3);
    EXPECT_EQ(line().log.last(), "ask 36 BRONTEL " + AppResources().sprintf(728, {"Third"}));
    line().answer = 6;
    HangUpNewerConnections(1);
    EXPECT_EQ(line().connections, QStringList{"First"});
    line().log.clear();
    HangUpNewerConnections(1); // no newer one: no question
    EXPECT_TRUE(line().log.isEmpty());
}
