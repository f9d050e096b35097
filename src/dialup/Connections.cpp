/*
 * Keeps the shared list of active connections in step with the dial-up service. An enumeration
 * asks for the number, fetches that many records, reads the status and projections of each, and
 * only then lets relist change the list. Construction, Count, a successful dial and a successful
 * hang-up each run one. Its failure comes back as the service's error code, which Count and
 * RemoveConnection show.
 */
#include "Connections.h"

#include "Connection.h"
#include "DialupTexts.h"
#include "platform/dialup/DialupErrors.h"
#include "platform/dialup/DialupService.h"

#include <algorithm>

Connections::Connections(std::shared_ptr<RasShared> shared) : m_shared(std::move(shared))
{
    EnumConnections();
}

std::shared_ptr<Connection> Connections::Connection()
{
    // The slot is separate from the enumerated list; relist never touches it.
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
    // An enumeration run from inside another one (a box it shows) gets buffers of its own.
    if (m_scratchBusy) {
        Scratch own;
        return enumerate(own);
    }
    m_scratchBusy = true;
    // Clears the flag on an exception too; left set, it would send every later enumeration to
    // temporary buffers.
    struct Free {
        bool &busy;
        ~Free() { busy = false; }
    } release{m_scratchBusy};
    return enumerate(m_scratch);
}

uint32_t Connections::enumerate(Scratch &s)
{
    DialupService &service = dialupService();
    // Size query, largest record first: only a refused size tries the next one.
    uint32_t size = 0;
    uint32_t reported = 0;
    s.probe.resize(1);
    // When every size is refused, reported stays 0 and the function ends as it does without
    // connections.
    for (const uint32_t sz : DialupSize::kConnection) {
        s.probe[0] = ConnectionRecord{};
        s.probe[0].size = sz;
        uint32_t bytes = 4;
        uint32_t n = 0;
        const uint32_t r = service.enumConnections(s.probe, bytes, n);
        if (r == DialupError::kInvalidSize || r == DialupError::kInvalidBuffer)
            continue;
        size = sz;
        reported = n;
        break;
    }
    // Limited before the cast: 40000 reported connections become 32767 instead of a negative
    // count.
    m_count = static_cast<int16_t>(std::min<uint32_t>(reported, INT16_MAX));
    if (m_count == 0)
        return 0;

    s.records.resize(m_count);
    std::fill(s.records.begin(), s.records.end(), ConnectionRecord{});
    s.records[0].size = size;
    uint32_t bytes = uint32_t(m_count) * size;
    uint32_t returned = 0;
    // Each connection gets its own record of this one listing: its status and projections
    // cost no further call.
    s.infos = QList<DialupConnectionInfo>();
    if (const uint32_t r = service.enumConnections(s.records, bytes, returned, &s.infos))
        return r;
    // The second call may return fewer than the first reported: with 3 records prepared and 2
    // returned, the blank third is dropped. A higher number does not enlarge the list.
    s.records.resize(std::min<qsizetype>(s.records.size(), returned));

    // Every call is made before any object changes.
    ++m_shared->connectionFill;
    // connectionFill is a counter, so a nested enumeration can end without closing the setters for
    // the outer one. The catch lowers it as well, or the setters would stay open for good.
    try {
        s.readings.resize(size_t(s.records.size()));
        // A connection without a record of its own gets nullptr, which makes read ask the service
        // by handle.
        for (int i = 0; i < s.records.size(); ++i)
            ::Connection::read(s.records[i].handle, i < s.infos.size() ? &s.infos.at(i) : nullptr,
                               s.readings[size_t(i)]);
        relist(s);
    } catch (...) {
        --m_shared->connectionFill;
        throw;
    }
    --m_shared->connectionFill;
    m_count = static_cast<int16_t>(m_shared->connections.size());
    return 0;
}

// Refills the objects in place when the handles and their order are unchanged and nobody else
// holds one; otherwise builds a new list from reusable and new objects. If A, B, C become A, C and
// all are unheld, the objects of A and C are reused and that of B is released.
void Connections::relist(const Scratch &s)
{
    std::vector<std::shared_ptr<::Connection>> &listed = m_shared->connections;
    const size_t n = size_t(s.records.size());
    const auto fill = [&](::Connection &c, size_t i) {
        c.refill(static_cast<int16_t>(i),
                 int(i) < s.infos.size() ? &s.infos[qsizetype(i)] : nullptr,
                 s.records[qsizetype(i)].handle, s.records[qsizetype(i)].entryName, s.readings[i]);
    };
    // Held by the list alone: no caller sees the object change.
    const auto unheld = [](const std::shared_ptr<::Connection> &c) {
        // The pointer comes by reference because a copy would raise the count to 2. The null test
        // skips entries already moved into the new list.
        return c && c.use_count() == 1;
    };

    bool inPlace = listed.size() == n;
    for (size_t i = 0; inPlace && i < n; ++i)
        inPlace = unheld(listed[i]) && listed[i]->hRasConn() == s.records[qsizetype(i)].handle;
    if (inPlace) {
        for (size_t i = 0; i < n; ++i)
            fill(*listed[i], i);
        return;
    }

    std::vector<std::shared_ptr<::Connection>> built;
    built.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t handle = s.records[qsizetype(i)].handle;
        std::shared_ptr<::Connection> c;
        for (auto &old : listed) {
            if (unheld(old) && old->hRasConn() == handle) {
                c = std::move(old);
                break;
            }
        }
        // Reached for a new handle, and also for one whose old object a caller still holds: that
        // object keeps its values while a second one is listed.
        if (!c)
            c = std::make_shared<::Connection>(m_shared);
        fill(*c, i);
        built.push_back(std::move(c));
    }
    listed = std::move(built);
}

int16_t Connections::Count()
{
    // This may rebuild the list, so an index taken before the call can mean another connection
    // afterwards.
    if (const uint32_t r = EnumConnections()) {
        ShowDialupFailure(r, QStringLiteral("Connections Count Failure"));
        return 0;
    }
    return m_count;
}

void Connections::GetDialParams(const QString &entryName, const QString &phonebook,
                                DialParamsRecord &record)
{
    // Here any failure leads to the next size, not just a refused one. If all fail, the record
    // still carries the entry name and the last size, and VBAddConnection dials with that.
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
    // The new connection is found in the refreshed list by the handle that dial returned; if it is
    // not there, the caller gets nullptr without a box.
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
    // A refused hang-up returns before the enumeration, so the list and its indexes stay as they
    // were.
    if (const uint32_t r = dialupService().hangUp(handle)) {
        ShowDialupFailure(r, QStringLiteral("Connections - RemoveConnection"));
        return;
    }
    if (const uint32_t r = EnumConnections())
        ShowDialupFailure(r, QStringLiteral("Connections - RemoveConnection - Enum"));
}
