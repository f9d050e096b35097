#pragma once

#include "DialupBackend.h"
#include "DialupRecords.h"
#include "platform/system/ProcessInstance.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

// The dial-up service as the engine calls it: enumerations with sized records and buffer
// lengths, status and projections, dial and hang-up, entry data, error texts, statistics
// and the connected-state query. Every sized call takes the size its caller offers and
// refuses a size the service does not speak (kInvalidSize or the backend's own code); a
// buffer length too small for the answer gives kBufferTooSmall with the length needed.
//
// The program-wide instance is dialupService(); the run configuration installs it with the
// simulated line or pppd. Made without a backend it is pppd.
class DialupService {
public:
    DialupService();
    explicit DialupService(std::unique_ptr<DialupBackend> backend);
    ~DialupService();
    DialupService(const DialupService &) = delete;
    DialupService &operator=(const DialupService &) = delete;

    DialupBackend &backend() { return *m_backend; }

    // Load and free the service; 0 or a system code.
    uint32_t open();
    uint32_t close();

    // buffer[0].size is the record size offered; bufferBytes the buffer length in bytes.
    // Fills buffer with count records, or answers kBufferTooSmall with the needed length in
    // bufferBytes and the number of connections in count. With infos, a filled buffer also
    // gives each connection's whole record as the backend listed it, in the same order, so
    // that its status and projections need no further call (connectStatusOf, projectionOf).
    uint32_t enumConnections(QList<ConnectionRecord> &buffer, uint32_t &bufferBytes,
                             uint32_t &count, QList<DialupConnectionInfo> *infos = nullptr);
    uint32_t getConnectStatus(uint32_t handle, ConnectionStatusRecord &record);
    uint32_t getProjectionInfo(uint32_t handle, ProjectionKind kind, ProjectionRecord &record);
    // The same answers for a connection record an enumeration gave.
    uint32_t connectStatusOf(const DialupConnectionInfo &info, ConnectionStatusRecord &record);
    uint32_t projectionOf(const DialupConnectionInfo &info, ProjectionKind kind,
                          ProjectionRecord &record);
    uint32_t hangUp(uint32_t handle);

    // record.size and record.entryName are set by the caller. An empty phonebook is the
    // default one.
    uint32_t getEntryDialParams(const QString &phonebook, DialParamsRecord &record,
                                bool &passwordSaved);
    uint32_t dial(const QString &phonebook, const DialParamsRecord &params, uint32_t &handle);
    uint32_t enumEntries(const QString &phonebook, QList<EntryNameRecord> &buffer,
                         uint32_t &bufferBytes, uint32_t &count);
    // Without an entry name: the record size in bufferBytes. Without a record: the buffer
    // length the entry needs in bufferBytes (kBufferTooSmall).
    uint32_t getEntryProperties(const QString &phonebook, const QString *entryName,
                                EntryPropertiesRecord *record, uint32_t &bufferBytes);
    uint32_t createEntry(const QString &phonebook);
    uint32_t editEntry(const QString &phonebook, const QString &entryName);

    // The text of a dial-up code into a buffer of bufferChars characters.
    uint32_t errorString(uint32_t code, QString &text, uint32_t bufferChars);

    uint32_t connectionStatistics(uint32_t handle, StatisticsRecord &record);
    uint32_t lineStatistics(LineStatistics &stats);
    // name receives at most nameChars - 1 characters.
    ConnectedState connectedState(uint32_t &flags, QString &name, uint32_t nameChars);

private:
    bool sizeRefused(DialupRecord kind, uint32_t size, uint32_t &code);
    uint32_t statusRefused(const ConnectionStatusRecord &record);
    static void fillStatus(const DialupConnectionInfo &info, ConnectionStatusRecord &record);
    uint32_t projectionRefused(ProjectionKind kind, const ProjectionRecord &record);
    static uint32_t fillProjection(const DialupConnectionInfo &info, ProjectionKind kind,
                                   ProjectionRecord &record);

    std::unique_ptr<DialupBackend> m_backend;
    bool m_sizeQueried = false; // the last enumeration answered with the size it needs
};

inline DialupService &dialupService()
{
    return ProcessInstance<DialupService>::get();
}
