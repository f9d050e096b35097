/*
 * Checks a wait that keeps the event loop turning. The tests set up a timer or queued call first
 * and then pause, so the pause itself has to deliver it. A pause gives true when its time runs out
 * and false when a RunCancel ends it. The last test covers the count of event deliveries, where a
 * second one open on the same thread means a wait inside a handler.
 */
#include "platform/system/EventWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(EventWait, APauseRunsTheTimersAndLastsItsTime)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(EventWait().pause(200, nullptr));
    // One millisecond is left for rounding, and 3 ticks of about 10 possible leave room for a slow
    // machine.
    EXPECT_GE(clock.elapsed(), 199);
    EXPECT_GE(ticks, 3);
}

TEST(EventWait, ACancelEndsThePauseAtOnce)
{
    RunCancel stop;
    QTimer::singleShot(30, &stop, [&] { stop.cancel(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(EventWait().pause(10000, &stop));
    EXPECT_LT(clock.elapsed(), 5000);
    // The cancel came during the first pause and does not come again, so it must be read from the
    // RunCancel's kept state.
    EXPECT_FALSE(EventWait().pause(10000, &stop)) << "a cancelled run does not wait";
}

TEST(EventWait, PausesNestAndEachLastsItsOwnTime)
{
    bool innerEnded = false;
    qint64 innerTook = 0;
    QTimer::singleShot(20, [&] {
        QElapsedTimer inner;
        inner.start();
        EXPECT_TRUE(EventWait().pause(100, nullptr));
        innerTook = inner.elapsed();
        innerEnded = true;
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(EventWait().pause(300, nullptr));
    EXPECT_TRUE(innerEnded);
    EXPECT_GE(innerTook, 99);
    EXPECT_GE(clock.elapsed(), 299);
}

TEST(EventWait, AStopGoneWithItsWindowLetsThePauseRunOut)
{
    auto stop = std::make_unique<RunCancel>();
    // The raw pointer is handed over before this runs, so the object dies in the middle of the
    // pause.
    QTimer::singleShot(20, [&] { stop.reset(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(EventWait().pause(150, stop.get()));
    EXPECT_GE(clock.elapsed(), 149);
}

TEST(EventWait, NoTimeRunsWhatIsPending)
{
    QObject target;
    bool ran = false;
    QMetaObject::invokeMethod(
        &target, [&] { ran = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(EventWait().pause(0, nullptr));
    EXPECT_TRUE(ran);
}

TEST(EventNesting, AnEventDeliveredOnAnotherThreadIsNoWaitOfTheGuiThread)
{
    // The GUI thread delivers one event while a worker delivers one of its own.
    const EventNesting::Delivery delivering;
    // started holds back the check until the worker's delivery exists, and done keeps that
    // delivery open during the check.
    QSemaphore started, done;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        const EventNesting::Delivery own;
        started.release();
        done.acquire();
    }));
    worker->start();
    started.acquire();
    EXPECT_FALSE(EventNesting::insideWait());
    done.release();
    worker->wait();
    {
        const EventNesting::Delivery nested;
        EXPECT_TRUE(EventNesting::insideWait()) << "an event delivered inside another's handler";
    }
}

} // namespace
