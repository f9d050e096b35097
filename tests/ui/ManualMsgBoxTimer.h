#pragma once

#include "ui/MsgBoxTimer.h"

// The message box's tick, fired by the test.
class ManualMsgBoxTimer : public MsgBoxTimer {
public:
    void start(std::function<void()> onTick) override
    {
        m_onTick = std::move(onTick);
        m_running = true;
    }
    void stop() override
    {
        m_running = false;
        m_onTick = nullptr;
    }
    bool running() const { return m_running; }
    // Fires n ticks while the timer runs.
    void fire(int n = 1)
    {
        for (int i = 0; i < n && m_running; ++i)
            if (const auto onTick = m_onTick)
                onTick();
    }

private:
    bool m_running = false;
};
