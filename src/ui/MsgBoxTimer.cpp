#include "MsgBoxTimer.h"

MsgBoxTimer::MsgBoxTimer()
{
    m_timer.setInterval(1000);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // The tick may stop the timer (the box closes): call a copy.
        if (const auto onTick = m_onTick)
            onTick();
    });
}

void MsgBoxTimer::start(std::function<void()> onTick)
{
    m_onTick = std::move(onTick);
    m_timer.start();
}

void MsgBoxTimer::stop()
{
    m_timer.stop();
    m_onTick = nullptr;
}
