#pragma once

#include "platform/SystemTime.h"

#include <QDBusConnection>

#include <functional>

// Sets the clock through timedated's SetTime (org.freedesktop.timedate1) on the bus it is
// given. A setting the user asked for may be authorised by the desktop's password dialog; an
// automatic one never asks. Where no timedated answers on the bus, whenUnreachable sets the
// clock instead. The program gives it the system bus (TimedatedSystemTime); tests a bus of
// their own.
class TimedatedSetter : public SystemTime {
public:
    using Fallback = std::function<Result(int64_t msecsUtc)>;
    // How long a setting may wait for timedated; one the user asked for waits for their answer
    // to the password dialog.
    static constexpr int kReplyMs = 10000;
    static constexpr int kInteractiveReplyMs = 120000;

    TimedatedSetter(const QDBusConnection &bus, Fallback whenUnreachable);
    Result setTime(int64_t msecsUtc, bool interactive) override;

private:
    QDBusConnection m_bus;
    Fallback m_whenUnreachable;
};
