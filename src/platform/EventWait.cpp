/*
 * Waits for a time while the event loop keeps running, and reports whether the run may go on. The
 * instant variant only notes the requested times and returns at once.
 */
#include "EventWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

bool EventWait::pause(int ms, const RunCancel *cancel)
{
    if (cancel && cancel->isCancelled())
        return false;
    // The stop may go away with its window while this waits.
    const QPointer<RunCancel> stop(const_cast<RunCancel *>(cancel));
    if (ms > 0) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        // A cancel ends the loop before the timer does.
        if (cancel)
            QObject::connect(cancel, &RunCancel::cancelled, &loop, &QEventLoop::quit);
        timer.start(ms);
        loop.exec();
    } else {
        QCoreApplication::processEvents();
    }
    // If the cancel object was deleted during the wait, the pointer is null and the pause counts
    // as not cancelled.
    return !(stop && stop->isCancelled());
}

bool InstantEventWait::pause(int ms, const RunCancel *cancel)
{
    pauses << ms;
    return !(cancel && cancel->isCancelled());
}
