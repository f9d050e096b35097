#pragma once

#include "Connection.h"
#include "RasShared.h"
#include "platform/dialup/DialupBackend.h"
#include "platform/dialup/DialupRecords.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The active connections, whoever dialled them. The list is made anew at construction, by
// every Count, after a successful dial and after every successful hang-up.
class Connections {
public:
    explicit Connections(std::shared_ptr<RasShared> shared);

    // Dials the entry and waits until it is up or has failed; the new connection, or
    // nullptr after a failure (shown in a box that closes itself after 10 seconds).
    std::shared_ptr<::Connection> VBAddConnection(const QString &strEntryName,
                                                  const QString &strPhonebook = QString());
    // A free object slot of the collection; reading it while empty creates an empty one.
    std::shared_ptr<::Connection> Connection();
    void setConnection(std::shared_ptr<::Connection> connection);
    // Enumerates anew; 0 after a failure, which is shown.
    int16_t Count();
    // Starts hanging up the connection at that index of the last enumeration and
    // enumerates anew; failures are shown, nothing reaches the caller.
    void RemoveConnection(int32_t lngIndexToRem);

    // The number of connections the last enumeration found.
    int16_t lastCount() const { return m_count; }

private:
    // The buffers of one enumeration, kept for the next one.
    struct Scratch {
        QList<ConnectionRecord> probe;
        QList<ConnectionRecord> records;
        QList<DialupConnectionInfo> infos;
        std::vector<::Connection::Reading> readings;
    };

    uint32_t EnumConnections();
    uint32_t enumerate(Scratch &s);
    // The list of the enumeration: the listed object of a handle still there is filled
    // anew unless someone else holds it.
    void relist(const Scratch &s);
    void GetDialParams(const QString &entryName, const QString &phonebook,
                       DialParamsRecord &record);

    std::shared_ptr<RasShared> m_shared;
    std::shared_ptr<::Connection> m_slot;
    int16_t m_count = 0;
    Scratch m_scratch;
    bool m_scratchBusy = false;
};
