#include "Connections.h"

#include "Connection.h"
#include "DialupTexts.h"
#include "platform/DialupErrors.h"
#include "platform/DialupService.h"

#include <algorithm>

Connections::Connections(std::shared_ptr<RasShared> shared) : m_shared(std::move(shared))
{
    EnumConnections();
}

std::shared_ptr<Connection> Connections::Connection()
{
    if (!m_slot)
        m_slot = std::make_shared<::Connection>(m_shared);
    return m_slot;
}

void Connections::setConnection(std::shared_ptr<::Connection> connection)
{
    m_slot = std::move(connection);
}

uint32_t Connections::EnumConnections()
{
    DialupService &service = dialupService();
    // Size query, largest record first: only a refused size tries the next one.
    uint32_t size = 0;
    uint32_t reported = 0;
    for (const uint32_t s : DialupSize::kConnection) {
        QList<ConnectionRecord> probe(1);
        probe[0].size = s;
        uint32_t bytes = 4;
        uint32_t n = 0;
        const uint32_t r = service.enumConnections(probe, bytes, n);
        if (r == DialupError::kInvalidSize || r == DialupError::kInvalidBuffer)
            continue;
        size = s;
        reported = n;
        break;
    }
    m_count = static_cast<int16_t>(std::min<uint32_t>(reported, INT16_MAX));
    if (m_count == 0)
        return 0;

    QList<ConnectionRecord> records(m_count);
    records[0].size = size;
    uint32_t bytes = uint32_t(m_count) * size;
    uint32_t returned = 0;
    // Each connection gets its own record of this one listing: its status and projections
    // cost no further call.
    QList<DialupConnectionInfo> infos;
    if (const uint32_t r = service.enumConnections(records, bytes, returned, &infos))
        return r;
    records.resize(std::min<qsizetype>(records.size(), returned));

    std::vector<std::shared_ptr<::Connection>> built;
    ++m_shared->connectionFill;
    try {
        for (int i = 0; i < records.size(); ++i) {
            auto c = std::make_shared<::Connection>(m_shared);
            c->setIndex(static_cast<int16_t>(i));
            if (i < infos.size())
                c->setRecord(infos.at(i));
            c->setHRasConn(records[i].handle);
            c->setEntryname(records[i].entryName);
            built.push_back(std::move(c));
        }
    } catch (...) {
        --m_shared->connectionFill;
        throw;
    }
    --m_shared->connectionFill;
    m_shared->connections = std::move(built);
    m_count = static_cast<int16_t>(m_shared->connections.size());
    return 0;
}

int16_t Connections::Count()
{
    if (const uint32_t r = EnumConnections()) {
        ShowDialupFailure(r, QStringLiteral("Connections Count Failure"));
        return 0;
    }
    return m_count;
}

void Connections::GetDialParams(const QString &entryName, const QString &phonebook,
                                DialParamsRecord &record)
{
    for (const uint32_t s : DialupSize::kDialParams) {
        record = DialParamsRecord{};
        record.size = s;
        record.entryName = entryName;
        bool saved = false;
        if (dialupService().getEntryDialParams(phonebook, record, saved) == 0)
            return;
    }
}

std::shared_ptr<Connection> Connections::VBAddConnection(const QString &strEntryName,
                                                         const QString &strPhonebook)
{
    DialParamsRecord params;
    GetDialParams(strEntryName, strPhonebook, params);
    uint32_t handle = 0;
    const uint32_t r = dialupService().dial(strPhonebook, params, handle);
    if (r != 0) {
        ShowDialupFailure(r, QStringLiteral("VBAddConnection"), 10);
        return nullptr;
    }
    EnumConnections();
    for (const auto &c : m_shared->connections)
        if (c->hRasConn() == handle && handle != 0)
            return c;
    return nullptr;
}

void Connections::RemoveConnection(int32_t lngIndexToRem)
{
    // An index outside the list has no handle; the service refuses handle 0.
    uint32_t handle = 0;
    if (lngIndexToRem >= 0 && size_t(lngIndexToRem) < m_shared->connections.size())
        handle = m_shared->connections[size_t(lngIndexToRem)]->hRasConn();
    if (const uint32_t r = dialupService().hangUp(handle)) {
        ShowDialupFailure(r, QStringLiteral("Connections - RemoveConnection"));
        return;
    }
    if (const uint32_t r = EnumConnections())
        ShowDialupFailure(r, QStringLiteral("Connections - RemoveConnection - Enum"));
}
