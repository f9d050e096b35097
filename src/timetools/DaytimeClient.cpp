/*
 * Asks a daytime server for its time over one shared socket and sets the computer's clock from it.
 * A query empties the answer buffer, connects and then pumps the event loop; the arrival handler
 * fills the buffer from inside that loop, which ends the wait. Because the loop lets timers and
 * clicks run meanwhile, two flags turn away a second query or synchronisation. A successful
 * synchronisation also shifts the start of a running connection and stores its time and
 * correction, from which the last-synchronisation text is built.
 */
#include "DaytimeClient.h"

#include "DaytimeAnswer.h"
#include "Internet.h"
#include "TimeServers.h"

#include "dialup/cRAS_Data.h"
#include "platform/net/TcpClientControl.h"
#include "platform/system/Clock.h"
#include "platform/system/EventWait.h"
#include "platform/system/SystemTime.h"
#include "platform/system/TimeZoneInformation.h"
#include "services/AppState.h"
#include "services/CodePage1252.h"
#include "services/DateValue.h"
#include "services/NumberText.h"
#include "services/PlayWave.h"
#include "services/Resources.h"
#include "services/SettingsStore.h"
#include "services/TextHelpers.h"
#include "shell/ReadSettings.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>

#include <cmath>

namespace {
QString &TimeAnswerBuffer()
{
    static QString buffer;
    return buffer;
}

// TimeQueryBusy covers a single query, SyncRunning the whole synchronisation, including the
// setting of the clock after its query has ended.
bool TimeQueryBusy = false;
bool SyncRunning = false;

constexpr int64_t kAnswerWaitMs = 5000;
constexpr int kPollMs = 200;


int64_t msecsUtc(double utcValue)
{
    return DateValue::toDateTime(utcValue, Qt::UTC).toMSecsSinceEpoch();
}

double localNowValue()
{
    return DateValue::fromDateTime(TimeZoneSource::instance().localNow());
}

QString refusalText(const SystemTime::Result &r)
{
    const Resources &res = AppResources();
    switch (r.outcome) {
    case SystemTime::NoRight:
        return res.LoadResString(947);
    case SystemTime::SelfSynchronised:
        return res.LoadResString(948);
    default:
        return res.sprintf(949, {r.detail});
    }
}
} // namespace

int32_t &DaytimePort()
{
    static int32_t port = 13;
    return port;
}

TcpClientControl &TimeSock()
{
    // The control belongs to the application object; should it be destroyed, the QPointer turns
    // null and the next call builds and connects a new one.
    static QPointer<TcpClientControl> sock;
    if (!sock) {
        sock = new TcpClientControl(QCoreApplication::instance());
        QObject::connect(sock, &TcpClientControl::DataArrival, sock, [] { TimeAnswerReceive(); });
    }
    return *sock;
}

void TimeAnswerReceive()
{
    try {
        TimeAnswerBuffer() = fromCp1252(TimeSock().GetData());
    } catch (...) {
        // A failed take leaves the buffer as it was; the wait ends by time-out.
    }
}

bool WaitForTimeAnswer(const QString &prefix, QString &answer)
{
    const int64_t start = Clock::instance().steadyMs();
    // The buffer is looked at again straight after the events, so an answer that has just come is
    // not delayed by the pause. The time limit is tested between pauses, so a wait can run
    // somewhat past 5 seconds.
    while (TimeAnswerBuffer().isEmpty()) {
        QCoreApplication::processEvents();
        if (!TimeAnswerBuffer().isEmpty())
            break;
        if (Clock::instance().steadyMs() - start > kAnswerWaitMs)
            return false;
        EventWait::instance().pause(kPollMs, nullptr);
    }
    answer = TimeAnswerBuffer();
    // The answer is used up even when the prefix then turns out not to match.
    TimeAnswerBuffer().clear();
    return !answer.isEmpty() && (prefix.isEmpty() || answer.startsWith(prefix));
}

double QueryTimeServer(const TimeServerRecord &server)
{
    if (TimeQueryBusy)
        return 0;
    TimeQueryBusy = true;
    // Resets the flag on every way out, exceptions included; left set, it would block all later
    // queries.
    struct Clear {
        ~Clear() { TimeQueryBusy = false; }
    } clear;

    TcpClientControl &sock = TimeSock();
    // Closing and emptying come before the connect, so that text left from an earlier query is not
    // taken for this one's answer.
    sock.Close();
    TimeAnswerBuffer().clear();
    const QString ip = server.HostIP.trimmed();
    sock.RemoteHost = ip.isEmpty() ? server.HostURL.trimmed() : ip;
    sock.RemotePort = DaytimePort();
    sock.LocalPort = 0;
    const int64_t start = Clock::instance().steadyMs();
    sock.Connect();
    QString answer;
    const bool answered = WaitForTimeAnswer(QString(), answer);
    sock.Close();
    if (!answered || answer.isEmpty())
        return 0;
    const double d = DaytimeAnswerTime(answer, server.Type);
    if (d == 0)
        return 0;
    // The measurement began before the connect, so setting up the connection counts too: 1.4
    // seconds add 1, 1.6 add 2.
    const double took = std::round(double(Clock::instance().steadyMs() - start) / 1000.0);
    return DateValue::addSeconds(d, took);
}

bool TimeServiceBusy()
{
    return TimeQueryBusy || SyncRunning;
}

SyncResult SyncSystemTime(SyncRequest request)
{
    // The query's wait and the setting's (the user's password dialog) let timers run.
    if (TimeServiceBusy())
        return {SyncResult::Busy, {}};
    SyncRunning = true;
    struct Clear {
        ~Clear() { SyncRunning = false; }
    } clear;

    TimeServerRecord server;
    ReadTimeServer(0, server);
    const double d = QueryTimeServer(server);
    if (d == 0)
        return {SyncResult::NoTime, {}};
    PlayWave(QStringLiteral("Sonar"));
    const double utc = server.Type == 0 ? d : LocalToUtc(d);
    // This reading must come before the setting, as the correction is measured against it.
    const double before = localNowValue();
    const int64_t steadyBefore = Clock::instance().steadyMs();
    const SystemTime::Result r = SystemTime::instance().setTime(
        msecsUtc(DateValue::roundToSecond(utc)), request == SyncRequest::ByUser);
    // A time service that did not answer refused nothing: the next attempt may set it.
    if (r.outcome == SystemTime::NoAnswer)
        return {SyncResult::NotSet, {}};
    AppState &app = appState();
    if (r.outcome != SystemTime::Set) {
        app.SyncRefusal = refusalText(r);
        return {SyncResult::Refused, app.SyncRefusal};
    }
    app.SyncRefusal.clear();
    // The clock's jump: what it moved less the time the setting took (a password dialog).
    const double waited = double(Clock::instance().steadyMs() - steadyBefore) / 1000.0;
    const double after = DateValue::addSeconds(localNowValue(), -waited);
    // Positive when the clock was fast: 10:00:10 before and 10:00:08 after a 3-second wait give
    // 10:00:05 and a correction of 5. A connection's start then moves back by the same 5 seconds.
    const int64_t syncTime = DateValue::wholeSecondsBetween(after, before);
    // Only a running connection has a start to keep; after its end the record is logged.
    if (app.OnlineFlag && RASData().Zeit_Start() != 0)
        RASData().setZeit_Start(DateValue::addSeconds(RASData().Zeit_Start(), double(-syncTime)));
    // Sync is read as local time, so a UTC server time is stored as local time.
    const double local = server.Type == 0 ? UtcToLocal(d) : d;
    WriteSetting(QStringLiteral("Global"), QStringLiteral("Sync"), DateValue::toDateTime(local));
    WriteSetting(QStringLiteral("Global"), QStringLiteral("SyncTime"), qint64(syncTime));
    return {SyncResult::Synchronised, {}};
}

QString LastSyncText()
{
    const Resources &r = AppResources();
    const QDateTime sync =
        readGeneralDateTime(ReadSetting(QStringLiteral("Global"), QStringLiteral("Sync")));
    if (!sync.isValid())
        return r.LoadResString(929);
    const QLocale locale;
    QString text = r.LoadResString(928) + QLatin1Char(' ') +
                   locale.toString(sync.date(), QStringLiteral("dd MMM yyyy")) +
                   QStringLiteral(" um ") + sync.time().toString(QStringLiteral("HH:mm"));
    const std::optional<double> seconds =
        parseNumber(ReadSetting(QStringLiteral("Global"), QStringLiteral("SyncTime")));
    // The correction is added only if the stored text is a number.
    if (seconds)
        text += QStringLiteral(" (") + FormatSeconds(*seconds) + QLatin1Char(')');
    return text;
}

QString LastSyncLine()
{
    const QString refusal = appState().SyncRefusal;
    return refusal.isEmpty() ? LastSyncText() : LastSyncText() + QLatin1Char('\n') + refusal;
}
