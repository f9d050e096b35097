#pragma once

#include <QString>

#include <cstdint>

// What a connection's line has counted since it began: bytes, frames and errors, the
// compression and the speed. The sample, the save record and the month log's entry share it,
// so that one assignment carries all of them on.
struct LineCounts {
    int64_t BytesTransmitted = 0;
    int64_t BytesReceived = 0;
    int64_t FramesTransmitted = 0;
    int64_t FramesReceived = 0;
    int64_t CRCErrors = 0;
    int64_t TimeoutErrors = 0;
    int64_t AlignmentErrors = 0;
    int64_t HardwareOverrunErrors = 0;
    int64_t FramingErrors = 0;
    int64_t BufferOverrunErrors = 0;
    int64_t CompressionIn = 0;  // percent
    int64_t CompressionOut = 0; // percent
    int64_t bps = 0;

    bool operator==(const LineCounts &) const = default;
};

// One reading of the running connection, as the connection data object took it: who it is,
// its state, its times, its counts and the data of its line and phonebook entry. The data
// object makes it once per CollectData; the save record, the logs, the measurement tick and
// the windows get it by value, so that all of them show the same reading.
struct ConnectionSample : LineCounts {
    // Identity: the connection and its phonebook entry.
    uint32_t hRasConn = 0;
    QString ConnectionName;
    QString PhoneNumber;
    QString UserName;
    QString CallbackNumber;
    QString Domain;

    // State: whether a connection was found at the reading, the state it had then.
    bool active = false;
    int32_t State = 0;

    // Times.
    double Zeit_Start = 0;          // day number
    double Zeit_Idle = 0;           // seconds
    int64_t ConnectionDuration = 0; // seconds

    // The counts since the connection began are the LineCounts.
    int32_t CPU = 0; // the processor load, percent

    // Line data.
    QString IPAdress;
    QString IPXAdress;
    QString DeviceName;
    QString DeviceType;
    QString LANA;
    QString WorkstationName;

    bool operator==(const ConnectionSample &) const = default;
};
