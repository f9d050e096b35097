#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

// One interface's line of the kernel's /proc/net/dev table, in the table's column order.
struct NetDevCounters {
    uint64_t rxBytes = 0;
    uint64_t rxPackets = 0;
    uint64_t rxErrors = 0;
    uint64_t rxDropped = 0;
    uint64_t rxFifoErrors = 0;
    uint64_t rxFrameErrors = 0; // length, overrun, CRC and framing errors added up
    uint64_t rxCompressed = 0;
    uint64_t rxMulticast = 0;
    uint64_t txBytes = 0;
    uint64_t txPackets = 0;
    uint64_t txErrors = 0;
    uint64_t txDropped = 0;
    uint64_t txFifoErrors = 0;
    uint64_t txCollisions = 0;
    uint64_t txCarrierErrors = 0; // carrier, aborted, window and heartbeat errors added up
    uint64_t txCompressed = 0;
};

// The counters of `interface` in the text of /proc/net/dev; nothing when the interface is
// not listed or its line does not hold exactly sixteen decimal counters.
std::optional<NetDevCounters> netDevCounters(const QByteArray &table, const QByteArray &interface);
