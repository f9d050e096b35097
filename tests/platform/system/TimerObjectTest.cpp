#include "platform/system/TimerObject.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs a nested event loop for ms milliseconds, as a message box waits.
void waitNested(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct NestedTicks {
    int ticks = 0;     // every tick raised
    int innermost = 0; // the ticks raised while every wait of `waits` runs
};

// A 50 ms timer whose handler, from tick `from` on, waits in a nested loop of waits[0] ms, and
// when raised again meanwhile, one level deeper for waits[1] ms, and so on. The timer stops
// when the outermost wait is over.
NestedTicks tickWhileWaiting(int from, const std::vector<int> &waits)
{
    TimerObject t;
    NestedTicks n;
    size_t depth = 0;
    QObject::connect(&t, &TimerObject::ThatTime, [&] {
        ++n.ticks;
        if (depth >= waits.size()) {
            ++n.innermost;
            return;
        }
        if (n.ticks < from)
            return;
        ++depth;
        waitNested(waits[depth - 1]);
        --depth;
        if (depth == 0)
            t.setInterval(0);
    });
    t.setInterval(50);
    QElapsedTimer clock;
    clock.start();
    while (t.Interval() > 0 && clock.elapsed() < 5000)
        waitNested(20);
    return n;
}

TEST(TimerObject, GoesOnWhileItsHandlerWaitsInANestedLoop)
{
    const NestedTicks n = tickWhileWaiting(1, {700});
    // About 13 ticks are due during the 700 ms; coarse timers may bunch a few.
    EXPECT_GE(n.innermost, 6);
    EXPECT_EQ(n.ticks, n.innermost + 1);
}

TEST(TimerObject, GoesOnWhileALaterHandlerWaitsInANestedLoop)
{
    const NestedTicks n = tickWhileWaiting(3, {700});
    EXPECT_GE(n.innermost, 6);
    EXPECT_LE(n.innermost, 16);
    EXPECT_EQ(n.ticks, n.innermost + 3);
}

TEST(TimerObject, GoesOnWhileANestedHandlerWaitsAgain)
{
    // The second handler waits 600 ms of the first one's 900: ticks come in both waits.
    EXPECT_GE(tickWhileWaiting(3, {900, 600}).innermost, 5);
}

TEST(TimerObject, AHandlerThatWaitsBrieflyInsideAWaitingOneGetsNoTickAtOnce)
{
    // The first handler after the start waits long (a message box); each tick raised meanwhile
    // waits a little (a drawing that lets events run), well within the interval: no tick
    // comes in there. A standby left running would add one to nearly every tick; a busy
    // machine may stretch a short wait past the next time-out now and then.
    TimerObject t;
    int depth = 0;
    int ticks = 0;
    int deeper = 0; // ticks raised inside a short wait
    QObject::connect(&t, &TimerObject::ThatTime, [&] {
        ++ticks;
        if (depth >= 2) {
            ++deeper;
            return;
        }
        ++depth;
        waitNested(depth == 1 ? 1500 : 10);
        --depth;
        if (depth == 0)
            t.setInterval(0);
    });
    t.setInterval(150);
    QElapsedTimer clock;
    clock.start();
    while (t.Interval() > 0 && clock.elapsed() < 5000)
        waitNested(20);
    EXPECT_GE(ticks, 6);
    EXPECT_LE(deeper, 3);
}

TEST(TimerObject, StopsFromItsHandlerAndMayBeDeletedThere)
{
    auto *t = new TimerObject;
    int ticks = 0;
    QObject::connect(t, &TimerObject::ThatTime, [&] {
        if (++ticks == 2)
            delete t;
    });
    t->setInterval(20);
    QElapsedTimer clock;
    clock.start();
    while (ticks < 2 && clock.elapsed() < 2000)
        waitNested(10);
    waitNested(100);
    EXPECT_EQ(ticks, 2);
}

TEST(TimerObject, MayBeDeletedByAHandlerRaisedWhileAnotherWaits)
{
    auto *t = new TimerObject;
    int ticks = 0;
    int returned = 0;
    QObject::connect(t, &TimerObject::ThatTime, [&] {
        if (++ticks == 1) {
            waitNested(300); // the next ticks come in here; the third deletes the object
            ++returned;
        } else if (ticks == 3) {
            delete t;
        }
    });
    t->setInterval(20);
    QElapsedTimer clock;
    clock.start();
    while (returned == 0 && clock.elapsed() < 2000)
        waitNested(10);
    waitNested(100);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(returned, 1);
}

} // namespace
