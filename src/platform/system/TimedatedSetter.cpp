/*
 * Asks timedated over D-Bus to set the clock and sorts the answer: done, service unreachable, or
 * an error that timedatedRefusal translates. Only the unreachable case, which includes a closed
 * bus, goes to the fallback.
 */
#include "TimedatedSetter.h"

#include <QDBusMessage>

#include <utility>

namespace {
// A time-out is not among these names: a slow service may still act on the call, so it becomes
// NoAnswer instead of a second setting by the fallback.
bool timedatedUnreachable(const QString &errorName)
{
    return errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           errorName == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           errorName == QLatin1String("org.freedesktop.DBus.Error.Spawn.ChildExited") ||
           errorName == QLatin1String("org.freedesktop.DBus.Error.Disconnected");
}
} // namespace

// whenUnreachable must hold a function, since setTime calls it without a check.
TimedatedSetter::TimedatedSetter(const QDBusConnection &bus, Fallback whenUnreachable,
                                 TimedatedWaits waits)
    : m_bus(bus), m_whenUnreachable(std::move(whenUnreachable)), m_waits(waits)
{
}

SystemTime::Result TimedatedSetter::setTime(int64_t msecsUtc, bool interactive)
{
    if (!m_bus.isConnected())
        return m_whenUnreachable(msecsUtc);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"));
    // Absolute microseconds since 1970 UTC, not relative, and whether polkit may ask.
    call << qlonglong(msecsUtc * 1000) << false << interactive;
    // The message itself carries this permission too, besides the argument to SetTime.
    call.setInteractiveAuthorizationAllowed(interactive);
    // The program's timers go on while timedated (or the user) answers.
    const QDBusMessage reply = m_bus.call(
        call, QDBus::BlockWithGui, interactive ? m_waits.interactiveReplyMs : m_waits.replyMs);
    // A default Result has the outcome Set.
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {};
    if (timedatedUnreachable(reply.errorName()))
        return m_whenUnreachable(msecsUtc);
    return timedatedRefusal(reply.errorName(), reply.errorMessage());
}
