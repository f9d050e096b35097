#include "StatusTestSupport.h"

#include "status/FormAnzeige1.h"
#include "status/ImageElement.h"
#include "status/RateCaption.h"
#include "status/RateLevels.h"
#include "status/ServicePictures.h"

#include <QElapsedTimer>

#include <QPointer>
#include <QTimer>

namespace {

class RateLedsTest : public StatusTest {
protected:
    void rates(int64_t rx, int64_t tx, int32_t speed = 57600) { RateLeds(rx, tx, speed, 0); }
    // One letter per receive LED from the bottom: "o" dark, "R" red, "G" green.
    std::string receiveArc(FormAnzeige1 *w)
    {
        std::string s;
        for (int i = 0; i < 10; ++i) {
            const qint64 k = w->LEDRescv[i]->picture().cacheKey();
            s += k == LevelLedPicture(2).cacheKey()   ? 'R'
                 : k == LevelLedPicture(4).cacheKey() ? 'G'
                                                      : 'o';
        }
        return s;
    }
};

TEST_F(RateLedsTest, ArcsRiseAndFallOneLedPerWait)
{
    FormAnzeige1 *w = FormAnzeige1::Show(nullptr);
    ASSERT_TRUE(w);
    EXPECT_EQ(receiveArc(w), "oooooooooo");
    rates(3600, 0); // level 5: one wait ahead, then LEDs 0-4
    EXPECT_EQ(receiveArc(w), "RRRRRooooo");
    EXPECT_EQ(m_leds->waits, std::vector<int>(6, 15));
    m_leds->waits.clear();
    rates(3600, 0); // unchanged: no wait
    EXPECT_TRUE(m_leds->waits.empty());
    rates(7200, 0);
    EXPECT_EQ(receiveArc(w), "RRRRRRGGGG");
    EXPECT_EQ(m_leds->waits.size(), 6u);
    m_leds->waits.clear();
    rates(1440, 0); // level 2
    EXPECT_EQ(receiveArc(w), "RRoooooooo");
    EXPECT_EQ(m_leds->waits.size(), 9u);
    EXPECT_EQ(w->rateMemory.receiveLevel, 2);
}

TEST_F(RateLedsTest, AWindowClosedDuringTheArcsWaitEndsTheTickThere)
{
    QPointer<FormAnzeige1> w = FormAnzeige1::Show(nullptr);
    ASSERT_TRUE(w);
    // The line drops while the arcs move: the window closes and is deleted in the wait.
    m_leds->whileWaiting = [&] {
        w->close();
        flushDeletes();
    };
    TickReading r;
    r.receiveRate = 3600;
    r.modemSpeed = 57600;
    r.sessionSeconds = 65;
    emit events().ticked(r);
    EXPECT_FALSE(w);
    EXPECT_EQ(m_leds->waits.size(), 1u);
}

TEST_F(RateLedsTest, SendArcShowsSmallTraffic)
{
    FormAnzeige1 *w = FormAnzeige1::Show(nullptr);
    ASSERT_TRUE(w);
    rates(150, 150);
    EXPECT_EQ(w->rateMemory.receiveLevel, 0);
    EXPECT_EQ(w->rateMemory.sendLevel, 1);
}

TEST_F(RateLedsTest, ALostSpeedKeepsTheLastOne)
{
    FormAnzeige1 *w = FormAnzeige1::Show(nullptr);
    ASSERT_TRUE(w);
    rates(3600, 0, 57600);
    rates(7200, 0, 0); // the connection reports no speed either
    EXPECT_EQ(w->rateMemory.receiveLevel, 10);
    EXPECT_EQ(RateLedsHost::instance().rememberedSpeed, 57600);
}

TEST_F(RateLedsTest, CaptionsAreDrawnWhenTheRateChanges)
{
    FormAnzeige1 *w = FormAnzeige1::Show(nullptr);
    ASSERT_TRUE(w);
    const QImage empty = w->Picture2->picture();
    rates(0, 0);
    EXPECT_EQ(w->Picture2->picture(), empty); // nothing shown before the first traffic
    rates(2048, 0);
    const QImage busy = w->Picture2->picture();
    EXPECT_NE(busy, empty);
    rates(2048, 0);
    EXPECT_EQ(w->Picture2->picture(), busy);
    rates(0, 0); // "idle" once the rate has been above 0
    EXPECT_NE(w->Picture2->picture(), busy);
    EXPECT_NE(w->Picture2->picture(), empty);
}
} // namespace

TEST_F(RateLedsTest, TheWaitsLetEventsRunAndATickMeanwhileLeavesTheArcsAlone)
{
    ProcessInstance<RateLedsHost>::set(std::make_unique<RateLedsHost>()); // real waits
    FormAnzeige1 *w = FormAnzeige1::Show(nullptr);
    ASSERT_TRUE(w);
    bool ranInside = false;
    QTimer::singleShot(0, [&] {
        ranInside = true;
        rates(1440, 2048); // the next tick while the arcs step
        EXPECT_EQ(w->rateMemory.receiveRate, 1440);
    });
    rates(7200, 0);
    EXPECT_TRUE(ranInside);
    // The arcs show the first call's levels; the second one's arrive with the next tick.
    EXPECT_EQ(receiveArc(w), "RRRRRRGGGG");
    EXPECT_EQ(w->rateMemory.receiveLevel, 10);
    rates(1440, 0);
    EXPECT_EQ(receiveArc(w), "RRoooooooo");
}

TEST_F(RateLedsTest, AWindowClosedDuringTheWaitsEndsTheSteps)
{
    ProcessInstance<RateLedsHost>::set(std::make_unique<RateLedsHost>());
    QPointer<FormAnzeige1> w = FormAnzeige1::Show(nullptr);
    ASSERT_TRUE(w);
    QTimer::singleShot(0, [&] { delete w.data(); });
    rates(7200, 7200);
    EXPECT_FALSE(w);
    rates(3600, 0); // no window: nothing
}

TEST_F(RateLedsTest, EveryStepIsPaintedInItsOwnWaitWithTheStateOfThatStep)
{
    ProcessInstance<RateLedsHost>::set(std::make_unique<RateLedsHost>()); // real waits
    FormAnzeige1 *w = FormAnzeige1::Show(nullptr);
    ASSERT_TRUE(w);
    QCoreApplication::processEvents(); // the first paint of the new window
    struct Paint {
        int led;
        bool lit;
        qint64 ms;
    };
    std::vector<Paint> paints;
    QElapsedTimer clock;
    struct Paints : QObject {
        FormAnzeige1 *w;
        std::vector<Paint> *paints;
        QElapsedTimer *clock;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                for (int i = 0; i < 10; ++i)
                    if (o == w->LEDRescv[i])
                        paints->push_back({i,
                                           w->LEDRescv[i]->picture().cacheKey() !=
                                               LevelLedPicture(rateLedPicture(i, false)).cacheKey(),
                                           clock->elapsed()});
            return false;
        }
    } filter;
    filter.w = w;
    filter.paints = &paints;
    filter.clock = &clock;
    for (ImageElement *led : w->LEDRescv)
        led->installEventFilter(&filter);
    clock.start();
    rates(7200, 0); // level 10: a wait, then LEDs 0 to 9 lit one per wait
    rates(1440, 0); // level 2: a wait at LED 9, then LEDs 9 to 2 dark again
    for (ImageElement *led : w->LEDRescv)
        led->removeEventFilter(&filter);
    std::vector<std::pair<int, bool>> shown;
    for (const Paint &p : paints)
        shown.emplace_back(p.led, p.lit);
    std::vector<std::pair<int, bool>> steps;
    for (int i = 0; i < 10; ++i)
        steps.emplace_back(i, true);
    for (int i = 9; i >= 2; --i)
        steps.emplace_back(i, false);
    EXPECT_EQ(shown, steps);
    // One step's state on the screen for a whole wait before the next one is painted.
    for (size_t i = 1; i < paints.size(); ++i)
        EXPECT_GE(paints[i].ms - paints[i - 1].ms, kRateLedStepWaitMs - 1) << i;
}
