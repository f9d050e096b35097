#pragma once

#include "platform/system/SystemTime.h"

#include <QDBusConnection>

#include <functional>

// How long a setting may wait for timedated; one the user asked for waits for their answer to
// the password dialog.
struct TimedatedWaits {
    int replyMs = 10000;
    int interactiveReplyMs = 120000;
};

// Sets the clock through timedated's SetTime (org.freedesktop.timedate1) on the bus it is
// given. A setting the user asked for may be authorised by the desktop's password dialog; an
// automatic one never asks. Where the bus has no timedated (none there, or it cannot be
// started), whenUnreachable sets the clock instead. No answer in time (a timedated that starts
// slowly or hangs) is NoAnswer, no refusal. The program gives it the system bus
// (TimedatedSystemTime); tests a bus of their own.
class TimedatedSetter : public SystemTime {
public:
    using Fallback = std::function<Result(int64_t msecsUtc)>;
    TimedatedSetter(const QDBusConnection &bus, Fallback whenUnreachable,
                    TimedatedWaits waits = {});
    Result setTime(int64_t msecsUtc, bool interactive) override;

private:
    QDBusConnection m_bus;
    Fallback m_whenUnreachable;
    TimedatedWaits m_waits;
};
