#pragma once

#include "platform/system/ProcessInstance.h"

#include <QObject>

#include <memory>

// The stop of a run that waits: whoever ends the run (its window closing) cancels it, and
// every wait of the run returns at once.
class RunCancel : public QObject {
    Q_OBJECT
public:
    bool isCancelled() const { return m_cancelled; }
    void cancel()
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        emit cancelled();
    }
    void clear() { m_cancelled = false; }

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

// A pause that keeps the program going: timers, the tray and other windows run meanwhile.
// Tests install one that returns at once.
class EventWait {
public:
    virtual ~EventWait() = default;
    // Waits ms milliseconds or until cancel (may be nullptr) is cancelled; false when it
    // was cancelled. 0 runs the events that are pending and returns.
    virtual bool pause(int ms, const RunCancel *cancel);

    static EventWait &instance() { return ProcessInstance<EventWait>::get(); }
};

// Whether the calling thread (the GUI thread, for the program's handlers) is inside a wait
// that runs events while a handler is on its stack: a pause, a nested event loop, or any other
// run of events that an event's handler makes (the application counts the events it is
// delivering, a Delivery each, for the thread that delivers them: another thread's events
// are no wait of the GUI thread). What must not run under a waiting handler (the shut-down)
// waits until none is.
class EventNesting {
public:
    static bool insideWait();
    // One event being delivered; the application makes one around each.
    struct Delivery {
        Delivery();
        ~Delivery();
        Delivery(const Delivery &) = delete;
        Delivery &operator=(const Delivery &) = delete;
    };
    // A pause in progress (EventWait::pause makes one).
    struct Pause {
        Pause();
        ~Pause();
        Pause(const Pause &) = delete;
        Pause &operator=(const Pause &) = delete;
    };
};

// Records the pauses asked for and returns at once.
class InstantEventWait : public EventWait {
public:
    bool pause(int ms, const RunCancel *cancel) override;
    QList<int> pauses;
};
