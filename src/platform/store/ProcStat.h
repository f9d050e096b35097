#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// Processor times from the kernel's /proc/stat, in clock ticks since boot.
struct CpuTimes {
    uint64_t busy = 0;  // user, nice, system, irq, softirq, steal
    uint64_t total = 0; // busy plus idle and iowait

    // Percent busy from an earlier reading to this one; -1 when no tick passed.
    double busyPercentSince(const CpuTimes &earlier) const;
};

// Index 0 is the whole machine (the "cpu" line), index i + 1 processor i. Empty when the
// file cannot be read or holds no processor line.
QList<CpuTimes> readCpuTimes(const QString &procRoot = QStringLiteral("/proc"));
