#pragma once

#include "platform/ProcessInstance.h"

#include <QTimer>

#include <functional>

// The message box's one-second tick (its TimeOut timer). Tests put an instance in its place
// whose ticks they fire themselves, so that a time-out needs no real seconds.
class MsgBoxTimer {
public:
    MsgBoxTimer();
    virtual ~MsgBoxTimer() = default;

    static MsgBoxTimer &instance() { return ProcessInstance<MsgBoxTimer>::get(); }
    static void set(std::unique_ptr<MsgBoxTimer> timer)
    {
        ProcessInstance<MsgBoxTimer>::set(std::move(timer));
    }
    static void reset() { ProcessInstance<MsgBoxTimer>::reset(); }

    // Starts (again) with the first tick one second from now.
    virtual void start(std::function<void()> onTick);
    virtual void stop();

protected:
    std::function<void()> m_onTick;

private:
    QTimer m_timer;
};
