#pragma once

#include "platform/system/Clock.h"

#include <memory>

#include "ProcStat.h"
#include "platform/system/ProcessInstance.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class DialupService;

// Status numbers of the performance data layer, as the Windows library numbers them.
namespace PdhStatus {
inline constexpr uint32_t kValidData = 0x00000000;
inline constexpr uint32_t kNewData = 0x00000001;
inline constexpr uint32_t kNoMachine = 0x800007D0;
inline constexpr uint32_t kNoInstance = 0x800007D1;
inline constexpr uint32_t kNoData = 0x800007D5;
inline constexpr uint32_t kNoObject = 0xC0000BB8;
inline constexpr uint32_t kNoCounter = 0xC0000BB9;
inline constexpr uint32_t kInvalidData = 0xC0000BBA;
inline constexpr uint32_t kInvalidHandle = 0xC0000BBC;
inline constexpr uint32_t kInvalidArgument = 0xC0000BBD;
inline constexpr uint32_t kBadCounterName = 0xC0000BC0;
} // namespace PdhStatus

// What the layer tells about an added counter.
struct PerfCounterInfo {
    QString fullPath;
    QString objectName;
    QString instanceName;
    QString counterName;
    QString explainText;
};

// The performance data library in place of the Windows one: queries hold counters named by
// path ("\\computer\object(instance)\counter"), collected together and read as 8-byte floats.
// Objects: "Processor" (instances 0, 1, ... and "_Total"; counter "% Processor Time", from
// /proc/stat) and "Ras Total" (the dial-up counters, added up over the connections the
// dial-up layer lists as connected). Rates need two collections; before that a read gives
// kInvalidData.
class PerformanceData {
public:
    struct Options {
        QString procRoot = QStringLiteral("/proc");
        // The computer the paths must name; this machine's host name when empty.
        QString computerName;
        // The steady time of this clock; the program's clock when empty.
        std::shared_ptr<Clock> clock;
        // Where the dial-up counters come from; the program's dial-up service when empty.
        std::function<DialupService &()> dialup;
        // A system without the dial-up counters refuses every "Ras Total" path.
        bool rasCounters = true;
    };

    PerformanceData();
    explicit PerformanceData(Options options);
    ~PerformanceData();
    PerformanceData(const PerformanceData &) = delete;
    PerformanceData &operator=(const PerformanceData &) = delete;

    static PerformanceData &instance() { return ProcessInstance<PerformanceData>::get(); }

    // Success and informational statuses are good; warnings and errors are not.
    static bool isGoodStatus(uint32_t status);

    uint32_t openQuery(uint32_t &query);
    uint32_t closeQuery(uint32_t query);
    uint32_t addCounter(uint32_t query, const QString &path, uint32_t &counter);
    uint32_t counterInfo(uint32_t counter, PerfCounterInfo &info) const;
    uint32_t collectQueryData(uint32_t query);
    // The counter's value at the last collection; status receives why there is none.
    double doubleCounterValue(uint32_t counter, uint32_t &status) const;

private:
    enum class Kind {
        ProcessorTime,
        BytesTransmitted,
        BytesReceived,
        FramesTransmitted,
        FramesReceived,
        CompressionOut,
        CompressionIn,
        CrcErrors,
        TimeoutErrors,
        SerialOverrunErrors,
        AlignmentErrors,
        BufferOverrunErrors,
        TotalErrors,
        TotalConnections,
        BytesReceivedPerSec,
    };
    struct Counter {
        uint32_t query = 0;
        Kind kind = Kind::ProcessorTime;
        int cpu = 0; // index into readCpuTimes()
        PerfCounterInfo info;
    };
    struct RasSample {
        bool valid = false;
        uint64_t values[15] = {};
        int64_t atMs = 0;
    };
    struct Query {
        bool wantsCpu = false;
        bool wantsRas = false;
        QList<CpuTimes> cpuNow, cpuBefore;
        RasSample rasNow, rasBefore;
        int collections = 0;
    };

    int64_t nowMs() const;
    DialupService &dialup() const;
    uint32_t parsePath(const QString &path, Counter &c) const;
    RasSample sampleRas() const;

    Options m_options;
    QHash<uint32_t, Query> m_queries;
    QHash<uint32_t, Counter> m_counters;
    uint32_t m_nextHandle = 0x1000;
    mutable int64_t m_clockBase = -1;
};
