/*
 * Checks that a timer goes on ticking while its own handler is still waiting in a nested event
 * loop, and that a handler may stop or delete it. The handlers count ticks by nesting depth, and
 * each test runs short event loops until the timer is stopped or a time limit ends the wait.
 */
#include "platform/TimerObject.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs a nested event loop for ms milliseconds, as a message box waits.
void waitNested(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(TimerObject, GoesOnWhileItsHandlerWaitsInANestedLoop)
{
    TimerObject t;
    int ticks = 0;
    int depth = 0;
    int nested = 0;
    QObject::connect(&t, &TimerObject::ThatTime, [&] {
        ++ticks;
        // A tick during the wait must return at once, or each one would open a further loop.
        if (depth > 0) {
            ++nested;
            return;
        }
        ++depth;
        waitNested(700);
        --depth;
        t.setInterval(0);
    });
    t.setInterval(50);
    QElapsedTimer clock;
    clock.start();
    // The clock limit makes a timer that stalls fail the checks below instead of hanging the test.
    while (t.Interval() > 0 && clock.elapsed() < 5000)
        waitNested(20);
    // About 13 ticks are due during the 700 ms; coarse timers may bunch a few.
    EXPECT_GE(nested, 6);
    EXPECT_EQ(ticks, nested + 1);
}

TEST(TimerObject, GoesOnWhileALaterHandlerWaitsInANestedLoop)
{
    TimerObject t;
    int ticks = 0;
    int depth = 0;
    int nested = 0;
    QObject::connect(&t, &TimerObject::ThatTime, [&] {
        ++ticks;
        if (depth > 0) {
            ++nested;
            return;
        }
        // The first two ticks return at once, so the wait begins in the third; hence ticks is
        // nested + 3 at the end.
        if (ticks < 3)
            return;
        ++depth;
        waitNested(700);
        --depth;
        t.setInterval(0);
    });
    t.setInterval(50);
    QElapsedTimer clock;
    clock.start();
    while (t.Interval() > 0 && clock.elapsed() < 5000)
        waitNested(20);
    EXPECT_GE(nested, 6);
    // 700 ms at 50 ms gives about 14 ticks, so more than 16 would mean extra ones.
    EXPECT_LE(nested, 16);
    EXPECT_EQ(ticks, nested + 3);
}

TEST(TimerObject, GoesOnWhileANestedHandlerWaitsAgain)
{
    TimerObject t;
    int ticks = 0;
    int depth = 0;
    int innermost = 0;
    QObject::connect(&t, &TimerObject::ThatTime, [&] {
        ++ticks;
        if (depth >= 2) {
            ++innermost;
            return;
        }
        if (ticks < 3)
            return;
        ++depth;
        // Depth is already raised here: the outer wait has depth 1 and takes 900 ms, the one
        // inside it depth 2 and 600 ms.
        waitNested(depth == 1 ? 900 : 600);
        --depth;
        if (depth == 0)
            t.setInterval(0);
    });
    t.setInterval(50);
    QElapsedTimer clock;
    clock.start();
    while (t.Interval() > 0 && clock.elapsed() < 5000)
        waitNested(20);
    // The second handler waits 600 ms of the first one's 900: ticks come in both waits.
    EXPECT_GE(innermost, 5);
}

TEST(TimerObject, StopsFromItsHandlerAndMayBeDeletedThere)
{
    auto *t = new TimerObject;
    int ticks = 0;
    QObject::connect(t, &TimerObject::ThatTime, [&] {
        // After the delete nothing may touch t, so the loop below looks at ticks alone.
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

} // namespace
