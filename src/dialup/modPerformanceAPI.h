#pragma once

#include "platform/store/PerformanceData.h"

#include <QString>

#include <array>
#include <cstdint>

// The processor and dial-up counters of the Windows NT family, read through the performance
// data layer: one query for the run, counters in numbered slots.
namespace modPerformanceAPI {

constexpr int kSlotCount = 256;

struct CounterSlot {
    uint32_t handle = 0; // 0: the slot holds no counter
    PerfCounterInfo info;
    double value = 0; // the value last read
};

// The module's state for the whole run; tests drop it with ProcessInstance<State>::reset().
struct State {
    uint32_t query = 0;
    std::array<CounterSlot, kSlotCount> CounterTable;
    int16_t slotsInUse = 0;
    QString LastStatusText;
    // AddCpuCounter could not add the processor counter: the CPU dial is to be switched off.
    bool cpuCounterMissing = false;
};
State &state();

bool OpenQuery();
bool CloseQuery();
// The processor counter and the 14 "Ras Total" counters in slots 0 to 14. A counter that
// cannot be added still takes its slot, empty, so every later slot keeps its meaning.
void AddNtCounters(const QString &computerName);
// The processor counter alone; its path part is language text 10000 when that is not
// empty. When it cannot be added, cpuCounterMissing is set.
void AddCpuCounter(const QString &computerName);
// 0 when the counter was added to the next slot; a positive number when it was not (the
// reason in LastStatusText; the slot stays empty).
int32_t AddCounter(const QString &path);
bool CollectQuery();
// True with the slot's value in value; false (value unchanged, reason in LastStatusText)
// for an empty slot or a value that cannot be read.
bool GetCounterValue(int16_t slot, double &value);

// The message of a status of the performance data layer.
QString PdhStatusText(uint32_t status);

// The path parts of the 15 counters of AddNtCounters, in slot order.
extern const std::array<const char *, 15> kNtCounterPaths;

} // namespace modPerformanceAPI
