#include "TimedatedSystemTime.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

#include <cerrno>
#include <ctime>

namespace {
bool timedatedUnreachable(const QString &errorName)
{
    return errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           errorName == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           errorName == QLatin1String("org.freedesktop.DBus.Error.Spawn.ChildExited") ||
           errorName == QLatin1String("org.freedesktop.DBus.Error.Disconnected");
}

SystemTime::Result byClockSettime(int64_t msecsUtc)
{
    timespec ts{};
    ts.tv_sec = time_t(msecsUtc / 1000);
    ts.tv_nsec = long(msecsUtc % 1000) * 1000000L;
    if (clock_settime(CLOCK_REALTIME, &ts) == 0)
        return {};
    return clockSettimeRefusal(errno);
}
} // namespace

SystemTime::Result TimedatedSystemTime::setTime(int64_t msecsUtc)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return byClockSettime(msecsUtc);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"));
    // Absolute microseconds, no interactive authorisation: the automatic synchronisation
    // runs unattended.
    call << qlonglong(msecsUtc * 1000) << false << false;
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {};
    if (timedatedUnreachable(reply.errorName()))
        return byClockSettime(msecsUtc);
    return timedatedRefusal(reply.errorName(), reply.errorMessage());
}
