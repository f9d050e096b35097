/*
 * Provides the recording time setter, which is also the default, and translates the errors of
 * timedated and of clock_settime into one Result type. A caller can therefore act on the outcome
 * without knowing which way the clock was to be set.
 */
#include "SystemTime.h"

#include "SimPlatform.h"

#include <QDateTime>
#include <QTimeZone>

#include <cerrno>
#include <cstring>

std::unique_ptr<SystemTime> SystemTime::makeDefault()
{
    return std::make_unique<RecordingSystemTime>();
}

SystemTime::Result RecordingSystemTime::setTime(int64_t msecsUtc, bool asked)
{
    // Both lists grow by one in each call, so the same index in them describes the same setting.
    settings << msecsUtc;
    interactive << asked;
    // A setting to 0 that the user asked for reads "set 1970-01-01T00:00:00.000Z interactive".
    simRecord(QStringLiteral("time"),
              QStringLiteral("set %1%2")
                  .arg(QDateTime::fromMSecsSinceEpoch(msecsUtc, QTimeZone::utc())
                           .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")),
                       asked ? QStringLiteral(" interactive") : QString()));
    // A preset refusal is recorded but does not reach onSet, so a clock moved by it stays put.
    if (result.outcome == Set && onSet)
        onSet(msecsUtc);
    return result;
}

SystemTime::Result timedatedRefusal(const QString &errorName, const QString &message)
{
    // The call's own wait, or the bus's wait for a time service being started, ran out.
    if (errorName == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        errorName == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
        errorName == QLatin1String("org.freedesktop.DBus.Error.TimedOut"))
        return {SystemTime::NoAnswer, message.isEmpty() ? errorName : message};
    if (errorName == QLatin1String("org.freedesktop.timedate1.AutomaticTimeSyncEnabled"))
        return {SystemTime::SelfSynchronised, message};
    if (errorName == QLatin1String("org.freedesktop.DBus.Error.AccessDenied") ||
        errorName == QLatin1String("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired") ||
        errorName == QLatin1String("org.freedesktop.DBus.Error.AuthFailed"))
        return {SystemTime::NoRight, message};
    // Errors not matched above end here; one without a message is described by its name.
    return {SystemTime::Failed, message.isEmpty() ? errorName : message};
}

SystemTime::Result clockSettimeRefusal(int error)
{
    // strerror answers in the locale's encoding, hence fromLocal8Bit.
    if (error == EPERM || error == EACCES)
        return {SystemTime::NoRight, QString::fromLocal8Bit(std::strerror(error))};
    return {SystemTime::Failed, QString::fromLocal8Bit(std::strerror(error))};
}
