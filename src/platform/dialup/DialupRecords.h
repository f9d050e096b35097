#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The records the dial-up layer exchanges with the engine. A record carries the size its
// caller offers; the layer refuses sizes it does not speak and cuts every text to the field
// length of that size, less one for the terminator, as the sized forms demand.

// The record kinds whose size is negotiated.
enum class DialupRecord {
    Connection,       // one active connection
    ConnectionStatus, // state, error and device of a connection
    DialParams,       // the stored dial parameters of an entry
    EntryName,        // one phonebook entry name
    EntryProperties,  // the properties of an entry
    Projection,       // a network projection of a connection
    Statistics,       // the counters of a connection
};

namespace DialupSize {
// Largest first, as callers try them.
inline constexpr std::array<uint32_t, 4> kConnection = {692, 676, 412, 32};
inline constexpr std::array<uint32_t, 3> kConnectionStatus = {288, 160, 64};
inline constexpr std::array<uint32_t, 3> kDialParams = {1060, 1052, 816};
inline constexpr std::array<uint32_t, 3> kEntryName = {532, 264, 28};
// The one properties size the layer reports and accepts.
inline constexpr uint32_t kEntryProperties = 1380;
inline constexpr uint32_t kStatistics = 60;
// Projection records, one size each (the IP one also in its form with option fields).
inline constexpr uint32_t kAmb = 28;
inline constexpr uint32_t kPppIp = 40;
inline constexpr uint32_t kPppIpWithOptions = 48;
inline constexpr uint32_t kPppIpx = 32;
inline constexpr uint32_t kPppNbf = 48;
inline constexpr uint32_t kSlip = 24;
} // namespace DialupSize

// Connection states as the dial-up service numbers them.
namespace DialupState {
inline constexpr uint32_t kOpenPort = 0;
inline constexpr uint32_t kConnectDevice = 2;
inline constexpr uint32_t kConnected = 8192;
inline constexpr uint32_t kDisconnected = 8193;
} // namespace DialupState

struct ConnectionRecord {
    uint32_t size = 0;
    uint32_t handle = 0;
    QString entryName; // 21 characters in the 32-byte form, 257 otherwise
};

struct ConnectionStatusRecord {
    uint32_t size = 0;
    uint32_t state = 0;
    uint32_t error = 0;
    QString deviceType; // 17
    QString deviceName; // 33 in the 64-byte form, 129 otherwise
};

enum class ProjectionKind { Amb, PppIp, PppIpx, PppNbf, Slip };

struct ProjectionRecord {
    uint32_t size = 0;
    uint32_t error = 0;
    uint8_t lana = 0;        // Amb
    QString ipAddress;       // PppIp (own), Slip; 16
    QString serverIpAddress; // PppIp; 16
    QString ipxAddress;      // PppIpx; 22
    QString workstationName; // PppNbf; 17
};

struct DialParamsRecord {
    uint32_t size = 0;
    QString entryName;      // 21 in the 816-byte form, 257 otherwise
    QString phoneNumber;    // 129
    QString callbackNumber; // 129
    QString userName;       // 257
    QString password;       // 257
    QString domain;         // 16
};

struct EntryNameRecord {
    uint32_t size = 0;
    QString entryName;     // 21 in the 28-byte form, 257 otherwise
    uint32_t flags = 0;    // 532-byte form: bit 0 = the all-users phonebook
    QString phonebookPath; // 532-byte form: 260
};

struct EntryPropertiesRecord {
    uint32_t size = 0;
    uint32_t options = 0;     // bit 0: use country and area codes
    QString areaCode;         // 11
    QString localPhoneNumber; // 129
};

// The counters of one connection. Counts are kept in 64 bits; callers that store 32-bit
// fields clamp them.
struct StatisticsRecord {
    uint32_t size = 0;
    uint64_t bytesTransmitted = 0;
    uint64_t bytesReceived = 0;
    uint64_t framesTransmitted = 0;
    uint64_t framesReceived = 0;
    uint64_t crcErrors = 0;
    uint64_t timeoutErrors = 0;
    uint64_t alignmentErrors = 0;
    uint64_t hardwareOverrunErrors = 0;
    uint64_t framingErrors = 0;
    uint64_t bufferOverrunErrors = 0;
    uint32_t compressionRatioIn = 0;  // percent
    uint32_t compressionRatioOut = 0; // percent
    uint32_t bps = 0;
    uint64_t connectDurationMs = 0;
};

// The counters of the whole dial-up adapter since the layer started: every connection's
// traffic added up, also of connections that have ended. Read by the paths that take a
// baseline at connect.
struct LineStatistics {
    uint64_t bytesTransmitted = 0;
    uint64_t bytesReceived = 0;
    uint64_t framesTransmitted = 0;
    uint64_t framesReceived = 0;
    uint64_t crcErrors = 0;
    uint64_t timeoutErrors = 0;
    uint64_t alignmentErrors = 0;
    uint64_t hardwareOverrunErrors = 0;
    uint64_t framingErrors = 0;
    uint64_t bufferOverrunErrors = 0;
    uint64_t runts = 0;
    uint64_t totalBytesTransmitted = 0; // before compression
    uint64_t totalBytesReceived = 0;    // before compression
    uint32_t compressionOutPercent = 0;
    uint32_t compressionInPercent = 0;
    uint32_t connectSpeed = 0;        // bits per second of the first connection
    uint32_t bytesReceivedPerSec = 0; // over the last whole second, all connections
    uint32_t activeConnections = 0;   // connections that are up
};

// Adds the counts of a connection to a sum of counts.
template <class Sum> void addCounts(Sum &to, const StatisticsRecord &from)
{
    to.bytesTransmitted += from.bytesTransmitted;
    to.bytesReceived += from.bytesReceived;
    to.framesTransmitted += from.framesTransmitted;
    to.framesReceived += from.framesReceived;
    to.crcErrors += from.crcErrors;
    to.timeoutErrors += from.timeoutErrors;
    to.alignmentErrors += from.alignmentErrors;
    to.hardwareOverrunErrors += from.hardwareOverrunErrors;
    to.framingErrors += from.framingErrors;
    to.bufferOverrunErrors += from.bufferOverrunErrors;
}

// Connected-state flags as the Internet library publishes them.
namespace ConnectedFlag {
inline constexpr uint32_t kModem = 1;
inline constexpr uint32_t kLan = 2;
inline constexpr uint32_t kProxy = 4;
inline constexpr uint32_t kDialupInstalled = 16;
inline constexpr uint32_t kOffline = 32;
inline constexpr uint32_t kConfigured = 64;
} // namespace ConnectedFlag

enum class ConnectedState { Offline, Online, Unavailable };
