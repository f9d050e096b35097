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
    while (t.Interval() > 0 && clock.elapsed() < 5000)
        waitNested(20);
    // About 13 ticks are due during the 700 ms; coarse timers may bunch a few.
    EXPECT_GE(nested, 6);
    EXPECT_EQ(ticks, nested + 1);
}

} // namespace
