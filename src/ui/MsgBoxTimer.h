#pragma once

#include "platform/system/ProcessInstance.h"

#include <QTimer>

#include <functional>

// The message box's one-second tick (its TimeOut timer). Tests put an instance in its place
// (ProcessInstance<MsgBoxTimer>::set) whose ticks they fire themselves, so that a
// time-out needs no real seconds.
class MsgBoxTimer {
public:
    MsgBoxTimer();
    virtual ~MsgBoxTimer() = default;

    // Starts (again) with the first tick one second from now.
    virtual void start(std::function<void()> onTick);
    virtual void stop();

protected:
    std::function<void()> m_onTick;

private:
    QTimer m_timer;
};
