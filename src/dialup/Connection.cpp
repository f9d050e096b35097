#include "Connection.h"

#include "DialupTexts.h"
#include "platform/DialupErrors.h"
#include "platform/DialupService.h"
#include "services/ProgramError.h"

#include <QStringBuilder>

Connection::Connection(std::shared_ptr<RasShared> shared) : m_shared(std::move(shared)) {}

void Connection::refuse(int32_t lastError, uint32_t number, const char *description)
{
    m_shared->lastErrorNumber = lastError;
    m_shared->lastErrorText = DialupLanguageText(60001);
    throw ProgramError(number, DialupLanguageText(60001), QString::fromLatin1(description));
}

void Connection::setHRasConn(uint32_t hNewConn)
{
    if (m_shared->connectionFill <= 0)
        refuse(1112, 0x80040458u, "Let hRasConn - Connection");
    m_hRasConn = hNewConn;
    RefreshStatus();
    RefreshProjections();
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

void Connection::RefreshStatus()
{
    ConnectionStatusRecord record;
    uint32_t result = DialupError::kInvalidSize;
    for (const uint32_t size : DialupSize::kConnectionStatus) {
        record = ConnectionStatusRecord{};
        record.size = size;
        result = status(record);
        if (result != DialupError::kInvalidSize)
            break;
    }
    if (result != 0)
        return;
    m_state = static_cast<int32_t>(record.state);
    m_shared->lastErrorNumber = static_cast<int32_t>(record.error);
    m_deviceType = record.deviceType;
    m_deviceName = record.deviceName;
}

uint32_t Connection::status(ConnectionStatusRecord &record) const
{
    if (m_record && m_record->handle == m_hRasConn)
        return dialupService().connectStatusOf(*m_record, record);
    return dialupService().getConnectStatus(m_hRasConn, record);
}

uint32_t Connection::projection(ProjectionKind kind, ProjectionRecord &record) const
{
    if (m_record && m_record->handle == m_hRasConn)
        return dialupService().projectionOf(*m_record, kind, record);
    return dialupService().getProjectionInfo(m_hRasConn, kind, record);
}

void Connection::RefreshProjections()
{
    GetAmbProjection();
    GetIpProjection();
    GetIpxProjection();
    GetNbfProjection();
    GetSlipProjection();
}

void Connection::GetAmbProjection()
{
    ProjectionRecord r;
    r.size = DialupSize::kAmb;
    if (projection(ProjectionKind::Amb, r) == 0)
        m_lana = r.lana;
}

void Connection::GetIpProjection()
{
    ProjectionRecord r;
    r.size = DialupSize::kPppIp;
    if (projection(ProjectionKind::PppIp, r) == 0) {
        m_ipAddress = r.ipAddress;
        m_ipxAddress = QLatin1StringView("Server IP - ") % r.serverIpAddress;
    }
}

void Connection::GetIpxProjection()
{
    ProjectionRecord r;
    r.size = DialupSize::kPppIpx;
    if (projection(ProjectionKind::PppIpx, r) == 0)
        m_ipxAddress = r.ipxAddress;
}

void Connection::GetNbfProjection()
{
    ProjectionRecord r;
    r.size = DialupSize::kPppNbf;
    if (projection(ProjectionKind::PppNbf, r) == 0)
        m_workstationName = r.workstationName;
}

void Connection::GetSlipProjection()
{
    ProjectionRecord r;
    r.size = DialupSize::kSlip;
    if (projection(ProjectionKind::Slip, r) == 0)
        m_ipAddress = r.ipAddress;
}
