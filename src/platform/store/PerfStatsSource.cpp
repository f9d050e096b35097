/*
 * Serves a read-only tree of performance statistics in which the read itself is the command. value
 * finds the key with keyOf and the statistic with statisticIndex; a read below StartStat puts the
 * index into m_running, one below StopStat takes it out, and StatData answers just for indexes in
 * it. The number comes from currentValue, which measures processor load between two reads and
 * takes the line counters from a reading cached for one millisecond. A client therefore reads
 * StartStat first, then StatData as often as it likes, then StopStat.
 */
#include "PerfStatsSource.h"

#include "RegistryValue.h"
#include "platform/dialup/DialupService.h"
#include "platform/system/Clock.h"
#include "platform/system/ProcessInstance.h"

#include <cmath>

namespace {

// The values are positions in statisticNames, so both must keep the same order: Crc is 6, and so
// is "Dial-Up Adapter\CRC".
enum Stat {
    CpuUsage,
    Alignment,
    Buffer,
    BytesRecvd,
    BytesXmit,
    ConnectSpeed,
    Crc,
    FramesRecvd,
    FramesXmit,
    Framing,
    Overrun,
    Runts,
    Timeout,
    TotalBytesRecvd,
    TotalBytesXmit,
};

// Lowest byte first, whatever the host's byte order: 0x12345678 is stored as 78 56 34 12.
RegValue binary(uint32_t v)
{
    RegValue r;
    r.type = RegType::Binary;
    r.data.resize(4);
    for (int i = 0; i < 4; ++i)
        r.data[i] = char((v >> (8 * i)) & 0xFF);
    return r;
}

// Larger counts wrap as a 32-bit counter does: 4294967301 is reported as 5.
uint32_t low32(uint64_t v)
{
    return uint32_t(v & 0xFFFFFFFFu);
}

} // namespace

const QStringList &PerfStatsSource::statisticNames()
{
    static const QStringList names = {
        QStringLiteral("KERNEL\\CPUUsage"),
        QStringLiteral("Dial-Up Adapter\\Alignment"),
        QStringLiteral("Dial-Up Adapter\\Buffer"),
        QStringLiteral("Dial-Up Adapter\\BytesRecvd"),
        QStringLiteral("Dial-Up Adapter\\BytesXmit"),
        QStringLiteral("Dial-Up Adapter\\ConnectSpeed"),
        QStringLiteral("Dial-Up Adapter\\CRC"),
        QStringLiteral("Dial-Up Adapter\\FramesRecvd"),
        QStringLiteral("Dial-Up Adapter\\FramesXmit"),
        QStringLiteral("Dial-Up Adapter\\Framing"),
        QStringLiteral("Dial-Up Adapter\\Overrun"),
        QStringLiteral("Dial-Up Adapter\\Runts"),
        QStringLiteral("Dial-Up Adapter\\Timeout"),
        QStringLiteral("Dial-Up Adapter\\TotalBytesRecvd"),
        QStringLiteral("Dial-Up Adapter\\TotalBytesXmit"),
    };
    return names;
}

PerfStatsSource::PerfStatsSource() : PerfStatsSource(Options{}) {}

PerfStatsSource::PerfStatsSource(Options options) : m_options(std::move(options)) {}

void PerfStatsSource::install()
{
    // A source of this class stays, and its running statistics with it; a source of another class
    // is replaced.
    if (ProcessInstance<DynDataSource>::exists() &&
        dynamic_cast<PerfStatsSource *>(&ProcessInstance<DynDataSource>::get()))
        return;
    ProcessInstance<DynDataSource>::set(std::make_unique<PerfStatsSource>());
}

int64_t PerfStatsSource::nowMs() const
{
    return (m_options.clock ? *m_options.clock : Clock::instance()).steadyMs();
}

// Compares the whole path without case and without trailing backslashes: "perfstats\statdata\" is
// StatData, while a path below it is None. The empty path is None too, so keyExists and
// subkeyNames test for it themselves.
PerfStatsSource::Key PerfStatsSource::keyOf(const QString &path)
{
    QString p = path;
    while (p.endsWith(QLatin1Char('\\')))
        p.chop(1);
    const auto is = [&p](const char *name) {
        return p.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("PerfStats"))
        return Key::Root;
    if (is("PerfStats\\StartSrv"))
        return Key::StartSrv;
    if (is("PerfStats\\StopSrv"))
        return Key::StopSrv;
    if (is("PerfStats\\StartStat"))
        return Key::StartStat;
    if (is("PerfStats\\StopStat"))
        return Key::StopStat;
    if (is("PerfStats\\StatData"))
        return Key::StatData;
    return Key::None;
}

// The name includes its object: "KERNEL\CPUUsage" gives 0, "CPUUsage" alone gives -1.
int PerfStatsSource::statisticIndex(const QString &name)
{
    const QStringList &names = statisticNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool PerfStatsSource::keyExists(const QString &path)
{
    return path.isEmpty() || keyOf(path) != Key::None;
}

bool PerfStatsSource::isRunning(const QString &statistic) const
{
    return m_running.contains(statisticIndex(statistic));
}

std::optional<uint32_t> PerfStatsSource::currentValue(int index)
{
    if (index == CpuUsage) {
        const QList<CpuTimes> cpu = readCpuTimes(m_options.procRoot);
        if (cpu.isEmpty())
            return 0u;
        // The first read has nothing to compare with and answers 0, but it sets the base, so a
        // StartStat read gives the first StatData read a span to measure. Later reads move the
        // base on, those below StartStat and StopStat too.
        double percent = m_haveCpu ? cpu[0].busyPercentSince(m_cpu) : -1;
        m_cpu = cpu[0];
        m_haveCpu = true;
        return percent < 0 ? 0u : uint32_t(std::lround(percent));
    }
    const int64_t now = nowMs();
    // Statistics read within one millisecond come from the same reading and so fit together. A
    // failed reading leaves the cache as it was and is not remembered, so the next call tries
    // again.
    if (!m_haveLine || now != m_lineAt) {
        LineStatistics line;
        const uint32_t rc =
            m_options.line ? m_options.line(line) : dialupService().lineStatistics(line);
        if (rc != 0)
            return std::nullopt;
        m_line = line;
        m_lineAt = now;
        m_haveLine = true;
    }
    const LineStatistics &l = m_line;
    switch (index) {
    case Alignment:
        return low32(l.alignmentErrors);
    case Buffer:
        return low32(l.bufferOverrunErrors);
    case BytesRecvd:
        return low32(l.bytesReceived);
    case BytesXmit:
        return low32(l.bytesTransmitted);
    case ConnectSpeed:
        return l.connectSpeed;
    case Crc:
        return low32(l.crcErrors);
    case FramesRecvd:
        return low32(l.framesReceived);
    case FramesXmit:
        return low32(l.framesTransmitted);
    case Framing:
        return low32(l.framingErrors);
    case Overrun:
        return low32(l.hardwareOverrunErrors);
    case Runts:
        return low32(l.runts);
    case Timeout:
        return low32(l.timeoutErrors);
    case TotalBytesRecvd:
        return low32(l.totalBytesReceived);
    case TotalBytesXmit:
        return low32(l.totalBytesTransmitted);
    default:
        return std::nullopt;
    }
}

std::optional<RegValue> PerfStatsSource::value(const QString &path, const QString &name)
{
    const Key key = keyOf(path);
    if (key == Key::None)
        return std::nullopt;
    // Recorded before the name is checked, so a read of an unknown name is kept as well.
    if (m_recordReads)
        m_reads.append(path + QLatin1Char('\\') + name);
    switch (key) {
    case Key::StartSrv:
    case Key::StopSrv:
        if (name.compare(QLatin1String("KERNEL"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("DIAL-UP Adapter"), Qt::CaseInsensitive) == 0)
            return binary(0);
        return std::nullopt;
    case Key::StartStat:
    case Key::StopStat:
    case Key::StatData: {
        const int index = statisticIndex(name);
        if (index < 0)
            return std::nullopt;
        // The set changes before the number is fetched: a statistic starts or stops even when the
        // line cannot be read and the answer is nullopt. StopStat still returns a last value, also
        // for a statistic that did not run.
        if (key == Key::StartStat)
            m_running.insert(index);
        else if (key == Key::StopStat)
            m_running.remove(index);
        else if (!m_running.contains(index))
            return std::nullopt;
        const auto v = currentValue(index);
        if (!v)
            return std::nullopt;
        return binary(*v);
    }
    default:
        return std::nullopt;
    }
}

std::optional<QStringList> PerfStatsSource::valueNames(const QString &path)
{
    switch (keyOf(path)) {
    case Key::None:
        return std::nullopt;
    case Key::StatData: {
        QStringList names;
        // Walks the names rather than the set, because a QSet has no fixed order.
        for (int i = 0; i < statisticNames().size(); ++i)
            if (m_running.contains(i))
                names.append(statisticNames()[i]);
        return names;
    }
    case Key::StartStat:
    case Key::StopStat:
        return statisticNames();
    case Key::StartSrv:
    case Key::StopSrv:
        return QStringList{QStringLiteral("KERNEL"), QStringLiteral("DIAL-UP Adapter")};
    // The root key exists but has no values, hence an empty list and not nullopt.
    default:
        return QStringList();
    }
}

std::optional<QStringList> PerfStatsSource::subkeyNames(const QString &path)
{
    if (path.isEmpty())
        return QStringList{QStringLiteral("PerfStats")};
    if (keyOf(path) == Key::Root)
        return QStringList{QStringLiteral("StartSrv"), QStringLiteral("StopSrv"),
                           QStringLiteral("StartStat"), QStringLiteral("StopStat"),
                           QStringLiteral("StatData")};
    if (keyOf(path) == Key::None)
        return std::nullopt;
    return QStringList();
}
