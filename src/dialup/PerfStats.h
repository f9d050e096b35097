#pragma once

#include <array>
#include <cstdint>

// The dial-up statistics of Windows 95, 98 and ME in the dynamic registry.

// What ReadPerfStats fills, in this order; a value that could not be read is 0 and its
// flag in read is false.
struct PerfStatsRecord {
    enum Index {
        BytesXmit,
        BytesRecvd,
        FramesXmit,
        FramesRecvd,
        CRC,
        Timeout,
        Alignment,
        Overrun,
        Framing,
        Buffer,
        Runts,
        TotalBytesXmit,
        TotalBytesRecvd,
        ConnectSpeed,
        Count
    };
    std::array<uint32_t, Count> value{};
    std::array<bool, Count> read{};
};

// Start the kernel's processor statistic and the 14 of the dial-up adapter; nothing on the
// NT family.
void PerfStatsStart();
// Stop them again; nothing on the NT family.
void PerfStatsStop();
// Fills the record from "PerfStats\StatData"; 0 when every value was read, otherwise the
// OR of the failed reads' results.
uint32_t ReadPerfStats(PerfStatsRecord &record);
