/*
 * Plays a scenario as a dial-up line whose connections come, carry traffic and go by the clock.
 * addConnection() works out a connection's timeline when it begins; advance() admits connections
 * that are due and retires finished ones, while stateAt(), info() and statisticsAt() tell how one
 * looks at a given moment. Calls that look at live connections run advance() first, because
 * m_conns is otherwise as old as the last such call. Only dial() lets time pass, by sleeping on
 * the clock. The counts of a retired connection move to m_retired, so the line's totals keep them.
 */
#include "SimDialup.h"

#include "DialupErrors.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <utility>

using namespace DialupError;

namespace {
// lineOf() hands out a reference to this for entries the scenario does not know, so it has to live
// as long as the program.
const SimScenario::Line kDefaultLine;

uint64_t saturatingSub(uint64_t a, uint64_t b)
{
    // A counter that stepped back gives 0 instead of wrapping to a value near 2^64.
    return a > b ? a - b : 0;
}

// A steady pseudo-random value in [-1, 1] for one second of one connection.
double wobble(uint32_t handle, int64_t second)
{
    // The value depends on handle and second alone. countersAt() relies on that: it takes a second
    // out of its cache by computing it again.
    uint64_t x = (uint64_t(handle) << 32) ^ uint64_t(second) ^ 0x9E3779B97F4A7C15ull;
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    // The remainder runs from 0 to 20000, so 0 gives -1, 10000 gives 0 and 20000 gives 1.
    return double(x % 20001) / 10000.0 - 1.0;
}

// Bytes before compression for bytes on the line at `percent` compression.
uint64_t uncompressed(uint64_t bytes, uint32_t percent)
{
    // At 100 percent the division below would be by zero, and above it the unsigned difference
    // would wrap.
    if (percent == 0 || percent >= 100)
        return bytes;
    // 800 bytes on the line at 20 percent were 800 * 100 / 80 = 1000 before.
    return bytes * 100 / (100 - percent);
}
} // namespace

// m_origin is read from m_clock, which works because the class declares m_clock first; members are
// initialized in the order of declaration.
SimDialup::SimDialup(SimScenario scenario, std::shared_ptr<Clock> clock, QString sysRoot)
    : m_scenario(std::move(scenario)),
      m_clock(clock ? std::move(clock) : std::make_shared<Clock>()), m_origin(m_clock->steadyMs()),
      m_sysRoot(std::move(sysRoot))
{
    // One flag per external and one count per failure rule, found by the same index as in the
    // scenario.
    m_externalDone.fill(false, m_scenario.externals.size());
    m_failureCounts.resize(m_scenario.failures.size());
}

SimDialup::~SimDialup() = default;

std::unique_ptr<DialupBackend> SimDialup::fromScenarioFile(const QString &path,
                                                           std::shared_ptr<Clock> clock)
{
    if (path.isEmpty()) {
        std::fprintf(stderr, "brontel: BRONTEL_SIM_SCENARIO names no scenario; the simulated "
                             "line has no entries\n");
        return std::make_unique<SimDialup>(SimScenario{}, std::move(clock));
    }
    QString error;
    auto s = SimScenario::load(path, &error);
    if (!s) {
        std::fprintf(stderr, "brontel: scenario not usable: %s\n", qPrintable(error));
        auto line = std::make_unique<SimDialup>(SimScenario{}, std::move(clock));
        // The caller still gets a usable object; the failure shows when open() is called.
        line->setOpenFailure(13);
        return line;
    }
    return std::make_unique<SimDialup>(std::move(*s), std::move(clock));
}

const SimScenario::Line &SimDialup::lineOf(const QString &entryName) const
{
    const SimScenario::Entry *e = m_scenario.find(entryName);
    return e ? e->line : kDefaultLine;
}

// Sets the whole timeline at once. Started at 1000 with steps of 2000 and 500 ms it connects at
// 3500; with forMs = 10000 it ends at 13500, and a linger of 300 ms removes it at 13800. The
// reference returned points into m_conns and holds only until that list changes.
SimDialup::Conn &SimDialup::addConnection(const QString &entryName, int64_t startMs,
                                          int64_t connectMs, std::optional<int64_t> forMs)
{
    const SimScenario::Line &line = lineOf(entryName);
    Conn c;
    c.handle = m_nextHandle++;
    c.entryName = entryName;
    // States given for the line replace the single connecting step, and connectMs then has no
    // effect.
    c.steps = line.states.isEmpty()
                  ? QList<SimScenario::StateStep>{{DialupState::kConnectDevice, connectMs}}
                  : line.states;
    c.startMs = startMs;
    int64_t pre = 0;
    for (const auto &s : c.steps)
        pre += s.durationMs;
    c.connectedAtMs = startMs + pre;
    // The earliest of: the other program hanging up, a drop after some time connected, a
    // drop at a fixed time.
    auto endAt = [&c](int64_t t, uint32_t error) {
        // On a tie the end set first stays, so a planned hang-up (error 0) wins over a drop at the
        // same moment.
        if (t < c.endAtMs) {
            c.endAtMs = t;
            c.endError = error;
        }
    };
    if (forMs)
        endAt(c.connectedAtMs + *forMs, 0);
    if (const SimScenario::Entry *e = m_scenario.find(entryName)) {
        for (const auto &d : e->drops) {
            // Relative drops count from the moment of connection, absolute ones from the line's
            // start. An absolute drop earlier than the connection is left out, so one that is past
            // does not end a later dial.
            if (!d.absolute)
                endAt(c.connectedAtMs + d.timeMs, d.error);
            else if (d.timeMs >= c.connectedAtMs)
                endAt(d.timeMs, d.error);
        }
    }
    // A connection without an end keeps INT64_MAX here too; adding the linger time to it would
    // overflow.
    if (c.endAtMs != INT64_MAX)
        c.removeAtMs = c.endAtMs + line.lingerMs;
    m_conns << c;
    return m_conns.last();
}

void SimDialup::advance()
{
    const int64_t now = nowMs();
    // The connection starts at its planned time, not at now, so its timeline is the same however
    // late the line is asked. The flag keeps it from being added again after it has gone.
    for (int i = 0; i < m_scenario.externals.size(); ++i) {
        const auto &x = m_scenario.externals.at(i);
        if (!m_externalDone[i] && x.atMs <= now) {
            m_externalDone[i] = true;
            addConnection(x.entryName, x.atMs, x.connectMs, x.forMs);
        }
    }
    for (int i = 0; i < m_conns.size();) {
        Conn &c = m_conns[i];
        // Real counters cannot be read for a past moment, so the first call at or after the
        // connection takes the baseline. This comes before the removal below, whose last
        // statistics subtract it.
        if (!c.haveBaseline && now >= c.connectedAtMs) {
            // A followed interface counts from the moment the line came up.
            for (const auto &t : m_scenario.find(c.entryName)
                                     ? m_scenario.find(c.entryName)->traffic
                                     : QList<SimScenario::TrafficSegment>{})
                if (!t.followInterface.isEmpty())
                    readInterface(t.followInterface, c.baseline);
            c.haveBaseline = true;
        }
        // The last statistics are taken as of the end, before the connection goes. A clock that
        // jumps far can add and retire a connection in one call.
        if (c.removeAtMs <= now) {
            const StatisticsRecord s = statisticsAt(c, c.endAtMs);
            addCounts(m_retired, s);
            const auto &l = lineOf(c.entryName);
            m_retiredTotalTx += uncompressed(s.bytesTransmitted, l.compressionOut);
            m_retiredTotalRx += uncompressed(s.bytesReceived, l.compressionIn);
            // c is dangling from here on. The next connection has moved to index i, so i stays as
            // it is.
            m_conns.removeAt(i);
            continue;
        }
        ++i;
    }
}

SimDialup::Conn *SimDialup::find(uint32_t handle)
{
    // The pointer goes into m_conns and holds until a connection is added or removed, so callers
    // run advance() before this and not while they use it.
    for (Conn &c : m_conns)
        if (c.handle == handle)
            return &c;
    return nullptr;
}

uint32_t SimDialup::stateAt(const Conn &c, int64_t t) const
{
    // The end is tested first, so a connection that ends while still dialling shows as
    // disconnected and not as connected later.
    if (t >= c.endAtMs)
        return DialupState::kDisconnected;
    if (t >= c.connectedAtMs)
        return DialupState::kConnected;
    // Each step covers its start but not its end: with a start at 1000 and steps of 2000 and 500
    // ms, 2999 is in the first, 3000 in the second, and 3500 is connected.
    int64_t at = c.startMs;
    for (const auto &s : c.steps) {
        at += s.durationMs;
        if (t < at)
            return s.state;
    }
    return DialupState::kConnected;
}

DialupConnectionInfo SimDialup::info(const Conn &c, int64_t t) const
{
    const SimScenario::Line &l = lineOf(c.entryName);
    DialupConnectionInfo i;
    i.handle = c.handle;
    i.entryName = c.entryName;
    i.state = stateAt(c, t);
    // endError is known from the beginning, so it is held back until the connection has ended.
    i.error = i.state == DialupState::kDisconnected ? c.endError : 0;
    i.deviceType = l.deviceType;
    i.deviceName = l.deviceName;
    i.hasIp = true;
    i.ipComplete = i.state == DialupState::kConnected || i.state == DialupState::kDisconnected;
    i.ipAddress = l.ipAddress;
    i.serverIpAddress = l.serverIpAddress;
    if (l.lana) {
        i.hasAmb = true;
        i.lana = *l.lana;
    }
    if (l.ipxAddress) {
        i.hasIpx = true;
        i.ipxAddress = *l.ipxAddress;
    }
    if (l.workstationName) {
        i.hasNbf = true;
        i.workstationName = *l.workstationName;
    }
    if (l.slipAddress) {
        i.hasSlip = true;
        i.slipAddress = *l.slipAddress;
    }
    return i;
}

bool SimDialup::readInterface(const QString &name, Counters &out) const
{
    auto read = [&](const char *file, uint64_t &v) {
        QFile f(m_sysRoot + "/class/net/" + name + "/statistics/" + QLatin1String(file));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        bool ok = false;
        v = f.readAll().trimmed().toULongLong(&ok);
        return ok;
    };
    bool ok = read("rx_bytes", out.rx);
    // read() stands before the && so that each file is read even after one has failed.
    ok = read("tx_bytes", out.tx) && ok;
    ok = read("rx_packets", out.rxFrames) && ok;
    ok = read("tx_packets", out.txFrames) && ok;
    return ok;
}

SimDialup::Counters SimDialup::countersAt(Conn &c, int64_t t)
{
    Counters out;
    const SimScenario::Entry *e = m_scenario.find(c.entryName);
    if (!e || e->traffic.isEmpty() || t <= c.connectedAtMs)
        return out;
    // Time stops at the end, so a lingering connection keeps its final counts.
    const int64_t elapsed = std::min(t, c.endAtMs) - c.connectedAtMs;
    if (elapsed <= 0)
        return out;
    // Follow a real interface: its counters since the line came up.
    for (const auto &seg : e->traffic) {
        // The first segment that follows an interface decides for the whole connection; synthetic
        // segments beside it are not used. If the interface cannot be read, the counts are zero.
        if (!seg.followInterface.isEmpty()) {
            Counters now;
            if (!readInterface(seg.followInterface, now))
                return out;
            out.rx = saturatingSub(now.rx, c.baseline.rx);
            out.tx = saturatingSub(now.tx, c.baseline.tx);
            out.rxFrames = saturatingSub(now.rxFrames, c.baseline.rxFrames);
            out.txFrames = saturatingSub(now.txFrames, c.baseline.txFrames);
            return out;
        }
    }
    // The last segment in the list that has begun when the second starts wins, so the list's order
    // matters. One from 1500 ms takes over with second 2, as second 1 starts at 1000.
    auto segmentAt = [&](int64_t second) -> const SimScenario::TrafficSegment * {
        const SimScenario::TrafficSegment *s = nullptr;
        for (const auto &seg : e->traffic)
            if (seg.fromMs <= second * 1000)
                s = &seg;
        return s;
    };
    auto bytesIn = [&](int64_t second, Counters &add, double fraction) {
        const SimScenario::TrafficSegment *s = segmentAt(second);
        if (!s)
            return;
        // A jitter of 10 percent gives a factor between 0.9 and 1.1, the same for both directions.
        const double f = 1.0 + s->jitterPercent / 100.0 * wobble(c.handle, second);
        const uint64_t rx = uint64_t(double(s->rxPerSec) * f * fraction);
        const uint64_t tx = uint64_t(double(s->txPerSec) * f * fraction);
        add.rx += rx;
        add.tx += tx;
        // Rounded up, as a part-filled frame is a frame: 1501 bytes in frames of 1500 make 2.
        // frameBytes must not be zero.
        add.rxFrames += (rx + s->frameBytes - 1) / s->frameBytes;
        add.txFrames += (tx + s->frameBytes - 1) / s->frameBytes;
    };
    const int64_t whole = elapsed / 1000;
    // The cache walks back second by second, so alternating reads of now and one second
    // ago stay cheap however long the line has been up.
    if (c.cachedSeconds > whole && c.cachedSeconds - whole <= 4) {
        // Takes out exactly what was added for those seconds, since bytesIn() gives the same
        // result for the same second.
        while (c.cachedSeconds > whole) {
            Counters last;
            bytesIn(--c.cachedSeconds, last, 1.0);
            c.cached.rx -= last.rx;
            c.cached.tx -= last.tx;
            c.cached.rxFrames -= last.rxFrames;
            c.cached.txFrames -= last.txFrames;
        }
    } else if (c.cachedSeconds > whole) {
        // Further back it is simpler to sum again from the first second.
        c.cachedSeconds = 0;
        c.cached = Counters{};
    }
    for (; c.cachedSeconds < whole; ++c.cachedSeconds)
        bytesIn(c.cachedSeconds, c.cached, 1.0);
    out = c.cached;
    // The running second is added to the copy only, so the cache holds nothing but whole seconds.
    // At 2500 ms, seconds 0 and 1 come from the cache and half of second 2 is added.
    bytesIn(whole, out, double(elapsed % 1000) / 1000.0);
    return out;
}

StatisticsRecord SimDialup::statisticsAt(Conn &c, int64_t t)
{
    StatisticsRecord s;
    s.size = DialupSize::kStatistics;
    const Counters k = countersAt(c, t);
    s.bytesReceived = k.rx;
    s.bytesTransmitted = k.tx;
    s.framesReceived = k.rxFrames;
    s.framesTransmitted = k.txFrames;
    // Negative before the connection is up; the duration below is therefore cut at 0 before it
    // becomes unsigned.
    const int64_t connectedFor = std::min(t, c.endAtMs) - c.connectedAtMs;
    if (const SimScenario::Entry *e = m_scenario.find(c.entryName)) {
        // Error entries add up: each one whose time has come counts in full from then on.
        for (const auto &b : e->errors) {
            if (connectedFor >= b.afterMs) {
                s.crcErrors += b.crc;
                s.timeoutErrors += b.timeout;
                s.alignmentErrors += b.alignment;
                s.hardwareOverrunErrors += b.overrun;
                s.framingErrors += b.framing;
                s.bufferOverrunErrors += b.buffer;
            }
        }
    }
    const SimScenario::Line &l = lineOf(c.entryName);
    s.compressionRatioIn = l.compressionIn;
    s.compressionRatioOut = l.compressionOut;
    s.bps = l.speed;
    s.connectDurationMs = connectedFor > 0 ? uint64_t(connectedFor) : 0;
    return s;
}

uint32_t SimDialup::open()
{
    return m_openFailure;
}

uint32_t SimDialup::close()
{
    return kSuccess;
}

uint32_t SimDialup::connections(QList<DialupConnectionInfo> &out, bool)
{
    advance();
    const int64_t now = nowMs();
    // The last list serves again while every connection in it is as it was.
    if (!listedAsAt(now)) {
        QList<DialupConnectionInfo> list;
        list.reserve(m_conns.size());
        for (const Conn &c : m_conns)
            list << info(c, now);
        m_listed = std::move(list);
    }
    // QList shares its data until one side changes it, so handing out the kept list copies no
    // entries.
    out = m_listed;
    return kSuccess;
}

bool SimDialup::listedAsAt(int64_t t) const
{
    if (m_listed.size() != m_conns.size())
        return false;
    // Compares what can change with time; the other fields of info() follow from the state or from
    // the scenario's fixed line. A new field that changes by itself has to be compared here too,
    // or connections() would go on serving its old value.
    for (qsizetype i = 0; i < m_conns.size(); ++i) {
        const Conn &c = m_conns.at(i);
        const DialupConnectionInfo &l = m_listed.at(i);
        const uint32_t state = stateAt(c, t);
        const uint32_t error = state == DialupState::kDisconnected ? c.endError : 0;
        if (l.handle != c.handle || l.state != state || l.error != error ||
            l.entryName != c.entryName)
            return false;
    }
    return true;
}

uint32_t SimDialup::connection(uint32_t handle, DialupConnectionInfo &out)
{
    advance();
    const Conn *c = find(handle);
    if (!c)
        return kInvalidHandle;
    out = info(*c, nowMs());
    return kSuccess;
}

uint32_t SimDialup::hangUp(uint32_t handle)
{
    advance();
    Conn *c = find(handle);
    if (!c)
        return kInvalidHandle;
    // Noted even when the connection has already ended and only lingers.
    m_hungUp << handle;
    const int64_t now = nowMs();
    // A connection that has ended keeps its own error and removal time. One still running ends now
    // without an error, and stays listed as disconnected for the linger time.
    if (c->endAtMs > now) {
        c->endAtMs = now;
        c->endError = 0;
        c->removeAtMs = now + lineOf(c->entryName).lingerMs;
    }
    return kSuccess;
}

uint32_t SimDialup::entries(const QString &phonebook, QList<DialupEntryInfo> &out)
{
    out.clear();
    // An empty phonebook path matches every phonebook.
    for (const auto &e : std::as_const(m_scenario.entries))
        if (e.inPhonebook && (phonebook.isEmpty() || e.info.phonebookPath == phonebook))
            out << e.info;
    return kSuccess;
}

uint32_t SimDialup::entry(const QString &phonebook, const QString &name, DialupEntryInfo &out)
{
    const SimScenario::Entry *e = m_scenario.find(name);
    // Entries kept out of the phonebook answer as if they did not exist, so they cannot be dialled
    // or edited either.
    if (!e || !e->inPhonebook || (!phonebook.isEmpty() && e->info.phonebookPath != phonebook))
        return kEntryNotFound;
    out = e->info;
    return kSuccess;
}

uint32_t SimDialup::dial(const QString &phonebook, const DialupDialRequest &request,
                         uint32_t &handle)
{
    handle = 0;
    DialupEntryInfo info;
    // Also makes sure that the lookup of the same name further down finds an entry.
    if (const uint32_t r = entry(phonebook, request.entryName, info))
        return r;
    advance();
    const int64_t now = nowMs();
    // A connection still being set up blocks a second dial as well; one that has ended and only
    // lingers does not.
    for (const Conn &c : m_conns)
        if (c.entryName == request.entryName && c.endAtMs > now)
            return kPortAlreadyOpen;
    const SimScenario::Entry *e = m_scenario.find(request.entryName);
    // Counted after the check above, so a dial refused for an open connection uses up no outcome.
    const int n = m_dialCount[request.entryName]++;
    SimScenario::DialOutcome o;
    // The last outcome repeats: with three of them, the dials take 0, 1, 2, 2 and so on.
    if (!e->dials.isEmpty())
        o = e->dials[std::min<int>(n, e->dials.size() - 1)];
    const int64_t limit = m_scenario.dialLimitMs;
    switch (o.kind) {
    case SimScenario::DialOutcome::Ok: {
        Conn &c = addConnection(request.entryName, now, o.durationMs, std::nullopt);
        // The handle is copied because c may not outlive the changes to m_conns below.
        const uint32_t h = c.handle;
        const int64_t pre = c.connectedAtMs - now;
        // A time equal to the limit still succeeds. The new connection is the last in the list, as
        // nothing was added since.
        if (pre > limit) {
            // The dial gives up: nothing of it stays behind.
            m_conns.removeLast();
            m_clock->sleepMs(limit);
            return kTimedOut;
        }
        m_clock->sleepMs(pre);
        advance();
        // The wait may have carried the clock past the connection's end and linger time, in which
        // case advance() has removed it.
        if (!find(h))
            return kRemoteDisconnected;
        handle = h;
        return kSuccess;
    }
    case SimScenario::DialOutcome::Fail:
        if (o.durationMs > limit) {
            m_clock->sleepMs(limit);
            return kTimedOut;
        }
        m_clock->sleepMs(o.durationMs);
        return o.code;
    case SimScenario::DialOutcome::Hang:
        m_clock->sleepMs(limit);
        return kTimedOut;
    }
    return kUnknown;
}

uint32_t SimDialup::createEntry(const QString &)
{
    ++m_created;
    return kSuccess;
}

uint32_t SimDialup::editEntry(const QString &phonebook, const QString &name)
{
    DialupEntryInfo info;
    // An entry that is not found is not noted as edited.
    if (const uint32_t r = entry(phonebook, name, info))
        return r;
    m_edited << name;
    return kSuccess;
}

uint32_t SimDialup::statistics(uint32_t handle, StatisticsRecord &out)
{
    advance();
    Conn *c = find(handle);
    if (!c)
        return kInvalidHandle;
    out = statisticsAt(*c, nowMs());
    return kSuccess;
}

uint32_t SimDialup::lineStatistics(LineStatistics &out)
{
    advance();
    const int64_t now = nowMs();
    out = LineStatistics{};
    // Starts from the connections that have gone, so the totals do not fall when one is retired.
    addCounts(out, m_retired);
    out.totalBytesTransmitted = m_retiredTotalTx;
    out.totalBytesReceived = m_retiredTotalRx;
    bool first = true;
    for (Conn &c : m_conns) {
        const StatisticsRecord s = statisticsAt(c, now);
        // The rate is the difference between now and one second ago. Asking for the later moment
        // first lets the cache step back a single second.
        const StatisticsRecord before = statisticsAt(c, now - 1000);
        const SimScenario::Line &l = lineOf(c.entryName);
        addCounts(out, s);
        out.totalBytesTransmitted += uncompressed(s.bytesTransmitted, l.compressionOut);
        out.totalBytesReceived += uncompressed(s.bytesReceived, l.compressionIn);
        out.bytesReceivedPerSec += uint32_t(
            std::min<uint64_t>(saturatingSub(s.bytesReceived, before.bytesReceived), UINT32_MAX));
        if (stateAt(c, now) == DialupState::kConnected) {
            ++out.activeConnections;
            // Speed and compression come from the first connected one in the list; the counts
            // cover all of them, lingering ones included.
            if (first) {
                out.connectSpeed = l.speed;
                out.compressionInPercent = l.compressionIn;
                out.compressionOutPercent = l.compressionOut;
                first = false;
            }
        }
    }
    return kSuccess;
}

ConnectedState SimDialup::connectedState(uint32_t &flags, QString &name)
{
    advance();
    // All settings but Dialup give a fixed answer whatever the connections do. Unavailable leaves
    // flags and name untouched.
    switch (m_scenario.online) {
    case SimScenario::Online::Unavailable:
        return ConnectedState::Unavailable;
    case SimScenario::Online::Lan:
        flags = ConnectedFlag::kLan | ConnectedFlag::kDialupInstalled;
        name = QStringLiteral("LAN");
        return ConnectedState::Online;
    case SimScenario::Online::Offline:
        flags = ConnectedFlag::kDialupInstalled;
        return ConnectedState::Offline;
    case SimScenario::Online::Dialup:
        break;
    }
    const int64_t now = nowMs();
    for (const Conn &c : m_conns) {
        if (stateAt(c, now) == DialupState::kConnected) {
            flags = ConnectedFlag::kModem | ConnectedFlag::kDialupInstalled;
            name = c.entryName;
            return ConnectedState::Online;
        }
    }
    flags = ConnectedFlag::kDialupInstalled;
    return ConnectedState::Offline;
}

uint32_t SimDialup::injectedFailure(DialupCall call)
{
    if (m_scenario.failures.isEmpty())
        return kSuccess;
    const int64_t now = nowMs();
    for (int i = 0; i < m_scenario.failures.size(); ++i) {
        const auto &f = m_scenario.failures.at(i);
        // The window includes fromMs but not untilMs, and calls outside it are not counted.
        if (f.call != call || now < f.fromMs || (f.untilMs && now >= *f.untilMs))
            continue;
        FailureCount &n = m_failureCounts[i];
        // With skip = 2 and times = 1, the first two calls pass, the third fails and later ones
        // pass again. The first rule that fires ends the loop, so rules after it do not count that
        // call.
        if (++n.seen <= f.skip)
            continue;
        if (f.times && n.failed >= *f.times)
            continue;
        ++n.failed;
        return f.code;
    }
    return kSuccess;
}

bool SimDialup::acceptsRecordSize(DialupRecord kind, uint32_t size, uint32_t &refusalCode)
{
    // The first matching refusal gives the code; refusalCode is left alone when the size is
    // accepted.
    for (const auto &r : std::as_const(m_scenario.refusals)) {
        if (r.record == kind && r.sizes.contains(size)) {
            refusalCode = r.code;
            return false;
        }
    }
    return true;
}
