/*
 * Runs ping and trace route over ICMP echo and writes their reports into a result box as the
 * answers come in. Both take the same course: resolveTarget starts the sockets and finds the
 * address, an echo handle sends the probes, and SocketsCleanup closes the run. The box can vanish
 * while a run waits, so it is held in a QPointer and looked at again along the way. The
 * time-to-live is state shared by the runs, and each run sets it before it sends.
 */
#include "IcmpPing.h"

#include "Internet.h"
#include "ResultBox.h"

#include "platform/net/InetAddress.h"
#include "platform/system/EventWait.h"
#include "platform/system/ProcessInstance.h"
#include "services/MsgBoxCodes.h"
#include "services/PlayWave.h"
#include "services/PreparedMessage.h"
#include "services/Resources.h"
#include "services/RoundHalfEven.h"
#include "ui/MsgBox.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The time entered for a failed echo. It equals the minimum PingStatistics starts with, so a
// failure never lowers the minimum, but it does raise the average.
constexpr uint32_t kFailedRoundTrip = 999;

struct EchoOptionsState {
    uint8_t ttl = 0;
};

// The busy pointer over the tool's window while a run goes; the tray and the other windows
// keep theirs, since they go on working.
class BusyPointer {
public:
    explicit BusyPointer(ResultBox *box) : m_window(box ? box->window() : nullptr)
    {
        if (m_window)
            m_window->setCursor(Qt::WaitCursor);
    }
    ~BusyPointer()
    {
        if (m_window)
            m_window->unsetCursor();
    }

private:
    // The window may be destroyed before the run ends; the pointer is then null and the destructor
    // leaves the cursor alone.
    QPointer<QWidget> m_window;
};

// A handle that cannot send at all is said once per run, with how to allow it.
std::unique_ptr<IcmpEchoHandle> openEchoHandle()
{
    std::unique_ptr<IcmpEchoHandle> handle = IcmpEcho::instance().createFile();
    if (handle->kind() == IcmpEchoHandle::Kind::None)
        ShowMsgBox(AppResources().LoadResString(865), MsgBoxCode::Exclamation,
                   QStringLiteral("BRONTEL"), 0);
    // The handle is returned even when its kind is None: the message does not end the run.
    return handle;
}

void writeLine(ResultBox *box, const QString &line)
{
    // Callers pass a QPointer that may have become null during a wait; the line is then dropped.
    if (!box)
        return;
    box->appendText(line);
    box->scrollToEnd();
}

// The start of both runs: the box emptied, the socket layer started, the target resolved.
// An unknown target leaves text 853 alone in the box and ends the run.
bool resolveTarget(ResultBox *box, const QString &target, QString &address)
{
    box->setText(QString());
    // On success the sockets stay started and the caller has to call SocketsCleanup; on failure
    // that is done here.
    SocketsInitialize();
    address = IpFromHostName(target);
    if (!address.isEmpty())
        return true;
    box->setText(AppResources().LoadResString(853));
    SocketsCleanup();
    return false;
}

// One less than the time-to-live, since TraceRoute starts at 2: 2 gives "#01" and 11 gives "#10".
QString hopNumber(int ttl)
{
    return QStringLiteral("#") + QStringLiteral("%1").arg(ttl - 1, 2, 10, QLatin1Char('0'));
}

} // namespace

uint8_t &EchoOptionsTtl()
{
    return ProcessInstance<EchoOptionsState>::get().ttl;
}

QString IcmpStatusText(uint32_t status)
{
    if (status == 0)
        return AppResources().LoadResString(20000);
    if (status == 2000)
        return QStringLiteral("Ping Timeout");
    // Status 11010, for example, takes text 21010.
    if (status >= 11001 && status <= 11255)
        return AppResources().LoadResString(int32_t(status) + 10000);
    return {};
}

// Two echoes, one answered in 10 ms and one failed with 999, give one received, one lost, a share
// of 0.5, minimum 10, maximum 999 and the average 504, as 504.5 rounds to the even number. An
// empty list leaves the starting values and divides nothing.
PingStatistics PingStatisticsOf(const QList<IcmpEchoReply> &results)
{
    PingStatistics s;
    const qsizetype count = results.size();
    int64_t sum = 0;
    for (const IcmpEchoReply &r : results) {
        if (r.Status == 0)
            ++s.received;
        // The cap keeps a large unsigned time from turning negative in the cast.
        const int32_t t = int32_t(std::min<uint32_t>(r.RoundTripTime, INT32_MAX));
        s.minimum = std::min(s.minimum, t);
        s.maximum = std::max(s.maximum, t);
        sum += t;
    }
    s.lost = int16_t(count - s.received);
    if (count > 0) {
        s.lostShare = double(s.lost) / double(count);
        s.average = roundHalfEvenToInt32(double(sum) / double(count));
    }
    return s;
}

// Opens a handle and a reply of its own, so TraceRoute can call it in the middle of a run without
// disturbing the probe it is working on. The time-to-live is passed as 255 directly, which leaves
// EchoOptionsTtl at the trace's value.
int32_t PingOnce(const QString &address, int16_t bytes, const RunCancel *cancel)
{
    IcmpEchoReply reply;
    std::unique_ptr<IcmpEchoHandle> handle = IcmpEcho::instance().createFile();
    const int stored =
        handle->sendEcho(Sockets::inet_addr(address), QByteArray(std::max<int16_t>(bytes, 0), ' '),
                         255, reply, kEchoTimeoutMs, cancel);
    const int32_t result = stored > 0 ? int32_t(std::min<uint32_t>(reply.RoundTripTime, INT32_MAX))
                                      : -int32_t(reply.Status);
    handle.reset();
    PlayWave(QStringLiteral("Sonar"));
    return result;
}

bool PingHost(const QString &target, ResultBox *box, int16_t count, int16_t bytes)
{
    QPointer<ResultBox> out(box);
    if (!out)
        return false;
    const Resources &r = AppResources();
    // This reference comes from the box, so the tests below look at out first and read cancel only
    // while the box still exists.
    const RunCancel &cancel = out->runCancel();
    BusyPointer busy(out);
    count = std::max<int16_t>(count, 1);
    bytes = std::max<int16_t>(bytes, 0);
    QList<IcmpEchoReply> results(count);
    QString address;
    if (!resolveTarget(out, target, address))
        return false;
    std::unique_ptr<IcmpEchoHandle> handle = openEchoHandle();
    // An earlier trace leaves its last, often small, value here.
    EchoOptionsTtl() = 255;
    // The box may have gone while the message of openEchoHandle was open.
    if (!out)
        return true;
    // IpFromHostName hands a dotted target back as it is, so both sides are equal then and text
    // 854 names it once. For a host name they differ, and text 855 shows name and address.
    if (Sockets::inet_addr(target) == Sockets::inet_addr(address))
        out->setText(r.sprintf(854, {address, bytes}) + kCrLf + kCrLf);
    else
        out->setText(r.sprintf(855, {target, address, bytes}) + kCrLf + kCrLf);

    const uint32_t destination = Sockets::inet_addr(address);
    const QByteArray data(bytes, 'A');
    IcmpEchoReply reply;
    bool cancelled = false;
    // A reply's line is built in one buffer from the pieces of text 856; the answering
    // address is written out again only when it changes.
    PreparedMessage replyLine(r, 856, 5);
    QString line;
    uint32_t from = 0;
    QString fromText;
    for (int16_t i = 1; i <= count; ++i) {
        if (!out || cancel.isCancelled()) {
            cancelled = true;
            break;
        }
        const int stored =
            handle->sendEcho(destination, data, EchoOptionsTtl(), reply, kEchoTimeoutMs, &cancel);
        // The wait for the answer keeps the program going, so the window may have been closed in
        // the meantime.
        if (!out || cancel.isCancelled()) {
            cancelled = true;
            break;
        }
        if (stored > 0) {
            // fromText is null until the first answer, so that one is written out whatever its
            // address is.
            if (fromText.isNull() || reply.Address != from) {
                from = reply.Address;
                fromText = IpToString(from);
            }
            line.resize(0);
            replyLine.append(
                line, {i, fromText, reply.DataSize, reply.Ttl, int32_t(reply.RoundTripTime)});
            line += kCrLf;
            writeLine(out, line);
        } else {
            // A failed echo carries its own cause, never an earlier reply's status, so it
            // can never count as received.
            reply.Status =
                handle->lastError() != 0 ? handle->lastError() : IcmpStatus::GeneralFailure;
            writeLine(out, r.sprintf(857, {i, IcmpStatusText(reply.Status)}) + kCrLf);
            reply.RoundTripTime = kFailedRoundTrip;
        }
        // Echo i goes into slot i - 1, whether answered or failed, so a run that reaches its end
        // has filled the whole list.
        results[i - 1] = reply;
        PlayWave(QStringLiteral("Sonar"));
        // The pause follows the last echo too, so the statistics appear after it.
        if (!EventWait::instance().pause(kPingPauseMs, &cancel)) {
            cancelled = true;
            break;
        }
    }
    handle.reset();
    SocketsCleanup();
    // A run broken off gets no statistics, as its list is incomplete. The result is still true,
    // because the target was resolved.
    if (cancelled || !out)
        return true;

    const PingStatistics s = PingStatisticsOf(results);
    out->appendText(kCrLf + r.sprintf(858, {address}) + kCrLf);
    out->appendText(r.sprintf(859, {count, s.received, s.lost, s.lostShare}) + kCrLf);
    out->appendText(r.LoadResString(860) + kCrLf);
    out->appendText(r.sprintf(861, {s.minimum, s.maximum, s.average}));
    out->scrollToEnd();
    return true;
}

bool TraceRoute(const QString &target, ResultBox *box, int16_t bytes)
{
    QPointer<ResultBox> out(box);
    if (!out)
        return false;
    const Resources &r = AppResources();
    const RunCancel &cancel = out->runCancel();
    BusyPointer busy(out);
    bytes = std::max<int16_t>(bytes, 0);
    QString address;
    if (!resolveTarget(out, target, address))
        return false;
    const uint32_t goal = Sockets::inet_addr(address);
    std::unique_ptr<IcmpEchoHandle> handle = openEchoHandle();
    if (!out)
        return false;
    out->setText(r.sprintf(862, {target, address}) + kCrLf + kCrLf);

    const QByteArray data(bytes, ' ');
    IcmpEchoReply reply;
    int ttl = 2;
    // Counts failed probes as well as repeated answers from one hop; above 3 the trace gives up
    // with text 864.
    int misses = 0;
    QString previous;
    QString closing;
    for (;;) {
        // 255 is the most the one-byte time-to-live can hold. This way out writes no closing line.
        if (ttl > 255 || !out || cancel.isCancelled()) {
            SocketsCleanup();
            return false;
        }
        EchoOptionsTtl() = uint8_t(ttl);
        const int stored =
            handle->sendEcho(goal, data, EchoOptionsTtl(), reply, kEchoTimeoutMs, &cancel);
        reply.Status = handle->lastError();
        // Goes back to the top of the loop, where the same test cleans up and returns.
        if (!out || cancel.isCancelled())
            continue;
        if (stored > 0) {
            const QString hop = IpToString(reply.Address);
            // The time shown is that of a separate echo sent straight to the hop, not of the probe
            // that found it. A negative result, a failed echo, shows as "*?*".
            const int32_t rtt = PingOnce(hop, bytes, &cancel);
            const QString time =
                rtt >= 0 ? QString::number(rtt) + QStringLiteral(" ms ") : QStringLiteral("  *?*");
            const QString name = HostNameFromIp(hop);
            writeLine(out, hopNumber(ttl) + QStringLiteral("   ") + time + u'\t' + hop + u'\t' +
                               name + kCrLf);
            // A new hop sets the count back to 0. The same hop answering again adds one, so its
            // fifth answer in a row ends the trace.
            misses = hop == previous ? misses + 1 : 0;
            previous = hop;
        } else {
            // The step back cancels the ++ttl at the loop's end, so the same hop is probed again.
            // When the count is 0 and the hop at 5 stays silent, three failures pass without a
            // line; the fourth writes "#04" with the status, lifts misses to 4 and ends the trace.
            if (misses < 3)
                --ttl;
            else
                writeLine(out, hopNumber(ttl) + IcmpStatusText(reply.Status) + kCrLf);
            ++misses;
        }
        // A failed probe leaves the last answer's address in the reply: only an answer
        // counts as the target's.
        if (stored > 0 && reply.Address == goal) {
            closing = r.LoadResString(863);
            break;
        }
        if (misses > 3) {
            closing = r.LoadResString(864);
            break;
        }
        PlayWave(QStringLiteral("Sonar"));
        QCoreApplication::processEvents();
        ++ttl;
    }
    handle.reset();
    // The loop can also be left by break after the box has gone during the echo or the name lookup
    // of the last hop.
    if (out) {
        out->appendText(kCrLf + closing);
        out->scrollToEnd();
    }
    SocketsCleanup();
    return false;
}
