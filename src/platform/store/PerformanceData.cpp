/*
 * Answers performance queries by handle: a caller opens a query, adds counters to it by path,
 * collects samples and then reads values. parsePath turns a path into a kind and a processor
 * index, and addCounter notes in the query which sort of sample it needs. collectQueryData moves
 * the newest sample to the older place and takes a new one; doubleCounterValue measures nothing
 * itself and works from these two. Processor load and the receive rate need two collections, the
 * other counters one.
 */
#include "PerformanceData.h"

#include "platform/dialup/DialupBackend.h"
#include "platform/dialup/DialupService.h"
#include "platform/system/Clock.h"

#include <QSysInfo>

#include <array>

namespace {

struct RasCounterName {
    const char *name;
    const char *explain;
};

// In slot order of the kinds after ProcessorTime.
constexpr std::array<RasCounterName, 14> kRasCounters = {{
    {"Bytes Transmitted", "Bytes sent over all dial-up connections."},
    {"Bytes Received", "Bytes received over all dial-up connections."},
    {"Frames Transmitted", "Frames sent over all dial-up connections."},
    {"Frames Received", "Frames received over all dial-up connections."},
    {"Percent Compression Out", "Compression of the data sent, in percent."},
    {"Percent Compression In", "Compression of the data received, in percent."},
    {"CRC Errors", "Frames received with a checksum error."},
    {"Timeout Errors", "Frames that were expected and did not arrive in time."},
    {"Serial Overrun Errors", "Bytes the hardware could not take in time."},
    {"Alignment Errors", "Frames whose size did not fit the line."},
    {"Buffer Overrun Errors", "Bytes for which no buffer was free."},
    {"Total Errors", "All line errors added up."},
    {"Total Connections", "Dial-up connections that are up."},
    {"Bytes Received/Sec", "Bytes received per second over all dial-up connections."},
}};

// Position of "Bytes Received/Sec" in kRasCounters. sampleRas fills no slot for it; the rate is
// worked out from slot 1 of two samples. A row added before it moves this number.
constexpr int kRateIndex = 13;

} // namespace

PerformanceData::PerformanceData() : PerformanceData(Options{}) {}

PerformanceData::PerformanceData(Options options) : m_options(std::move(options)) {}

PerformanceData::~PerformanceData() = default;

// The top two bits are the severity: 0 and 1 are success and information, 2 and 3 warning and
// error. 0x800007D8 gives 2 and is not good.
bool PerformanceData::isGoodStatus(uint32_t status)
{
    const uint32_t severity = status >> 30;
    return severity == 0 || severity == 1;
}

int64_t PerformanceData::nowMs() const
{
    return (m_options.clock ? *m_options.clock : Clock::instance()).steadyMs();
}

DialupService &PerformanceData::dialup() const
{
    return m_options.dialup ? m_options.dialup() : dialupService();
}

uint32_t PerformanceData::openQuery(uint32_t &query)
{
    query = m_nextHandle++;
    m_queries.insert(query, Query{});
    return PdhStatus::kValidData;
}

uint32_t PerformanceData::closeQuery(uint32_t query)
{
    if (!m_queries.remove(query))
        return PdhStatus::kInvalidHandle;
    // The query's counters go with it, since doubleCounterValue looks up a counter's query without
    // testing that it exists. erase returns the next element, so the iterator is not advanced a
    // second time.
    for (auto it = m_counters.begin(); it != m_counters.end();)
        it = it->query == query ? m_counters.erase(it) : std::next(it);
    return PdhStatus::kValidData;
}

// Splits \\machine\object(instance)\counter. For \\HOST\Processor(0)\% Processor Time machineEnd
// is 6 and counterStart 19, which gives object "Processor", instance "0" and processor index 1. On
// a bad status c may be half filled, and addCounter then drops it.
uint32_t PerformanceData::parsePath(const QString &path, Counter &c) const
{
    if (!path.startsWith(QLatin1String("\\\\")))
        return PdhStatus::kBadCounterName;
    const int machineEnd = path.indexOf(QLatin1Char('\\'), 2);
    if (machineEnd < 0)
        return PdhStatus::kBadCounterName;
    const QString machine = path.mid(2, machineEnd - 2);
    const QString self =
        m_options.computerName.isEmpty() ? QSysInfo::machineHostName() : m_options.computerName;
    if (machine.compare(self, Qt::CaseInsensitive) != 0)
        return PdhStatus::kNoMachine;
    const int counterStart = path.lastIndexOf(QLatin1Char('\\'));
    if (counterStart <= machineEnd)
        return PdhStatus::kBadCounterName;
    QString object = path.mid(machineEnd + 1, counterStart - machineEnd - 1);
    const QString counter = path.mid(counterStart + 1);
    if (object.isEmpty() || counter.isEmpty())
        return PdhStatus::kBadCounterName;
    QString instance;
    const int open = object.indexOf(QLatin1Char('('));
    if (open >= 0) {
        if (!object.endsWith(QLatin1Char(')')))
            return PdhStatus::kBadCounterName;
        instance = object.mid(open + 1, object.size() - open - 2);
        object = object.left(open);
    }

    c.info.fullPath = path;
    c.info.objectName = object;
    c.info.instanceName = instance;
    c.info.counterName = counter;
    if (object.compare(QLatin1String("Processor"), Qt::CaseInsensitive) == 0) {
        if (counter.compare(QLatin1String("% Processor Time"), Qt::CaseInsensitive) != 0)
            return PdhStatus::kNoCounter;
        // Entry 0 of the list stands for the whole machine, the single processors follow. Five
        // entries give 4, so instances 0 to 3 become 1 to 4; an empty list gives -1.
        const int processors = int(readCpuTimes(m_options.procRoot).size()) - 1;
        if (instance.compare(QLatin1String("_Total"), Qt::CaseInsensitive) == 0) {
            c.cpu = 0;
        } else {
            bool ok = false;
            const int n = instance.toInt(&ok);
            if (!ok || n < 0)
                return PdhStatus::kNoInstance;
            c.cpu = n + 1;
        }
        // Tested before the range, where -1 would make the instance look missing instead of the
        // object.
        if (processors < 0)
            return PdhStatus::kNoObject;
        if (c.cpu > processors)
            return PdhStatus::kNoInstance;
        c.kind = Kind::ProcessorTime;
        c.info.explainText = QStringLiteral("Share of the time the processor was busy.");
        return PdhStatus::kValidData;
    }
    if (object.compare(QLatin1String("Ras Total"), Qt::CaseInsensitive) == 0 &&
        m_options.rasCounters) {
        if (!instance.isEmpty())
            return PdhStatus::kNoInstance;
        for (size_t i = 0; i < kRasCounters.size(); ++i) {
            if (counter.compare(QLatin1String(kRasCounters[i].name), Qt::CaseInsensitive) == 0) {
                // The kinds of this object start at 1, so "Bytes Received" at position 1 is kind
                // 2; doubleCounterValue takes the 1 off again.
                c.kind = Kind(int(i) + 1);
                c.info.explainText = QString::fromLatin1(kRasCounters[i].explain);
                return PdhStatus::kValidData;
            }
        }
        return PdhStatus::kNoCounter;
    }
    return PdhStatus::kNoObject;
}

uint32_t PerformanceData::addCounter(uint32_t query, const QString &path, uint32_t &counter)
{
    counter = 0;
    auto q = m_queries.find(query);
    if (q == m_queries.end())
        return PdhStatus::kInvalidHandle;
    Counter c;
    c.query = query;
    const uint32_t status = parsePath(path, c);
    if (!isGoodStatus(status))
        return status;
    if (c.kind == Kind::ProcessorTime)
        q->wantsCpu = true;
    else
        q->wantsRas = true;
    counter = m_nextHandle++;
    m_counters.insert(counter, c);
    return PdhStatus::kValidData;
}

uint32_t PerformanceData::counterInfo(uint32_t counter, PerfCounterInfo &info) const
{
    const auto it = m_counters.constFind(counter);
    if (it == m_counters.constEnd())
        return PdhStatus::kInvalidHandle;
    info = it->info;
    return PdhStatus::kValidData;
}

// valid is set at the very end, so an early return hands out a sample whose partial sums are not
// used. With no connection up the sample is still valid.
PerformanceData::RasSample PerformanceData::sampleRas() const
{
    RasSample s;
    s.atMs = nowMs();
    DialupService &service = dialup();
    QList<DialupConnectionInfo> conns;
    if (service.backend().injectedFailure(DialupCall::EnumConnections) != 0 ||
        service.backend().connections(conns, false) != 0)
        return s;
    bool first = true;
    for (const DialupConnectionInfo &c : conns) {
        // The totals are those of the connections that are up; one that is still dialling
        // or already ending adds nothing.
        if (c.state != DialupState::kConnected)
            continue;
        StatisticsRecord r;
        r.size = DialupSize::kStatistics;
        if (service.connectionStatistics(c.handle, r) != 0)
            return s; // one missing connection would make the totals drop
        uint64_t *v = s.values;
        v[0] += r.bytesTransmitted;
        v[1] += r.bytesReceived;
        v[2] += r.framesTransmitted;
        v[3] += r.framesReceived;
        v[6] += r.crcErrors;
        v[7] += r.timeoutErrors;
        v[8] += r.hardwareOverrunErrors;
        v[9] += r.alignmentErrors;
        v[10] += r.bufferOverrunErrors;
        // Framing errors have no counter of their own and show up here alone: 2 CRC, 1 timeout and
        // 3 framing errors make 6, though slots 6 to 10 add up to 3.
        v[11] += r.crcErrors + r.timeoutErrors + r.hardwareOverrunErrors + r.alignmentErrors +
                 r.bufferOverrunErrors + r.framingErrors;
        ++v[12];
        // Percentages cannot be added: two connections at 40 would give 80. Those of the first
        // connected one are taken instead.
        if (first) {
            v[4] = r.compressionRatioOut;
            v[5] = r.compressionRatioIn;
            first = false;
        }
    }
    s.valid = true;
    return s;
}

uint32_t PerformanceData::collectQueryData(uint32_t query)
{
    auto q = m_queries.find(query);
    if (q == m_queries.end())
        return PdhStatus::kInvalidHandle;
    if (!q->wantsCpu && !q->wantsRas)
        return PdhStatus::kNoData;
    if (q->wantsCpu) {
        q->cpuBefore = std::move(q->cpuNow);
        q->cpuNow = readCpuTimes(m_options.procRoot);
    }
    if (q->wantsRas) {
        // A failed sample moves on like a good one. It takes the values away for this collection,
        // and the rate for the next one too, where it is rasBefore.
        q->rasBefore = q->rasNow;
        q->rasNow = sampleRas();
    }
    ++q->collections;
    return PdhStatus::kValidData;
}

double PerformanceData::doubleCounterValue(uint32_t counter, uint32_t &status) const
{
    const auto c = m_counters.constFind(counter);
    if (c == m_counters.constEnd()) {
        status = PdhStatus::kInvalidHandle;
        return 0;
    }
    const Query &q = m_queries[c->query];
    // Set first, so that the plain returns of 0 below carry it; a 0 counts as a value only with
    // kValidData.
    status = PdhStatus::kInvalidData;
    if (c->kind == Kind::ProcessorTime) {
        // Until a second collection cpuBefore is empty; the test also covers a processor that
        // dropped out of the list.
        if (c->cpu >= q.cpuNow.size() || c->cpu >= q.cpuBefore.size())
            return 0;
        const double percent = q.cpuNow[c->cpu].busyPercentSince(q.cpuBefore[c->cpu]);
        if (percent < 0)
            return 0;
        status = PdhStatus::kValidData;
        return percent;
    }
    if (!q.rasNow.valid)
        return 0;
    const int index = int(c->kind) - 1;
    if (index == kRateIndex) {
        // Two samples in the same millisecond would divide by zero.
        if (!q.rasBefore.valid || q.rasNow.atMs <= q.rasBefore.atMs)
            return 0;
        const uint64_t now = q.rasNow.values[1];
        const uint64_t before = q.rasBefore.values[1];
        // The sum can drop when a connection ends, and the unsigned difference would then wrap to
        // a huge number.
        if (now < before) {
            status = 0x800007D8; // a negative value
            return 0;
        }
        status = PdhStatus::kValidData;
        // Times are in milliseconds: 3000 more bytes over 1500 ms are 2000 per second.
        return double(now - before) * 1000.0 / double(q.rasNow.atMs - q.rasBefore.atMs);
    }
    status = PdhStatus::kValidData;
    return double(q.rasNow.values[index]);
}
