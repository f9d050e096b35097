#pragma once

#include "platform/system/Clock.h"

#include <memory>

#include "DynDataSource.h"
#include "ProcStat.h"
#include "platform/dialup/DialupRecords.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// The dynamic statistics of Windows 95, 98 and ME below HKEY_DYN_DATA "PerfStats": reading a
// statistic under "StartStat" starts it, under "StopStat" stops it, and "StatData" holds the
// statistics that run, as 4-byte binary values. The providers under "StartSrv" and
// "StopSrv" answer every read and gate nothing. The dial-up adapter's statistics are the
// counters of the dial-up layer since it started, every connection added up, in 32 bits as
// the platform keeps them; "KERNEL\CPUUsage" is the processor load since the last read of
// it, from /proc/stat.
class PerfStatsSource : public DynDataSource {
public:
    struct Options {
        QString procRoot = QStringLiteral("/proc");
        // The adapter's counters; the program's dial-up service when empty.
        std::function<uint32_t(LineStatistics &)> line;
        // The steady time of this clock; reads within the same millisecond share one
        // reading of the adapter. The program's clock when empty.
        std::shared_ptr<Clock> clock;
    };

    PerfStatsSource();
    explicit PerfStatsSource(Options options);

    // Installs a source over the program's dial-up service unless one is installed.
    static void install();

    bool keyExists(const QString &path) override;
    std::optional<RegValue> value(const QString &path, const QString &name) override;
    std::optional<QStringList> valueNames(const QString &path) override;
    std::optional<QStringList> subkeyNames(const QString &path) override;

    bool isRunning(const QString &statistic) const;
    // When on, every value read asked of the tree is kept as "key\name", oldest first.
    void setRecordReads(bool on) { m_recordReads = on; }
    const QStringList &reads() const { return m_reads; }
    void clearReads() { m_reads.clear(); }

    // The names of the statistics, "KERNEL\CPUUsage" first, then the 14 of the adapter in
    // the order the platform lists them.
    static const QStringList &statisticNames();

private:
    enum class Key { None, Root, StartSrv, StopSrv, StartStat, StopStat, StatData };
    static Key keyOf(const QString &path);
    static int statisticIndex(const QString &name);
    std::optional<uint32_t> currentValue(int index);
    int64_t nowMs() const;

    Options m_options;
    QSet<int> m_running;
    bool m_recordReads = false;
    QStringList m_reads;
    bool m_haveLine = false;
    int64_t m_lineAt = -1;
    LineStatistics m_line;
    bool m_haveCpu = false;
    CpuTimes m_cpu;
};
