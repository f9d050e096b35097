/*
 * Checks the status window from outside: its shape, the sliding pages, the LED counters, the icons
 * and the caption. Most tests set appState(), RunningSettings() or a stored setting, open the
 * window and then compare what it shows. Later changes to the state take effect only through a
 * call such as REGIONEN, Statusfenster_INIT or a timer handler, or through a signal from events().
 * The timer handlers are called directly, while the page slide runs in real time. Closing only
 * schedules the deletion, so flushDeletes has to run before a test can expect the window to be
 * gone.
 */
#include "StatusTestSupport.h"

#include <QFile>
#include <QTimer>

#include <sqlite3.h>

#include "dialup/ConnectionEvents.h"
#include "platform/store/RegistryStore.h"
#include "platform/system/Clock.h"
#include "platform/system/TimerObject.h"
#include "services/SettingsStore.h"
#include "services/SwatchBeats.h"
#include "status/ClickLabel.h"
#include "status/FormAnzeige1.h"
#include "status/ImageElement.h"
#include "status/LEDCounter.h"
#include "status/LedBank.h"
#include "status/LedStrip.h"
#include "status/LimitBar.h"
#include "status/PageSlide.h"
#include "status/ServicePictures.h"
#include "status/ShellWindows.h"
#include "ui/CaptionImage.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimeZone>

namespace {

// Returns the same instant on every call, so that a text made from the time can be compared
// exactly.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime t) : m_t(std::move(t)) {}
    int64_t msecsSinceEpoch() const override { return m_t.toMSecsSinceEpoch(); }

private:
    QDateTime m_t;
};

class FormAnzeige1Test : public StatusTest {
protected:
    FormAnzeige1 *open() { return FormAnzeige1::Show(nullptr); }
};

TEST_F(FormAnzeige1Test, ShapeHoldsCaptionDialAndCpuCircle)
{
    // The first argument is the rolled-up state, the second the CPU dial. Rolled up, the dial is
    // left out even though its argument is true, as the points at (28, 216) and (4, 216) show.
    const QRegion full = FormAnzeige1::shapeFor(false, true);
    const QRegion noCpu = FormAnzeige1::shapeFor(false, false);
    const QRegion bar = FormAnzeige1::shapeFor(true, true);
    struct Point {
        QPoint p;
        bool full, noCpu, bar;
    };
    // The points lie in pairs on both sides of an edge, such as x 3 and 2 at the left of the dial,
    // so a shift by one pixel is noticed.
    const Point points[] = {
        {{0, 0}, true, true, true},        // caption bar
        {{186, 21}, true, true, true},     // its last pixel
        {{187, 22}, true, true, true},     // one beyond, as the rectangle is given
        {{93, 115}, true, true, false},    // middle of the dial
        {{3, 115}, true, true, false},     // dial, 5 pixels beyond the circle at the left
        {{2, 115}, false, false, false},   // just outside
        {{183, 115}, true, true, false},   // right edge
        {{184, 115}, false, false, false}, // just outside
        {{93, 205}, true, true, false},    // bottom of the dial
        {{93, 206}, false, false, false},  // below it
        {{28, 216}, true, false, false},   // middle of the CPU dial
        {{4, 216}, true, false, false},    // left of the CPU dial
        {{186, 243}, false, false, false}, // lower right corner
    };
    for (const Point &c : points) {
        EXPECT_EQ(full.contains(c.p), c.full) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(noCpu.contains(c.p), c.noCpu) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(bar.contains(c.p), c.bar) << c.p.x() << "," << c.p.y();
    }
}

TEST_F(FormAnzeige1Test, RollUpLeavesTheCaptionBarAndUnrollingFollowsAnzCpu)
{
    FormAnzeige1 *w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->shape(), FormAnzeige1::shapeFor(false, true));
    w->REGIONEN(true);
    EXPECT_EQ(w->shape(), FormAnzeige1::shapeFor(true, true));
    EXPECT_EQ(w->size(), QSize(187, 244)); // the window keeps its size
    // Changing the setting alone does not touch the shape; the next REGIONEN call reads it.
    RunningSettings().AnzCPU = false;
    w->REGIONEN();
    EXPECT_EQ(w->shape(), FormAnzeige1::shapeFor(false, false));
    EXPECT_EQ(w->mask(), w->shape());
}

// Where the window system takes the shape for the input area alone (Wayland), the window
// shows what it and its children paint: the children keep to the shape too.
TEST_F(FormAnzeige1Test, ItsChildrenKeepToTheShapeWhereTheWindowSystemDoesNotCut)
{
    FormAnzeige1 *w = open();
    ASSERT_TRUE(w);
    w->TimerCPU_ThatTime();
    auto shown = [w] {
        // Starting fully transparent, a pixel with alpha 0 afterwards is one that no child has
        // painted.
        QImage image(w->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // The flags leave out the window's own background and its mask, so whatever is cut off in
        // the image was cut by the children themselves.
        w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::IgnoreMask);
        return image;
    };
    // The two flags tell whether something is painted at the point while the window is unrolled
    // and while it is rolled up.
    struct Point {
        QPoint p;
        bool unrolled, rolledUp;
    };
    const Point points[] = {
        {{2, 190}, false, false},  // the CPU dial's square, outside its circle
        {{51, 239}, false, false}, // and its lower right corner
        {{27, 215}, true, false},  // the middle of the CPU dial
        {{93, 120}, true, false},  // the traffic graph
        {{60, 50}, true, false},   // the volume strip
        {{10, 10}, true, true},    // the caption bar
    };
    const auto expectShown = [&](bool rolledUp, const char *state) {
        const QImage image = shown();
        for (const Point &c : points)
            EXPECT_EQ(qAlpha(image.pixel(c.p)) != 0, rolledUp ? c.rolledUp : c.unrolled)
                << state << c.p.x() << "," << c.p.y();
    };
    // The third round makes sure that the children get their full area back after rolling up.
    expectShown(false, "");
    w->REGIONEN(true);
    expectShown(true, "rolled up ");
    w->REGIONEN(false);
    expectShown(false, "unrolled ");
}

TEST_F(FormAnzeige1Test, LoadOpensWithTimersTextsAndTheStoredPage)
{
    // Has to be stored before the window opens, because the page is read while loading.
    WriteSetting(QStringLiteral("Compatibility"), QStringLiteral("mitte"), QStringLiteral("2"));
    FormAnzeige1 *w = open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(appState().StatusWindowOpen);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->TimerBEAT->Interval(), 1500);
    EXPECT_EQ(w->TimerANIM->Interval(), 5000);
    EXPECT_EQ(w->TimerCPU->Interval(), 500);
    EXPECT_EQ(w->currentPage(), 2);
    // Each page is 100 pixels wide, so page 2 puts the strip at -200.
    EXPECT_EQ(w->stripX(), -200);
    EXPECT_EQ(w->Bef_Anz[2]->tag, "aktiv");
    EXPECT_TRUE(w->Bef_Anz[0]->tag.isEmpty());
    EXPECT_EQ(w->Label1[7]->text(), "h");
    EXPECT_EQ(w->Label1[5]->text(), "min");
    EXPECT_EQ(w->Label1[12]->text(), "sec");
    EXPECT_EQ(w->Label1[2]->text(), "Month");
    EXPECT_EQ(w->Label1[8]->text(), "Session");
    EXPECT_EQ(w->Bef_Anz[1]->toolTip(), "This month, all connections");
    EXPECT_EQ(w->Label1[4]->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(w->Bef_Anz[2]->palette().color(QPalette::WindowText), QColor(0, 192, 0));
    EXPECT_TRUE(m_wm->calls().contains(QStringLiteral("topmost FormAnzeige1 on")));
    // The window is still there after close(); flushDeletes removes it, and then current() gives
    // null.
    w->close();
    flushDeletes();
    EXPECT_FALSE(appState().StatusWindowOpen);
    EXPECT_EQ(FormAnzeige1::current(), nullptr);
}

TEST_F(FormAnzeige1Test, StoredPagesThatAreNoPageOpenPageZero)
{
    // "7" and "-1" are numbers but no pages, "zwei" is no number, and "1,5" is read with a decimal
    // comma.
    for (const char *stored : {"7", "-1", "zwei", "1,5"}) {
        WriteSetting(QStringLiteral("Compatibility"), QStringLiteral("mitte"),
                     QString::fromLatin1(stored));
        FormAnzeige1 *w = open();
        ASSERT_TRUE(w);
        const int expected = QByteArray(stored) == "1,5" ? 2 : 0; // 1.5 rounds to even
        EXPECT_EQ(w->currentPage(), expected) << stored;
        EXPECT_EQ(w->stripX(), -100 * expected) << stored;
        // Deleted at once instead of closed, so that the next round loads a new window with the
        // next stored value.
        delete w;
    }
}

TEST_F(FormAnzeige1Test, PageButtonSlidesAtAPixelPer5MsOnceAFrameAndStoresThePage)
{
    WriteSetting(QStringLiteral("Compatibility"), QStringLiteral("mitte"), QStringLiteral("2"));
    FormAnzeige1 *w = open();
    ASSERT_TRUE(w);
    struct Move {
        int x;
        qint64 ms;
    };
    std::vector<Move> moves;
    QElapsedTimer clock;
    struct Moves : QObject {
        std::vector<Move> *moves;
        QElapsedTimer *clock;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            // The widget already has its new position when the Move event arrives, so x() gives
            // the place it moved to. Returning false lets the event go on to the widget.
            if (e->type() == QEvent::Move)
                moves->push_back({static_cast<QWidget *>(o)->x(), clock->elapsed()});
            return false;
        }
    } filter;
    filter.moves = &moves;
    filter.clock = &clock;
    w->Picture1[1]->installEventFilter(&filter);
    // The slide runs on a real timer; events run meanwhile.
    bool ranInside = false;
    // This can only run if selectPage handles events while it slides, since control does not
    // return to the test before the slide has ended.
    QTimer::singleShot(0, [&] { ranInside = true; });
    clock.start(); // before the slide's own clock: never behind it
    w->selectPage(1);
    const qint64 took = clock.elapsed();
    w->Picture1[1]->removeEventFilter(&filter);
    EXPECT_TRUE(ranInside);
    EXPECT_EQ(w->stripX(), -100);
    // Both pictures stand at the strip's position, so they have moved together.
    EXPECT_EQ(w->Picture1[0]->x(), -100);
    EXPECT_EQ(w->Picture1[1]->x(), -100);
    // 100 pixels take half a second, in moves of the pixels due at each frame.
    EXPECT_GE(took, 500);
    ASSERT_FALSE(moves.empty());
    // Fewer than 50 moves for 100 pixels means that a move covers more than two pixels on average.
    EXPECT_LT(moves.size(), 50u);
    EXPECT_EQ(moves.back().x, -100);
    // The slide starts from page 2 at -200, so even the first recorded move has to lie to the
    // right of that.
    int last = -200;
    for (const Move &m : moves) {
        EXPECT_GT(m.x, last); // always towards the page, never beyond it
        EXPECT_LE(m.x, -100);
        // m.x + 200 is the number of pixels covered so far. At 5 ms per pixel, a move seen after
        // 50 ms may have covered 10 at most, so x may be no more than -190.
        EXPECT_LE(m.x + 200, m.ms / PageSlide::kPixelMs); // never ahead of the pixel clock
        last = m.x;
    }
    EXPECT_EQ(ReadSetting(QStringLiteral("Compatibility"), QStringLiteral("mitte")), "1");
}

TEST_F(FormAnzeige1Test, TheSlideIsPaintedOncePerFrameNotPerPixel)
{
    FormAnzeige1 *w = open();
    ASSERT_TRUE(w);
    // One count for the window and the picture together, so repainting either of them for every
    // pixel would break the limit below.
    int paints = 0;
    struct Paints : QObject {
        int *paints;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++*paints;
            return false;
        }
    } counter;
    counter.paints = &paints;
    w->installEventFilter(&counter);
    w->Picture1[0]->installEventFilter(&counter);
    w->selectPage(2); // 200 pixels
    w->removeEventFilter(&counter);
    w->Picture1[0]->removeEventFilter(&counter);
    EXPECT_EQ(w->stripX(), -200);
    // Without this check, a slide that never painted would pass the upper limit too.
    EXPECT_GT(paints, 0);
    EXPECT_LT(paints, 200);
}

TEST_F(FormAnzeige1Test, ThePageIsStoredOnlyWhenItChanged)
{
    FormAnzeige1 *w = open();
    ASSERT_TRUE(w);
    // Stores the page once before counting starts: the trigger below sees updates only, so the row
    // has to exist already.
    w->selectPage(1);
    // Every change of a stored value from now on is counted.
    const QString file = RegistryStore::instance().file();
    // The trigger sits in the database file itself, so it counts the store's writes although the
    // test uses a connection of its own.
    ASSERT_TRUE(runSql(file, "CREATE TABLE writes(n); "
                             "CREATE TRIGGER counted AFTER UPDATE ON vals "
                             "BEGIN INSERT INTO writes VALUES(1); END;"));
    const auto writes = [&] {
        sqlite3 *db = nullptr;
        sqlite3_stmt *st = nullptr;
        // Stays -1 if a step fails, so a failed query cannot pass for "no writes".
        int n = -1;
        if (sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT count(*) FROM writes", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        // The statement has to go before the connection, because sqlite3_close refuses while one
        // is still open. Both calls accept null.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return n;
    };
    w->selectPage(1); // the same page again
    EXPECT_EQ(writes(), 0);
    w->selectPage(0);
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(ReadSetting(QStringLiteral("Compatibility"), QStringLiteral("mitte")), "0");
}

TEST_F(FormAnzeige1Test, ASelectionDuringASlideWinsAtTheEnd)
{
    FormAnzeige1 *w = open();
    ASSERT_TRUE(w);
    bool asked = false;
    // Calls selectPage(0) from within the running slide to page 2, once Picture1[0] has passed a
    // quarter of its 200 pixels. The asked flag is set before that call, because the nested call
    // can move the picture again and come back into this filter.
    struct Midway : QObject {
        FormAnzeige1 *w;
        bool *asked;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Move && static_cast<QWidget *>(o)->x() <= -50 && !*asked) {
                *asked = true;
                w->selectPage(0);
            }
            return false;
        }
    } midway;
    midway.w = w;
    midway.asked = &asked;
    w->Picture1[0]->installEventFilter(&midway);
    w->selectPage(2);
    w->Picture1[0]->removeEventFilter(&midway);
    EXPECT_TRUE(asked);
    // Both calls have returned here; the outer one must not carry on to page 2 after the inner one
    // chose page 0.
    EXPECT_EQ(w->stripX(), 0);
    EXPECT_EQ(w->currentPage(), 0);
}

TEST_F(FormAnzeige1Test, PageCyclingRunsOneTwoOneZero)
{
    FormAnzeige1 *w = open();
    ASSERT_TRUE(w);
    // The window's own timer stays out of it, however slowly the slides run.
    w->TimerANIM->setInterval(0);
    std::vector<int> pages;
    // Six turns from page 0 cover a whole round and the start of the next, so both turning points
    // are passed: down again after 2, up again after 0.
    for (int i = 0; i < 6; ++i) {
        w->TimerANIM_ThatTime();
        pages.push_back(w->currentPage());
    }
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 1, 0, 1, 2}));
    // With the setting off the handler does nothing; otherwise the next page after 2 would be 1.
    RunningSettings().StatusANIM = false;
    w->TimerANIM_ThatTime();
    EXPECT_EQ(w->currentPage(), 2);
}

TEST_F(FormAnzeige1Test, CountersStartAtZeroAndRedrawInAnotherColour)
{
    FormAnzeige1 *w = open();
    ASSERT_TRUE(w);
    LEDCounter &c = w->LEDBytSession();
    // At zero the leading places are blank, with a single 0 in place 2 and the unit in place 5.
    // 1024 then becomes 1 with the next unit.
    EXPECT_EQ(c.shown(0).kind, LedGlyph::Blank);
    EXPECT_EQ(c.shown(2), LedGlyph::digit(0));
    EXPECT_EQ(c.shown(5), LedGlyph::unit(0));
    LED_Byte(1024, c);
    EXPECT_EQ(c.shown(2), LedGlyph::digit(1));
    EXPECT_EQ(c.unitTag(), 1);
    LedStrip &strip = c.strip();
    // The strip's elements are found by their place, because the counter does not tell which one
    // shows the unit.
    const QRect unitRect(69, 12, 23, 17);
    int unitElement = -1;
    for (int e = 0; e < strip.elementCount(); ++e)
        if (strip.elementRect(e) == unitRect)
            unitElement = e;
    // Stops the test if no element has that place, before -1 is used as an index.
    ASSERT_GE(unitElement, 0);
    // Equal cache keys mean that both are the same shared picture, which is stricter than equal
    // pixels.
    EXPECT_EQ(strip.picture(unitElement).cacheKey(), LedBank::current().unit[1].cacheKey());

    // From here on LedBank::current() stands for the new colour, so the comparisons below no
    // longer mean the picture drawn before.
    RunningSettings().LEDColor = 3;
    LED_Byte(1024, c); // unchanged value: nothing is drawn
    EXPECT_NE(strip.picture(unitElement).cacheKey(), LedBank::current().unit[1].cacheKey());
    w->Statusfenster_INIT(); // -1 draws the held value in the new colour
    EXPECT_EQ(strip.picture(unitElement).cacheKey(), LedBank::current().unit[1].cacheKey());
    // The -1 only asks for a redraw and must not replace the held value.
    EXPECT_EQ(c.tag(), 1024);
}

TEST_F(FormAnzeige1Test, VolumeDigitsCarryTheirToolTip)
{
    FormAnzeige1 *w = open();
    ASSERT_TRUE(w);
    LED_Byte(12.5, w->LEDBytMonth());
    EXPECT_EQ(w->LEDBytMonth().toolTip(0), "");
    EXPECT_EQ(w->LEDBytMonth().toolTip(1), "Volume: 12,5 Byte");
    // No new value is drawn after the language change, yet the tool tip changes: its first word is
    // looked up when the tip is asked for, and only the volume is kept.
    LanguageIndex() = 2;
    EXPECT_EQ(w->LEDBytMonth().toolTip(4), "Volumen: 12,5 Byte");
    LanguageIndex() = 3;
    EXPECT_EQ(w->LEDBytMonth().toolTip(4), "???12,5 Byte");
    LED_Byte(2e12, w->LEDBytMonth()); // dashes keep the last tool tip
    EXPECT_EQ(w->LEDBytMonth().shown(5).kind, LedGlyph::Dash);
    EXPECT_EQ(w->LEDBytMonth().toolTip(4), "???12,5 Byte");
}

TEST_F(FormAnzeige1Test, TimeCountersByKind)
{
    FormAnzeige1 *w = open();
    ASSERT_TRUE(w);
    // 3725 seconds are 01:02:05, so places 1 and 5 show 1 and 5. 360000 are 100 hours, which fills
    // the first of three hour places. 5400 are 001:30 on the provider's counter, so the 1 stands
    // in place 2 and the 3 in place 3.
    LEDTime(3725, *w->timeCounter(0));
    LEDTime(360000, *w->timeCounter(2));
    LEDTime(5400, *w->timeCounter(1));
    EXPECT_EQ(w->timeCounter(0), &w->LEDSession());
    EXPECT_EQ(w->timeCounter(1), &w->LEDmonthProv());
    EXPECT_EQ(w->timeCounter(2), &w->LEDmonth());
    EXPECT_EQ(w->timeCounter(3), nullptr);
    EXPECT_EQ(w->LEDSession().shown(1), LedGlyph::digit(1));
    EXPECT_EQ(w->LEDSession().shown(5), LedGlyph::digit(5));
    EXPECT_EQ(w->LEDmonth().shown(0), LedGlyph::digit(1));
    EXPECT_EQ(w->LEDmonthProv().shown(2), LedGlyph::digit(1));
    EXPECT_EQ(w->LEDmonthProv().shown(3), LedGlyph::digit(3));
}

TEST_F(FormAnzeige1Test, FollowsEachTickWhileItIsOpen)
{
    FormAnzeige1 *w = open();
    ASSERT_TRUE(w);
    // The six counter values all differ, so two counters that were mixed up would be noticed.
    TickReading r;
    r.sample.ConnectionName = "T-Online";
    r.sample.CPU = 42;
    r.receiveRate = 2000;
    r.sendRate = 120;
    r.modemSpeed = 56000;
    r.sessionSeconds = 10;
    r.entryMonthSeconds = 610;
    r.allMonthSeconds = 7210;
    r.sessionBytes = 2060;
    r.entryMonthBytes = 2160;
    r.allMonthBytes = 3060;
    emit events().ticked(r);
    EXPECT_EQ(w->LEDSession().tag(), 10);
    EXPECT_EQ(w->LEDmonthProv().tag(), 610);
    EXPECT_EQ(w->LEDmonth().tag(), 7210);
    EXPECT_EQ(w->LEDBytSession().tag(), 2060);
    EXPECT_EQ(w->LEDBytMonthProv().tag(), 2160);
    EXPECT_EQ(w->LEDBytMonth().tag(), 3060);
    EXPECT_EQ(w->rateMemory.receiveRate, 2000);
    EXPECT_EQ(w->rateMemory.sendRate, 120);
    EXPECT_EQ(w->windowTitle(), "Status - " + QCoreApplication::applicationName());
    for (QLabel *value : w->WERTE)
        EXPECT_EQ(value->text(), "T-Online");
    // The dial shows the reading's processor load at its next turn.
    RunningSettings().AnzCPU = true;
    w->TimerCPU_ThatTime();
    EXPECT_EQ(w->CPUMeter2[0]->text(), "42");

    // The idle icon blinks while the line is idle, else shows the idle warning's setting.
    QStringList pictures;
    // Notes the icon's index and the picture's name as one text, so "2!zz_rt" is icon 2 with
    // "!zz_rt".
    QObject::connect(w, &FormAnzeige1::servicePictureSet,
                     [&](int32_t i, const QString &p) { pictures << QString::number(i) + p; });
    // While idle, the second argument picks the phase of the blinking. Once the line is busy, this
    // setting decides between "!zz_dgn" and "!zz_drt".
    RunningSettings().LeerLaufMSG_ON = true;
    emit events().lineActivity(true, true);
    emit events().lineActivity(true, false);
    emit events().lineActivity(false, true);
    RunningSettings().LeerLaufMSG_ON = false;
    emit events().lineActivity(false, false);
    EXPECT_EQ(pictures, QStringList({"2!zz_rt", "2!zz_ge", "2!zz_dgn", "2!zz_drt"}));
    EXPECT_EQ(w->ServicePic[2]->picture().cacheKey(), ServicePicture("!zz_drt").cacheKey());

    // Minimised, the caption shows the rates in the user's number format; closed, the window
    // follows no more ticks.
    w->showMinimized();
    emit events().ticked(r);
    // 2000 / 1024 is 1.953, shown as 1,95kB/s; 120 is below 1024 and stays in bytes.
    EXPECT_EQ(w->windowTitle(), "1,95kB/s / 120 Byte/s");
    QPointer<FormAnzeige1> closed(w);
    // Another value than before, so a window that still listened would show 20 instead of 10.
    r.sessionSeconds = 20;
    w->close();
    // No flushDeletes has run yet, so the closed window can still be asked for its counter.
    ASSERT_TRUE(closed); // deleted later
    emit events().ticked(r);
    EXPECT_EQ(closed->LEDSession().tag(), 10);
}

TEST_F(FormAnzeige1Test, CaptionShowsTheInternetTime)
{
    // Internet time counts from midnight at UTC+1, so 23:00 UTC is beat 0. The clock is replaced
    // before the window opens, so its caption never sees the real time.
    ScopedInstance<Clock> clock(std::make_unique<FixedClock>(
        QDateTime(QDate(2024, 5, 1), QTime(23, 0, 0), QTimeZone::utc())));
    EXPECT_EQ(SwatchBeats(), 0);
    FormAnzeige1 *w = open();
    ASSERT_TRUE(w);
    w->PaintStatusCaption();
    const QImage &bar = w->captionPicture();
    EXPECT_EQ(bar.size(), QSize(187, 22));
    EXPECT_EQ(bar.pixelColor(0, 0), QColor(255, 255, 255));
    EXPECT_EQ(bar.pixelColor(186, 21), QColor(132, 132, 132));
    EXPECT_EQ(bar.pixelColor(4, 5), QColor(239, 239, 239)); // first grip line at y 5
    EXPECT_EQ(w->imgRollup->pos(), QPoint(140, 5));
    EXPECT_EQ(w->imgClose->pos(), QPoint(170, 5));
}

TEST_F(FormAnzeige1Test, AltF4ClosesEscDoesNot)
{
    FormAnzeige1 *w = open();
    ASSERT_TRUE(w);
    QPointer<FormAnzeige1> p(w);
    // The keys are sent as releases, straight to the window and without the window system, which
    // might handle Alt+F4 itself.
    QKeyEvent esc(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &esc);
    flushDeletes();
    ASSERT_TRUE(p);
    // A further modifier must keep the window open, so testing for Alt alone in the handler would
    // not be enough.
    QKeyEvent altShiftF4(QEvent::KeyRelease, Qt::Key_F4, Qt::AltModifier | Qt::ShiftModifier);
    QCoreApplication::sendEvent(w, &altShiftF4);
    // Pending deletions run after each key, so a window closed by the wrong key would already be
    // gone at the next check.
    flushDeletes();
    ASSERT_TRUE(p);
    QKeyEvent altF4(QEvent::KeyRelease, Qt::Key_F4, Qt::AltModifier);
    QCoreApplication::sendEvent(w, &altF4);
    flushDeletes();
    EXPECT_FALSE(p);
    EXPECT_FALSE(appState().StatusWindowOpen);
}

TEST_F(FormAnzeige1Test, LimitBarFollowsTheConnectedEntrysLimits)
{
    // With volume and time limits both active the bar shows "ALARM2"; with the volume limit alone
    // it shows "ALARM1".
    appState().CurrentAlarmLimit.AlarmActiv = true;
    appState().CurrentAlarmLimit.VolActiv = true;
    appState().CurrentAlarmLimit.ZeitActiv = true;
    FormAnzeige1 *w = open();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->PicALARM->isHidden());
    EXPECT_EQ(w->PicALARM->picture().cacheKey(), ServicePicture("ALARM2").cacheKey());
    appState().CurrentAlarmLimit.ZeitActiv = false;
    w->Statusfenster_INIT();
    EXPECT_EQ(w->PicALARM->picture().cacheKey(), ServicePicture("ALARM1").cacheKey());
    appState().CurrentAlarmLimit.AlarmActiv = false;
    w->Statusfenster_INIT();
    EXPECT_TRUE(w->PicALARM->isHidden());
    appState().CurrentAlarmLimit.AlarmActiv = true;
    w->Statusfenster_INIT(); // a hidden bar stays hidden
    EXPECT_TRUE(w->PicALARM->isHidden());
}

TEST_F(FormAnzeige1Test, ServiceIconsShowTheirStates)
{
    // The clock icon has three states here: "!Uhr_gn" once the time was set today, "!Uhr_drt" with
    // the setting off, and "!Uhr_rt" after a refusal, which also supplies the tool tip.
    appState().SyncedToday = true;
    RunningSettings().LeerLaufMSG_ON = false;
    FormAnzeige1 *w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ServicePic[0]->picture().cacheKey(), ServicePicture("!Brief_drt").cacheKey());
    EXPECT_EQ(w->ServicePic[1]->picture().cacheKey(), ServicePicture("!Uhr_gn").cacheKey());
    EXPECT_EQ(w->ServicePic[2]->picture().cacheKey(), ServicePicture("!zz_drt").cacheKey());
    // Both are changed, because a sync already done today would be a state of its own.
    appState().SyncedToday = false;
    RunningSettings().ATime = false;
    w->Statusfenster_INIT();
    EXPECT_EQ(w->ServicePic[1]->picture().cacheKey(), ServicePicture("!Uhr_drt").cacheKey());
    EXPECT_TRUE(w->ServicePic[1]->toolTip().isEmpty());
    // The system refused to set the clock in this run: the failure, and why.
    appState().SyncRefusal = "no right";
    RunningSettings().ATime = true;
    w->Statusfenster_INIT();
    EXPECT_EQ(w->ServicePic[1]->picture().cacheKey(), ServicePicture("!Uhr_rt").cacheKey());
    EXPECT_EQ(w->ServicePic[1]->toolTip(), "no right");
}

TEST_F(FormAnzeige1Test, IdleIconOpensTheSettingsOnTheIdlePage)
{
    int options = 0;
    // Replaces the real way of opening the settings with a counter, so no window appears.
    shellWindows().showFormOption = [&] { ++options; };
    FormAnzeige1 *w = open();
    ASSERT_TRUE(w);
    emit w->ServicePic[2]->clicked();
    EXPECT_EQ(options, 1);
    // The page to open is handed over in appState(), not as an argument of the call.
    EXPECT_EQ(appState().MarkerOption, "3");
    // The hook refers to a local variable of this test, so it has to be taken out before the test
    // ends.
    ShellWindows::reset();
}
} // namespace

namespace {
// The drag has to follow the cursor position given by m_wm, not the one in the mouse events: those
// stay at (20, 10) throughout, so a window that used them would not move.
TEST_F(FormAnzeige1Test, CaptionBarDragFollowsTheScreenCursor)
{
    FormAnzeige1 *w = open();
    ASSERT_TRUE(w);
    w->move(100, 100);
    // Read back instead of assumed, so the test does not depend on the window landing exactly
    // where it was asked to.
    const QPoint start = w->pos();
    m_wm->setCursorPos({300, 300});
    QTest::mousePress(w->picCaption, Qt::LeftButton, {}, QPoint(20, 10));
    m_wm->setCursorPos({340, 290});
    // The event says that the left button is held. It is sent again after the release, so only the
    // release itself can have ended the drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 10), QPointF(20, 10), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->picCaption, &move);
    QTest::mouseRelease(w->picCaption, Qt::LeftButton, {}, QPoint(20, 10));
    // The cursor went from (300, 300) to (340, 290), so the window moves by 40 and -10.
    EXPECT_EQ(w->pos(), start + QPoint(40, -10));
    m_wm->setCursorPos({400, 400});
    QCoreApplication::sendEvent(w->picCaption, &move); // released: no more moving
    EXPECT_EQ(w->pos(), start + QPoint(40, -10));
}
} // namespace
