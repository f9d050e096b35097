#pragma once

#include "DialupRecords.h"

#include <QList>
#include <QString>

#include <cstdint>

// The calls of the dial-up layer, for failures a backend injects.
enum class DialupCall {
    Open,
    Close,
    EnumConnections,
    ConnectStatus,
    Projection,
    HangUp,
    DialParams,
    Dial,
    EnumEntries,
    EntryProperties,
    CreateEntry,
    EditEntry,
    ErrorString,
    Statistics,
    LineStatistics,
    ConnectedState,
};

// One active connection as a backend sees it, projections included.
struct DialupConnectionInfo {
    uint32_t handle = 0;
    QString entryName;
    uint32_t state = 0;
    uint32_t error = 0;
    QString deviceType;
    QString deviceName;
    bool hasAmb = false;
    uint8_t lana = 0;
    bool hasIp = false;
    bool ipComplete = true; // false while the addresses are still being negotiated
    QString ipAddress;
    QString serverIpAddress;
    bool hasIpx = false;
    QString ipxAddress;
    bool hasNbf = false;
    QString workstationName;
    bool hasSlip = false;
    QString slipAddress;
};

// One phonebook entry as a backend keeps it.
struct DialupEntryInfo {
    QString name;
    QString phoneNumber;
    QString areaCode;
    bool useAreaCode = false;
    QString callbackNumber;
    QString userName;
    QString password; // the saved password; empty when none is saved
    QString domain;
    bool systemPhonebook = false;
    QString phonebookPath;
};

// What a dial asks for.
struct DialupDialRequest {
    QString entryName;
    QString phoneNumber;
    QString callbackNumber;
    QString userName;
    QString password;
    QString domain;
};

// The plain-data side of a dial-up service. The sized record protocol lives in
// DialupService; a backend only answers with data and result codes.
class DialupBackend {
public:
    virtual ~DialupBackend() = default;

    virtual uint32_t open() = 0;
    virtual uint32_t close() = 0;

    // fresh: the start of an enumeration; otherwise the list of the last one may serve (the
    // fill that follows its size query, readers of the adapter totals).
    virtual uint32_t connections(QList<DialupConnectionInfo> &out, bool fresh) = 0;
    // kInvalidHandle when no listed connection has the handle.
    virtual uint32_t connection(uint32_t handle, DialupConnectionInfo &out) = 0;
    // Starts the hang-up and returns; the connection may stay listed while it ends.
    virtual uint32_t hangUp(uint32_t handle) = 0;

    virtual uint32_t entries(const QString &phonebook, QList<DialupEntryInfo> &out) = 0;
    // kEntryNotFound when the phonebook has no such entry.
    virtual uint32_t entry(const QString &phonebook, const QString &name, DialupEntryInfo &out) = 0;
    // Synchronous: returns when the connection is up or has failed; a failed dial leaves
    // nothing behind and gives handle 0.
    virtual uint32_t dial(const QString &phonebook, const DialupDialRequest &request,
                          uint32_t &handle) = 0;
    virtual uint32_t createEntry(const QString &phonebook) = 0;
    virtual uint32_t editEntry(const QString &phonebook, const QString &name) = 0;

    virtual uint32_t statistics(uint32_t handle, StatisticsRecord &out) = 0;
    virtual uint32_t lineStatistics(LineStatistics &out) = 0;
    virtual ConnectedState connectedState(uint32_t &flags, QString &name) = 0;

    // A failure the backend is told to give for a call; 0 for none.
    virtual uint32_t injectedFailure(DialupCall) { return 0; }
    // Whether a record size is spoken; refusalCode receives the code of a refusal.
    virtual bool acceptsRecordSize(DialupRecord, uint32_t, uint32_t &refusalCode)
    {
        (void)refusalCode;
        return true;
    }
};
