#pragma once

#include "RasShared.h"
#include "platform/dialup/DialupBackend.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// A snapshot of one active connection, taken when an enumeration built it. Its setters
// take values only while an enumeration fills it. An object that only the list of the last
// enumeration holds is filled anew by the next one that finds its handle; one that a caller
// keeps stays as it was.
class Connection {
public:
    explicit Connection(std::shared_ptr<RasShared> shared);

    uint32_t hRasConn() const { return m_hRasConn; }
    // Reads the status and the projections of the connection: from the record it was
    // enumerated with when that has the handle, otherwise from the dial-up service.
    void setHRasConn(uint32_t hNewConn);
    // The connection's own record of the enumeration that built it; set before the handle.
    void setRecord(const DialupConnectionInfo &record) { m_record = record; }
    QString Entryname() const { return m_entryName; }
    void setEntryname(const QString &strNewName);
    int16_t Index() const { return m_index; }
    void setIndex(int16_t intNewIndex);

    int32_t State() const { return m_state; }
    QString DeviceType() const { return m_deviceType; }
    QString DeviceName() const { return m_deviceName; }
    QString Phonebook() const { return QString(); }
    int32_t SubEntry() const { return 0; }
    QString EntryGUID() const { return QString(); }
    uint8_t LANA() const { return m_lana; }
    QString WorkstationName() const { return m_workstationName; }
    QString IPXAddress() const { return m_ipxAddress; }
    QString IPAddress() const { return m_ipAddress; }

private:
    friend class Connections;

    // What the dial-up service answered for a connection: its status and projections, each
    // with whether the call succeeded.
    struct Reading {
        bool haveStatus = false;
        bool haveAmb = false;
        bool haveIp = false;
        bool haveIpx = false;
        bool haveNbf = false;
        bool haveSlip = false;
        ConnectionStatusRecord status;
        ProjectionRecord amb, ip, ipx, nbf, slip;
    };

    void refuse(int32_t lastError, uint32_t number, const char *description);
    // Asks the service about the handle: from the record when that has the handle.
    static void read(uint32_t handle, const DialupConnectionInfo *record, Reading &out);
    // Takes over what the reading has; fields whose call failed keep their values.
    void apply(const Reading &reading);
    // The fields as a new object filled by an enumeration gets them.
    void refill(int16_t index, const DialupConnectionInfo *record, uint32_t handle,
                const QString &entryName, const Reading &reading);
    const QString &serverText(const QString &serverIp);

    std::shared_ptr<RasShared> m_shared;
    std::optional<DialupConnectionInfo> m_record;
    uint32_t m_hRasConn = 0;
    QString m_entryName;
    int16_t m_index = 0;
    int32_t m_state = 0;
    QString m_deviceType;
    QString m_deviceName;
    uint8_t m_lana = 0;
    QString m_workstationName;
    QString m_ipxAddress;
    QString m_ipAddress;
    // The IPX text of the last server address, kept so that an unchanged address builds
    // no new text.
    QString m_serverIp;
    QString m_serverText;
};
