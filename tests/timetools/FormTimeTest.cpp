/*
 * Drives the time tools window through its tabs, with the clock, time zone, dial-up link, message
 * boxes and setting of the system time replaced by fakes, and with time queries answered by a
 * loopback DaytimeServer. The fixture builds those fakes and a list of four cities. A test then
 * picks the online state, points the server list at its DaytimeServer, opens the window on a tab
 * and calls the tick or button methods itself. Choices made before opening count, because the
 * window reads its settings and may query a server while it opens. The last part reuses the
 * fixture to save pictures of the window on a real display.
 */
#include "DaytimeServer.h"
#include "TimeToolsFixture.h"

#include "dialup/RASEngine.h"
#include "platform/dialup/DialupService.h"
#include "platform/dialup/SimDialup.h"
#include "platform/media/SoundOutput.h"
#include "platform/screen/FakeWindowManager.h"
#include "platform/screen/ScreenList.h"
#include "platform/system/EventWait.h"
#include "platform/system/SystemTime.h"
#include "platform/system/TimerObject.h"
#include "services/AppState.h"
#include "services/SettingsStore.h"
#include "timetools/AutoSync.h"
#include "timetools/CityMap.h"
#include "timetools/DaytimeClient.h"
#include "timetools/FormTime.h"
#include "timetools/Internet.h"
#include "timetools/TimeServers.h"
#include "ui/FormList.h"
#include "ui/MsgBox.h"
#include "ui/RecordingZoomAnimator.h"
#include "ui/TabStrip.h"
#include "ui/UiHooks.h"

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <ctime>

namespace {

// Takes the place of the message box: it keeps the text and answers 1 at once, so a test that
// provokes a box goes on without a user.
struct Boxes : MsgBoxSink {
    QStringList texts;
    int16_t answer(const QString &text, int32_t, const QString &, int32_t) override
    {
        texts << text;
        return 1;
    }
};

// Stores one city under its number. The bias is in hours with a decimal point and positive east of
// Greenwich, while start and end are rule numbers as DaylightRuleDate takes them. For Sydney,
// "10", 4, 2 means UTC+10 with summer time from the first Sunday of October to the last Sunday of
// March.
void writeCity(int number, const QString &city, const QString &country, const QString &bias,
               int start, int end, int x, int y)
{
    const QString s = QStringLiteral("Listen\\CityList\\%1").arg(number);
    WriteSetting(s, "City", city);
    WriteSetting(s, "Country", country);
    WriteSetting(s, "Bias", bias);
    WriteSetting(s, "Start", QString::number(start));
    WriteSetting(s, "End", QString::number(end));
    WriteSetting(s, "MapX", QString::number(x));
    WriteSetting(s, "MapY", QString::number(y));
}

// Holds what the window tests share. Each test starts online through a network with the message
// box sink in place, and TearDown puts back the port and clears the process-wide instances so that
// nothing leaks into the next test.
class TimeWindow : public TimeToolsTest {
protected:
    void SetUp() override
    {
        TimeToolsTest::SetUp();
        ProcessInstance<WindowManager>::set(std::make_unique<FakeWindowManager>());
        ProcessInstance<ZoomAnimator>::set(std::make_unique<RecordingZoomAnimator>());
        UiHooks::reset();
        ProcessInstance<ScreenList>::set(std::make_unique<FakeScreenList>(
            QList<ScreenInfo>{{1, QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 738)}}, 1));
        ProcessInstance<SoundOutput>::set(std::make_unique<RecordingSoundOutput>());
        auto setter = std::make_unique<RecordingSystemTime>();
        // The process instance takes ownership below, so this plain pointer is kept for looking at
        // the recorded settings; it is good until TearDown resets SystemTime.
        m_setter = setter.get();
        // Setting the system time moves the test clock too. Without this the window would still
        // see the old time after a synchronisation, and its difference could not drop to 00:00:00.
        m_setter->onSet = [this](int64_t ms) { m_clock->ms = ms; };
        ProcessInstance<SystemTime>::set(std::move(setter));
        setMsgBoxSink(&m_boxes);
        m_oldPort = DaytimePort();
        setOnline("lan");
        writeCity(1, "London", "United Kingdom", "0", 2, 1, 224, 49);
        writeCity(2, "Kolkata", "India", "5.5", 0, 0, 335, 100);
        writeCity(3, "Sydney", "Australia", "10", 4, 2, 413, 155);
        writeCity(4, "St. John's", "Canada", "-3.5", 10, 1, 123, 55);
        // A key that is no number: the city list must pass over it, which the world clock test
        // checks by counting four entries.
        WriteSetting("Listen\\CityList\\extra", "City", "Not listed");
    }
    void TearDown() override
    {
        // The windows go first, while the instances they may still use exist; only then are those
        // reset below.
        for (QWidget *w : FormList::instance().forms())
            delete w;
        // Windows closed during a test may be waiting for a deferred deletion. No event loop runs
        // here, so the pending deletions are carried out by hand before the instances go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DaytimePort() = m_oldPort;
        setMsgBoxSink(nullptr);
        ProcessInstance<RASEngine>::reset();
        ProcessInstance<DialupService>::reset();
        ProcessInstance<SystemTime>::reset();
        ProcessInstance<AutoSyncSchedule>::reset();
        ProcessInstance<AppState>::reset();
        ProcessInstance<SoundOutput>::reset();
        ProcessInstance<ScreenList>::reset();
        ProcessInstance<ZoomAnimator>::reset();
        ProcessInstance<WindowManager>::reset();
        UiHooks::reset();
        TimeToolsTest::TearDown();
    }
    // "lan": online through a network; "offline": never.
    void setOnline(const char *how)
    {
        // Builds the dial-up service from a one-line scenario. A scenario that does not parse
        // fails the test here, but the assertion leaves only this helper, not the calling test.
        QString error;
        auto s = SimScenario::parse(QStringLiteral("online %1\n").arg(how), &error);
        ASSERT_TRUE(s.has_value()) << error.toStdString();
        // The engine is dropped before the service is replaced, so that no engine from an earlier
        // call stays in use with the new service.
        ProcessInstance<RASEngine>::reset();
        ProcessInstance<DialupService>::set(
            std::make_unique<DialupService>(std::make_unique<SimDialup>(*s)));
    }
    // Makes server 1 the selected one and leads it to the loopback server by address and port.
    // Type 0 goes with the "UTC(NIST)" answers, type 1 with the plain date line in local time.
    // Server 2 gets a name and type but no address, so a query of it has nothing to reach. The
    // DaytimeServer must outlive the queries.
    void useServer(const DaytimeServer &srv, int type)
    {
        DaytimePort() = srv.port();
        const QString section = "Listen\\TimeServer\\1";
        WriteSetting(section, "HostURL", "unused.invalid");
        WriteSetting(section, "HostIP", "127.0.0.1");
        WriteSetting(section, "Name", "Loopback");
        WriteSetting(section, "Type", QString::number(type));
        WriteSetting("Listen\\TimeServer\\2", "Name", "Another");
        WriteSetting("Listen\\TimeServer\\2", "Type", "1");
        SelectTimeServer(1);
    }
    // The window with its own tick stopped: the tests tick it themselves.
    FormTime *open(const QString &marker = "0")
    {
        // The marker decides which tab comes up, so it is set before Show. Show also makes the
        // opening query when online: on return the server time is already there, or the window may
        // be gone, hence the null check.
        appState().MarkerOption = marker;
        FormTime::Show(nullptr);
        FormTime *w = FormTime::current();
        if (w && w->xTimer1)
            w->xTimer1->setInterval(0);
        return w;
    }

    RecordingSystemTime *m_setter = nullptr;
    Boxes m_boxes;
    // GoogleTest runs TearDown even when SetUp skipped the test, as in Screenshots. SetUp has then
    // not saved the port, and this value, the standard daytime port, is what TearDown writes back.
    int32_t m_oldPort = 13;
};

// The marker is stored text: blanks around a number are ignored (" 1 " opens tab 1), and text that
// is no number falls back to tab 0.
TEST_F(TimeWindow, OpensOnTheTabOfTheMarker)
{
    struct Case {
        const char *marker;
        int tab;
    } cases[] = {{"2", 2}, {"x", 0}, {"3", 3}, {" 1 ", 1}};
    setOnline("offline");
    for (const Case &c : cases) {
        FormTime *w = open(c.marker);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(RegisterSelected(w), c.tab) << c.marker;
        // The city list floats on tabs 2 and 3 only.
        EXPECT_EQ(w->conCityListe->isVisible(), c.tab >= 2) << c.marker;
        // Each case needs a window built from its own marker, so the old one is removed before the
        // next is opened.
        delete w;
    }
}

// A server stands ready, so the zero connections at the end show that being offline, not a missing
// server, keeps the window from asking.
TEST_F(TimeWindow, OfflineShowsNoServerTimeAndTheCountdownStands)
{
    setOnline("offline");
    DaytimeServer srv("Thu Jan 15 13:00:00 2026\r\n");
    useServer(srv, 1);
    FormTime *w = open();
    EXPECT_EQ(w->TextTime[1]->text(), "??:??:??");
    EXPECT_EQ(w->TextTime[2]->text(), "??:??:??");
    EXPECT_EQ(w->TextDatum[1]->text(), "??????");
    EXPECT_EQ(w->TextTime[0]->text(), "13:00:00");
    // Forty ticks are more than the thirty of a full countdown; online, they would have brought
    // the label down and started a query.
    for (int i = 0; i < 40; ++i)
        w->xTimer1_ThatTime();
    EXPECT_EQ(w->Label2->text(), "30");
    EXPECT_EQ(srv.connections(), 0);
    EXPECT_EQ(w->Label1[5]->text(), AppResources().LoadResString(929));
    EXPECT_EQ(w->Label1[20]->text(), "Time servers in the list: 2");
}

// Follows the comparison through a first query, a full countdown, a second query and a failed one.
// The difference is server time minus computer time: 12:00:00 against 11:59:50 gives 00:00:10, and
// a computer that is ahead gives a minus sign.
TEST_F(TimeWindow, LiveComparisonWithAUtcServer)
{
    // Daylight time with bias -60 and daylight bias -60: 10:00:00 UTC shows as 12:00:00.
    m_clock->setUtc(utcAt(2026, 7, 1, 9, 59, 50));
    setZone(berlinZone(), TimeZoneDaylight);
    DaytimeServer srv("61000 26-07-01 10:00:00 00 0 0 1.0 UTC(NIST) *\r\n");
    useServer(srv, 0);
    FormTime *w = open();
    EXPECT_EQ(w->TextTime[0]->text(), "11:59:50");
    // The whole seconds the query took (none, unless the machine is busy) come on top.
    const int64_t late = DateValue::wholeSecondsBetween(dateValue(2026, 7, 1, 12), w->serverTime());
    // One second of delay is allowed for, and the expected texts below are chosen by it; a slower
    // run stops here instead of failing with misleading times.
    ASSERT_GE(late, 0);
    ASSERT_LE(late, 1);
    EXPECT_EQ(w->TextTime[1]->text(), late ? "12:00:01" : "12:00:00");
    EXPECT_EQ(w->TextTime[2]->text(), late ? "00:00:11" : "00:00:10");
    EXPECT_EQ(w->TextDatum[1]->text(), QLocale().toString(QDate(2026, 7, 1), QLocale::LongFormat));
    EXPECT_EQ(w->LabelServerWert[3]->text(), AppResources().LoadResString(931));

    // 29 ticks count down; the 30th queries again.
    for (int i = 0; i < 29; ++i) {
        m_clock->advanceSecs(1);
        w->xTimer1_ThatTime();
    }
    EXPECT_EQ(w->Label2->text(), "1");
    // The clock now stands at 10:00:19 UTC, which is 11:00:19 at UTC+1, or 39619 seconds into that
    // day. Divided by 86.4 seconds a beat this is 458.5, shown without the fraction.
    EXPECT_EQ(w->TextTime[3]->text(), "@458");
    EXPECT_EQ(srv.connections(), 1);
    m_clock->advanceSecs(1);
    w->xTimer1_ThatTime();
    EXPECT_EQ(srv.connections(), 2);
    EXPECT_EQ(w->Label2->text(), "30");
    EXPECT_EQ(w->led(0), FormTime::DarkRed);
    EXPECT_EQ(w->led(2), FormTime::DarkRed);
    const int64_t late2 =
        DateValue::wholeSecondsBetween(dateValue(2026, 7, 1, 12), w->serverTime());
    ASSERT_GE(late2, 0);
    ASSERT_LE(late2, 1);
    // The computer clock has moved on 30 seconds to 12:00:20 while the server still answers
    // 12:00:00, so the difference has turned to minus 20 seconds, or minus 19 if the query took a
    // second.
    EXPECT_EQ(w->TextTime[2]->text(), late2 ? "-00:00:19" : "-00:00:20");

    // A server that stops answering: lit red, the last server time stays.
    srv.m_answer = "garbage";
    // The test clock stands still here: the countdown counts ticks, not elapsed time, so thirty
    // calls are enough to bring the next query.
    for (int i = 0; i < 30; ++i)
        w->xTimer1_ThatTime();
    EXPECT_EQ(w->led(0), FormTime::LitRed);
    EXPECT_EQ(w->TextTime[1]->text(), late2 ? "12:00:01" : "12:00:00");
}

// The server is 30 seconds ahead. SyncNow is called three times: it succeeds, is refused, and
// succeeds again, and each step checks what the last-synchronisation line keeps of the one before.
TEST_F(TimeWindow, SynchronisationByTheButton)
{
    m_clock->setUtc(utcAt(2026, 1, 15, 12, 0, 0));
    DaytimeServer srv("Thu Jan 15 13:00:30 2026\r\n");
    useServer(srv, 1);
    FormTime *w = open();
    // Drops whatever was recorded while the window opened, so that the count below belongs to the
    // button alone.
    m_setter->settings.clear();
    w->SyncNow();
    EXPECT_TRUE(m_boxes.texts.isEmpty());
    ASSERT_EQ(m_setter->settings.size(), 1);
    // The server's 13:00:30 is local winter time, one hour ahead of UTC, so the system time must
    // be set to 12:00:30 UTC plus the seconds the query took.
    const int64_t late =
        (m_setter->settings[0] - utcAt(2026, 1, 15, 12, 0, 30).toMSecsSinceEpoch()) / 1000;
    ASSERT_GE(late, 0);
    ASSERT_LE(late, 1);
    EXPECT_EQ(w->TextTime[2]->text(), "00:00:00");
    EXPECT_EQ(w->TextTime[1]->text(), late ? "13:00:31" : "13:00:30");
    EXPECT_EQ(w->led(2), FormTime::LitGreen);
    // In this line the difference has the opposite sign to the live comparison: it is the
    // computer's error, so a clock that was 30 seconds slow reads -00:00:30. The delay of 0 or 1
    // is appended as the last digit.
    EXPECT_EQ(w->Label1[5]->text(), AppResources().LoadResString(928) +
                                        " 15 Jan 2026 um 13:00 (-00:00:3" + QString::number(late) +
                                        ")");
    EXPECT_FALSE(appState().SyncedToday); // only the automatic synchronisation sets it

    // A refused setting names why, in the box and in the last-synchronisation line.
    const QString lastSync = w->Label1[5]->text();
    const QString why = AppResources().LoadResString(948);
    m_setter->result = {SystemTime::SelfSynchronised, {}};
    w->SyncNow();
    ASSERT_EQ(m_boxes.texts.size(), 1);
    EXPECT_EQ(m_boxes.texts[0], AppResources().LoadResString(942) + "\r\n\r\n" + why);
    EXPECT_EQ(w->Label1[5]->text(), lastSync + "\n" + why);
    EXPECT_EQ(appState().SyncRefusal, why);
    // Set by the user at last: the line loses the reason, and the automatic
    // synchronisation's waits for a silent server start afresh.
    AutoSyncSchedule::instance().failed(0);
    m_setter->result = {};
    w->SyncNow();
    EXPECT_EQ(m_boxes.texts.size(), 1);
    EXPECT_EQ(AutoSyncSchedule::instance().failures(), 0);
    EXPECT_TRUE(appState().SyncRefusal.isEmpty());
    EXPECT_FALSE(w->Label1[5]->text().contains(why));
    // Each was the user's: the system may ask them to authorise it.
    EXPECT_EQ(m_setter->interactive, (QList<bool>{true, true, true}));
}

// The answer comes after 400 ms, so the opening query has to wait, and the wait looks at the
// window. The first look must already find it visible; a window shown only after the query would
// fail there.
TEST_F(TimeWindow, OnScreenBeforeTheOpeningQueryAndSaysWhyTheClockIsNotSet)
{
    // The automatic synchronisation was refused earlier in the run.
    appState().SyncRefusal = AppResources().LoadResString(947);
    DaytimeServer srv("Thu Jan 15 13:00:30 2026\r\n", 400);
    useServer(srv, 1);
    struct SeeingWait : EventWait {
        QList<bool> shown;
        bool pause(int ms, const RunCancel *cancel) override
        {
            const FormTime *w = FormTime::current();
            shown << (w && w->isVisible());
            return EventWait::pause(ms, cancel);
        }
    };
    auto wait = std::make_unique<SeeingWait>();
    // The scoped instance takes the wait over, so this pointer is kept to read the record; both
    // last until the end of the test.
    SeeingWait *seen = wait.get();
    ScopedInstance<EventWait> scoped(std::move(wait));
    FormTime *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(srv.connections(), 1);
    ASSERT_FALSE(seen->shown.isEmpty());
    EXPECT_TRUE(seen->shown.first());
    // The query finished inside open(): the window waits for the answer before Show returns.
    EXPECT_NE(w->serverTime(), 0);
    EXPECT_EQ(w->Label1[5]->text(),
              AppResources().LoadResString(929) + "\n" + AppResources().LoadResString(947));
    // A refusal while the window is open shows at the next tick.
    appState().SyncRefusal = AppResources().LoadResString(948);
    w->xTimer1_ThatTime();
    EXPECT_EQ(w->Label1[5]->text(),
              AppResources().LoadResString(929) + "\n" + AppResources().LoadResString(948));
}

// Show is still running when the window closes under it. It must come back without touching a
// deleted window, leave no current window behind, and not start a second query.
TEST_F(TimeWindow, ClosedWhileItsOpeningQueryWaits)
{
    DaytimeServer srv("Thu Jan 15 13:00:30 2026\r\n", 400);
    useServer(srv, 1);
    // The user closes the window while the query waits for the answer.
    struct ClosingWait : EventWait {
        bool pause(int ms, const RunCancel *cancel) override
        {
            if (FormTime *w = FormTime::current())
                w->close();
            return EventWait::pause(ms, cancel);
        }
    };
    ScopedInstance<EventWait> closing(std::make_unique<ClosingWait>());
    appState().MarkerOption = "0";
    FormTime::Show(nullptr);
    // The closed window is deleted through the event queue, so the pending deletion is carried out
    // before asking for the current window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FormTime::current(), nullptr);
    EXPECT_EQ(srv.connections(), 1);
}

// The server tab shows the answer as UTC, unlike the first tab, which turns it into local time:
// 12:00 stays 12:00. Two values are accepted because the query may take up to a second.
TEST_F(TimeWindow, SingleQueryOfAChosenServer)
{
    DaytimeServer srv("61000 26-01-15 12:00:00 00 0 0 1.0 UTC(NIST) *\r\n");
    useServer(srv, 0);
    FormTime *w = open("1");
    ASSERT_EQ(w->ComboTimeServer->count(), 2);
    EXPECT_EQ(w->ComboTimeServer->currentText(), "Loopback");
    EXPECT_EQ(w->LabelServerWert[1]->text(), "127.0.0.1");
    w->TimeServerQueryOnce();
    // UTC as the server gives it.
    const QString shown = w->LabelServerWert[4]->text();
    EXPECT_TRUE(shown == valueText(QDateTime(QDate(2026, 1, 15), QTime(12, 0))) ||
                shown == valueText(QDateTime(QDate(2026, 1, 15), QTime(12, 0, 1))))
        << shown.toStdString();
    // Choosing the other server selects it for every later query.
    w->ComboTimeServer->setCurrentIndex(w->ComboTimeServer->findText("Another"));
    EXPECT_EQ(SelectedTimeServer(), 2);
    EXPECT_EQ(w->LabelServerWert[3]->text(), AppResources().LoadResString(930));
    // The second server was stored without an address, so this query fails and text 933 takes the
    // place of a time.
    w->TimeServerQueryOnce();
    EXPECT_EQ(w->LabelServerWert[4]->text(), AppResources().LoadResString(933));
}

// The biases are in minutes to be added to local time to get UTC, so the line shows them with the
// sign turned: 210 gives -3:30. The daylight bias counts only in the daylight state: -60 and -60
// give +2:00 there, while Newfoundland's -60 is left out in standard time. Without daylight rules,
// text 937 stands alone in the first label.
TEST_F(TimeWindow, ComputerZoneLine)
{
    struct Case {
        int32_t bias, daylightBias, state;
        QString name;
        const char *line;
        int text;
    } cases[] = {
        {210, -60, TimeZoneStandard, "Newfoundland", "Newfoundland (UTC -3:30)", 935},
        {-330, 0, TimeZoneStandard, "India", "India (UTC +5:30)", 935},
        {0, -60, TimeZoneStandard, "GMT", "GMT (UTC 0:00)", 935},
        {-60, -60, TimeZoneDaylight, "MEZ Sommerzeit", "MESZ Sommerzeit (UTC +2:00)", 936},
        {-60, -60, TimeZoneNoDaylight, "x", nullptr, 937},
    };
    setOnline("offline");
    for (const Case &c : cases) {
        TimeZoneInformation tzi;
        tzi.Bias = c.bias;
        tzi.DaylightBias = c.daylightBias;
        tzi.StandardName = tzi.DaylightName = c.name;
        setZone(tzi, c.state);
        FormTime *w = open("3");
        if (c.line) {
            EXPECT_EQ(w->LabelTimeZone[0]->text(), c.line);
            EXPECT_EQ(w->LabelTimeZone[1]->text(), AppResources().LoadResString(c.text));
        } else {
            EXPECT_EQ(w->LabelTimeZone[0]->text(), AppResources().LoadResString(c.text));
            EXPECT_TRUE(w->LabelTimeZone[1]->text().isEmpty());
        }
        delete w;
    }
}

TEST_F(TimeWindow, WorldClockMarkerAndCityTime)
{
    setOnline("offline");
    m_clock->setUtc(utcAt(2026, 1, 15, 12, 0, 0));
    // The unnamed value of the list holds the number of the chosen city, so the window opens on
    // Kolkata; choosing another city writes its number back, which the last check reads.
    WriteSetting("Listen\\CityList", "", "2");
    FormTime *w = open("2");
    ASSERT_EQ(w->Cityliste->count(), 4);
    EXPECT_EQ(w->Cityliste->currentItem()->text(), "Kolkata (India)");
    // 5.5 hours, stored back with ",".
    EXPECT_EQ(ReadSetting("Listen\\CityList\\2", "Bias"), "5,5");
    EXPECT_EQ(w->LabelZeit[0]->text(), "17:30");
    EXPECT_EQ(w->Label1[18]->text(), "Kolkata - India");
    EXPECT_EQ(w->Label1[19]->text(), AppResources().LoadResString(938) + " : UTC (GMT) +5.5");
    // Both rules 0: no dates, text 950.
    EXPECT_TRUE(w->Text1->text().isEmpty());
    EXPECT_TRUE(w->Text2->text().isEmpty());
    EXPECT_EQ(w->Label1[10]->text(),
              AppResources().LoadResString(939) + " : " + AppResources().LoadResString(950));

    // Times for 12:00 UTC in January. London is in winter time and keeps +0; Sydney's rules put
    // January in its summer, so 10 hours become 11 and the clock reads 23:00; St. John's is 3.5
    // hours behind at 08:30.
    struct Marker {
        const char *item;
        int x, y;
        const char *time, *zone;
    } markers[] = {
        {"London (United Kingdom)", 224, 49, "12:00", " : UTC (GMT) +0"},
        {"Sydney (Australia)", 413, 155, "23:00", " : UTC (GMT) +11"},
        {"St. John's (Canada)", 123, 55, "08:30", " : UTC (GMT) -3.5"},
    };
    for (const Marker &m : markers) {
        SCOPED_TRACE(m.item);
        w->Cityliste->setCurrentItem(w->Cityliste->findItems(m.item, Qt::MatchExactly).value(0));
        EXPECT_EQ(w->PicMap->marker(), QPoint(m.x, m.y));
        const QImage pic = w->PicMap->picture();
        const QRgb red = qRgb(255, 0, 0);
        // The marker is a cross of red lines through the city over the whole map, from column 0 to
        // 449 and row 0 to 229. The point five pixels off both lines must keep the map's colour,
        // so a filled area would fail.
        EXPECT_EQ(pic.pixel(m.x + 10, m.y), red);
        EXPECT_EQ(pic.pixel(m.x, m.y - 10), red);
        EXPECT_EQ(pic.pixel(0, m.y), red);
        EXPECT_EQ(pic.pixel(449, m.y), red);
        EXPECT_EQ(pic.pixel(m.x, 0), red);
        EXPECT_EQ(pic.pixel(m.x, 229), red);
        EXPECT_NE(pic.pixel(m.x + 5, m.y + 5), red);
        EXPECT_EQ(w->LabelZeit[0]->text(), m.time);
        EXPECT_TRUE(w->Label1[19]->text().endsWith(m.zone)) << w->Label1[19]->text().toStdString();
    }
    // Sydney's summer: dark blue zone line.
    w->Cityliste->setCurrentItem(
        w->Cityliste->findItems("Sydney (Australia)", Qt::MatchExactly).value(0));
    EXPECT_EQ(w->Label1[19]->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_EQ(w->Label1[19]->text(), AppResources().LoadResString(941) + " : UTC (GMT) +11");
    // The clock ticks on.
    m_clock->advanceSecs(60);
    w->CityClockTick();
    EXPECT_EQ(w->LabelZeit[0]->text(), "23:01");
    EXPECT_EQ(ReadSetting("Listen\\CityList", ""), "3");
}

// The city clock shows hours and minutes in the user's short time format, also where that
// format has seconds (the C locale's).
TEST_F(TimeWindow, WorldClockShowsHoursAndMinutes)
{
    setOnline("offline");
    // The odd seven seconds matter: a format that kept its seconds would show 17:30:07 and fail.
    m_clock->setUtc(utcAt(2026, 1, 15, 12, 0, 7));
    WriteSetting("Listen\\CityList", "", "2");
    const struct {
        QLocale locale;
        const char *time;
    } cases[] = {
        {QLocale::c(), "17:30"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "17:30"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "5:30 PM"},
        {QLocale(QLocale::German, QLocale::Germany), "17:30"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // The locale is set before the window opens, as the window takes its time format from the
        // default.
        QLocale::setDefault(c.locale);
        FormTime *w = open("2");
        EXPECT_EQ(w->LabelZeit[0]->text(), QString::fromUtf8(c.time));
        EXPECT_EQ(w->LabelZeit[1]->text(), w->LabelZeit[0]->text());
        delete w;
    }
}

// The city clock shows the city's wall time, also when the computer's own zone skips that
// hour; the zone line of the widest offset shows whole.
TEST_F(TimeWindow, CityClockAndZoneLineOfOddOffsets)
{
    setOnline("offline");
    // Chatham's summer runs from the first Sunday of October to the first Sunday of April, so 28
    // March is still inside it: 12.75 plus 1 gives +13.75, and 21:00 UTC becomes 10:45 the next
    // day.
    writeCity(5, "Chatham", "New Zealand", "12.75", 4, 3, 449, 170);
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // 21:00 UTC on 28 March 2026: Kolkata reads 02:30 on the 29th, the hour Berlin skips.
    m_clock->setUtc(utcAt(2026, 3, 28, 21, 0, 0));
    WriteSetting("Listen\\CityList", "", "2");
    FormTime *w = open("2");
    // The texts are read while the Berlin zone is in force and compared only after the old zone is
    // back, so the change of TZ is kept as short as possible.
    const QString kolkata = w->LabelZeit[0]->text();
    w->Cityliste->setCurrentItem(
        w->Cityliste->findItems("Chatham (New Zealand)", Qt::MatchExactly).value(0));
    const QString chatham = w->LabelZeit[0]->text();
    // A null value means TZ was not set at all, which differs from set but empty, so it is removed
    // again instead of being written as empty.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
    EXPECT_EQ(kolkata, "02:30");
    EXPECT_EQ(chatham, "10:45");
    const QLabel *zone = w->Label1[19];
    EXPECT_EQ(zone->text(), AppResources().LoadResString(941) + " : UTC (GMT) +13.75");
    EXPECT_LE(zone->sizeHint().width(), zone->width());
    EXPECT_LE(zone->geometry().right(), w->Bef_Help[2]->geometry().left());
}

// In the south the start falls later in the year than the end: for 2001, 7 October and 25 March.
// The rule texts are 950 plus the rule number, hence 954 and 952. The chosen year affects the
// dates only; the zone line keeps describing the present.
TEST_F(TimeWindow, DaylightSavingDatesOfAChosenYear)
{
    setOnline("offline");
    WriteSetting("Listen\\CityList", "", "3");
    FormTime *w = open("3");
    const QString zoneBefore = w->Label1[19]->text();
    w->Combo1->setEditText("2001");
    EXPECT_EQ(w->Text1->text(), QLocale().toString(QDate(2001, 10, 7), QLocale::LongFormat));
    EXPECT_EQ(w->Text2->text(), QLocale().toString(QDate(2001, 3, 25), QLocale::LongFormat));
    EXPECT_EQ(w->Label1[10]->text(),
              AppResources().LoadResString(939) + " : " + AppResources().LoadResString(954));
    EXPECT_EQ(w->Label1[11]->text(),
              AppResources().LoadResString(940) + " : " + AppResources().LoadResString(952));
    EXPECT_EQ(w->Label1[19]->text(), zoneBefore);
    // A year that is no number changes nothing.
    w->Combo1->setEditText("20x1");
    EXPECT_EQ(w->Text1->text(), QLocale().toString(QDate(2001, 10, 7), QLocale::LongFormat));
    // The year list: three years back, ten ahead, this year chosen.
    EXPECT_EQ(w->Combo1->count(), 14);
    EXPECT_EQ(w->Combo1->itemText(0), "2023");
    EXPECT_EQ(w->Combo1->itemText(3), "2026");
}

// Sorting by country also turns the entries round to "Country (City)". The selection must follow
// the city and not the row: St. John's stays chosen although its place in the list is another.
TEST_F(TimeWindow, CitiesSortedByCountry)
{
    setOnline("offline");
    WriteSetting("Listen\\CityList", "", "4");
    FormTime *w = open("2");
    w->OptionCitySort[1]->setChecked(true);
    QStringList items;
    for (int i = 0; i < w->Cityliste->count(); ++i)
        items << w->Cityliste->item(i)->text();
    EXPECT_EQ(items, (QStringList{"Australia (Sydney)", "Canada (St. John's)", "India (Kolkata)",
                                  "United Kingdom (London)"}));
    EXPECT_EQ(w->Cityliste->currentItem()->text(), "Canada (St. John's)");
    // A stored city that is not listed shows none.
    delete w;
    WriteSetting("Listen\\CityList", "", "99");
    w = open("2");
    EXPECT_EQ(w->Cityliste->currentItem(), nullptr);
    EXPECT_EQ(w->PicMap->marker(), QPoint(0, 0));
    EXPECT_EQ(w->Label1[18]->text(), AppResources().LoadResString(920));
}

// Locale and text library are switched before the window opens, since its captions and numbers are
// made then.
TEST_F(TimeWindow, GermanTextsAndNumbers)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    AppResources().Load(appDir() + "/BR_German.rcc");
    setOnline("offline");
    WriteSetting("Listen\\CityList", "", "2");
    FormTime *w = open("2");
    EXPECT_EQ(w->windowTitle(), "Zeit-Werkzeuge");
    EXPECT_EQ(w->Label1[19]->text(), "Normalzeit : UTC (GMT) +5,5");
    EXPECT_EQ(w->LabelZeit[0]->text(), "17:30");
    EXPECT_EQ(w->Label1[10]->text(), "Beginn : Keine Sommerzeit");
    // A fixed-day rule's text is the German short date.
    double date = 0;
    QString text;
    ASSERT_TRUE(DaylightRuleDate(12, 2026, date, text));
    EXPECT_EQ(text, QLocale().toString(QDate(2026, 3, 21), QLocale::ShortFormat));
    EXPECT_EQ(ReadSetting("Listen\\CityList\\2", "Bias"), "5,5");
    // The fixed captions of one line show whole.
    for (int i = 0; i < 26; ++i) {
        const QLabel *l = w->Label1[size_t(i)];
        // Labels that got other text at run time no longer match their resource and are left out,
        // as are those that may wrap; what remains must fit on one line.
        if (l->text() == AppResources().LoadResString(902 + i) && !l->wordWrap()) {
            EXPECT_LE(l->sizeHint().width(), l->width()) << i << " " << l->text().toStdString();
        }
    }
}

} // namespace

// Pictures of the time tools window on a real display (scripts/screenshots): every tab, the
// world clock showing Sydney.
namespace {

// Runs the same fixture once for each language. Without a picture directory or on the offscreen
// platform it skips before building anything, so an ordinary test run passes it by.
class Screenshots : public TimeWindow, public ::testing::WithParamInterface<ShotLanguage> {
protected:
    void SetUp() override
    {
        m_dir = qEnvironmentVariable("BRONTEL_SCREENSHOT_DIR");
        if (m_dir.isEmpty() || QGuiApplication::platformName() == "offscreen")
            GTEST_SKIP() << "only under scripts/screenshots";
        TimeWindow::SetUp();
        QLocale::setDefault(GetParam().locale());
        AppResources().Load(appDir() + "/" + GetParam().library);
    }
    // The window must be exposed and is then given half a second to finish painting before the
    // picture is saved. A failed assertion ends this helper only, so later pictures are still
    // tried.
    void shoot(QWidget *w, const QString &file)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        QTest::qWait(500);
        ASSERT_TRUE(saveWindowShot(w, QDir(m_dir).filePath(GetParam().file(file))));
    }
    QString m_dir;
};

TEST_P(Screenshots, TimeToolsWindowPages)
{
    // Three seconds before the server's 15:00:00, so the pictures show a small difference instead
    // of zeros.
    m_clock->setUtc(utcAt(2026, 12, 16, 14, 59, 57));
    DaytimeServer srv("61390 26-12-16 15:00:00 00 0 0 8.3 UTC(NIST) *\r\n");
    useServer(srv, 0);
    WriteSetting("Global", "Sync", valueText(QDateTime(QDate(2026, 12, 15), QTime(9, 41, 12))));
    WriteSetting("Global", "SyncTime", "-4");
    WriteSetting("Listen\\CityList", "", "3");
    FormTime *w = open("0");
    ASSERT_NE(w, nullptr);
    w->xTimer1_ThatTime();
    const char *files[] = {"time-tools-sync.png", "time-tools-server.png",
                           "time-tools-world-clock.png", "time-tools-daylight-saving.png"};
    for (int tab = 0; tab < 4; ++tab) {
        RegisterSelect(w, tab);
        // The result on the server tab comes from a single query, so it is made before that tab is
        // pictured.
        if (tab == 1)
            w->TimeServerQueryOnce();
        shoot(w, files[tab]);
    }
}

TEST_P(Screenshots, TimeToolsWindowSaysWhyTheClockIsNotSet)
{
    DaytimeServer srv("Thu Jan 15 13:00:30 2026\r\n");
    useServer(srv, 1);
    m_setter->result = {SystemTime::SelfSynchronised, {}};
    FormTime *w = open("0");
    ASSERT_NE(w, nullptr);
    // The refusal opens a message box, which the sink answers at once; the picture therefore shows
    // the reason in the window itself.
    w->SyncNow();
    shoot(w, "time-tools-refused.png");
}

// The empty first argument leaves the test names without a prefix; shotLanguageName supplies the
// ending that tells the languages apart.
INSTANTIATE_TEST_SUITE_P(, Screenshots, ::testing::ValuesIn(kShotLanguages), shotLanguageName);

} // namespace
