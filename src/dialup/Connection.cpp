/*
 * Holds one connection's values and fills them in two steps: read puts the service's answers into
 * a Reading without touching an object, and apply copies those that succeeded into the fields.
 * setHRasConn runs both for one handle, while an enumeration reads its connections first and then
 * passes each reading to refill. The setters of handle, name and index throw unless the shared
 * connectionFill counter is above zero.
 */
#include "Connection.h"

#include "DialupTexts.h"
#include "platform/dialup/DialupErrors.h"
#include "platform/dialup/DialupService.h"
#include "services/ProgramError.h"

#include <QStringBuilder>

Connection::Connection(std::shared_ptr<RasShared> shared) : m_shared(std::move(shared)) {}

void Connection::refuse(int32_t lastError, uint32_t number, const char *description)
{
    // Set before the throw, so that whoever catches the error finds the shared number and text
    // already in place.
    m_shared->lastErrorNumber = lastError;
    m_shared->lastErrorText = DialupLanguageText(60001);
    throw ProgramError(number, DialupLanguageText(60001), QString::fromLatin1(description));
}

void Connection::setHRasConn(uint32_t hNewConn)
{
    if (m_shared->connectionFill <= 0)
        refuse(1112, 0x80040458u, "Let hRasConn - Connection");
    m_hRasConn = hNewConn;
    Reading reading;
    // A record kept from another handle does no harm here: read compares the handles and then asks
    // the service instead.
    read(m_hRasConn, m_record ? &*m_record : nullptr, reading);
    apply(reading);
}

void Connection::setEntryname(const QString &strNewName)
{
    if (m_shared->connectionFill <= 0)
        refuse(1113, 0x80040459u, "Let EntryName - Connection");
    m_entryName = strNewName;
}

void Connection::setIndex(int16_t intNewIndex)
{
    if (m_shared->connectionFill <= 0)
        refuse(1114, 0x8004045Au, "Let Index - Connection");
    m_index = intNewIndex;
}

void Connection::read(uint32_t handle, const DialupConnectionInfo *record, Reading &out)
{
    DialupService &service = dialupService();
    const bool own = record && record->handle == handle;
    uint32_t result = DialupError::kInvalidSize;
    // Only kInvalidSize leads to the next size; success or any other failure ends the loop. The
    // record starts blank each time, so nothing of a refused attempt remains.
    for (const uint32_t size : DialupSize::kConnectionStatus) {
        out.status = ConnectionStatusRecord{};
        out.status.size = size;
        result = own ? service.connectStatusOf(*record, out.status)
                     : service.getConnectStatus(handle, out.status);
        if (result != DialupError::kInvalidSize)
            break;
    }
    out.haveStatus = result == 0;
    const auto projection = [&](ProjectionKind kind, uint32_t size, ProjectionRecord &r) {
        r = ProjectionRecord{};
        r.size = size;
        return (own ? service.projectionOf(*record, kind, r)
                    : service.getProjectionInfo(handle, kind, r)) == 0;
    };
    out.haveAmb = projection(ProjectionKind::Amb, DialupSize::kAmb, out.amb);
    out.haveIp = projection(ProjectionKind::PppIp, DialupSize::kPppIp, out.ip);
    out.haveIpx = projection(ProjectionKind::PppIpx, DialupSize::kPppIpx, out.ipx);
    out.haveNbf = projection(ProjectionKind::PppNbf, DialupSize::kPppNbf, out.nbf);
    out.haveSlip = projection(ProjectionKind::Slip, DialupSize::kSlip, out.slip);
}

// In the order of the calls: IPX replaces the server text, SLIP the PPP address.
void Connection::apply(const Reading &r)
{
    if (r.haveStatus) {
        m_state = static_cast<int32_t>(r.status.state);
        // The number is shared, so after an enumeration it is that of the last connection applied
        // with a status.
        m_shared->lastErrorNumber = static_cast<int32_t>(r.status.error);
        m_deviceType = r.status.deviceType;
        m_deviceName = r.status.deviceName;
    }
    if (r.haveAmb)
        m_lana = r.amb.lana;
    if (r.haveIp) {
        m_ipAddress = r.ip.ipAddress;
        m_ipxAddress = serverText(r.ip.serverIpAddress);
    }
    if (r.haveIpx)
        m_ipxAddress = r.ipx.ipxAddress;
    if (r.haveNbf)
        m_workstationName = r.nbf.workstationName;
    if (r.haveSlip)
        m_ipAddress = r.slip.ipAddress;
}

void Connection::refill(int16_t index, const DialupConnectionInfo *record, uint32_t handle,
                        const QString &entryName, const Reading &reading)
{
    m_index = index;
    if (record)
        m_record = *record;
    else
        m_record.reset();
    m_hRasConn = handle;
    // apply leaves the fields of failed calls alone, so a reused object must be cleared first or
    // it would show old values. The cached server text may stay, as serverText checks its address.
    m_state = 0;
    m_deviceType = QString();
    m_deviceName = QString();
    m_lana = 0;
    m_workstationName = QString();
    m_ipxAddress = QString();
    m_ipAddress = QString();
    apply(reading);
    m_entryName = entryName;
}

const QString &Connection::serverText(const QString &serverIp)
{
    // The null test covers a first call with an empty address, which equals the initial m_serverIp
    // although no text has been built yet.
    if (m_serverText.isNull() || serverIp != m_serverIp) {
        m_serverIp = serverIp;
        m_serverText = QLatin1StringView("Server IP - ") % serverIp;
    }
    return m_serverText;
}
