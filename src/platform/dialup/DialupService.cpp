/*
 * Translates between the plain data of a backend and the sized records that callers offer. A
 * record call typically asks for an injected failure, checks the record size, fetches from the
 * backend and then copies the texts, cut to the field widths of that size. Calls by handle and
 * calls on an already listed connection share the same refusal and fill helpers, so both answer
 * alike. Enumerations work in two steps, a size query and a fill, and for connections a flag kept
 * between calls ties the two together.
 */
#include "DialupService.h"

#include "DialupErrorText.h"
#include "DialupErrors.h"
#include "PppDialup.h"

#include <QtGlobal>

#include <algorithm>
#include <utility>

using namespace DialupError;

namespace {
// A text as it comes out of a fixed field of `length` characters: up to its first NUL,
// at most length - 1 characters.
QString field(const QString &text, int length)
{
    // Mostly short texts that fit: a plain scan, and the text itself when it does.
    const QChar *from = text.constData();
    // Without a NUL the scan ends at the text's size, so the lesser of the two limits wins: a
    // 30-character name in a field of 21 keeps 20. The length has to be at least 1, because a
    // negative count makes left() return the whole text.
    const qsizetype n =
        std::min<qsizetype>(std::find(from, from + text.size(), QChar(0)) - from, length - 1);
    return n == text.size() ? text : text.left(n);
}

template <std::size_t N> bool published(const std::array<uint32_t, N> &sizes, uint32_t size)
{
    return std::find(sizes.begin(), sizes.end(), size) != sizes.end();
}

// The sizes this layer itself speaks, whatever the backend says. A record kind added to the enum
// needs a case here, or its sizes are all refused.
bool publishedSize(DialupRecord kind, uint32_t size)
{
    switch (kind) {
    case DialupRecord::Connection:
        return published(DialupSize::kConnection, size);
    case DialupRecord::ConnectionStatus:
        return published(DialupSize::kConnectionStatus, size);
    case DialupRecord::DialParams:
        return published(DialupSize::kDialParams, size);
    case DialupRecord::EntryName:
        return published(DialupSize::kEntryName, size);
    case DialupRecord::EntryProperties:
        return size == DialupSize::kEntryProperties;
    case DialupRecord::Statistics:
        return size == DialupSize::kStatistics;
    case DialupRecord::Projection:
        return true; // checked per kind
    }
    return false;
}

// The size alone does not settle it: 48 is valid for the IP form with options and for NBF, while
// 32 is right for IPX and wrong for IP. Hence the check takes the kind as well.
bool projectionSize(ProjectionKind kind, uint32_t size)
{
    switch (kind) {
    case ProjectionKind::Amb:
        return size == DialupSize::kAmb;
    case ProjectionKind::PppIp:
        return size == DialupSize::kPppIp || size == DialupSize::kPppIpWithOptions;
    case ProjectionKind::PppIpx:
        return size == DialupSize::kPppIpx;
    case ProjectionKind::PppNbf:
        return size == DialupSize::kPppNbf;
    case ProjectionKind::Slip:
        return size == DialupSize::kSlip;
    }
    return false;
}

// Fills the caller's records of `size` bytes each from an enumeration's list, or tells the
// size a list that does not fit needs.
template <typename Record, typename Info, typename Fill>
uint32_t fillRecords(const QList<Info> &list, uint32_t size, QList<Record> &buffer,
                     uint32_t &bufferBytes, uint32_t &count, Fill fill)
{
    const uint32_t n = static_cast<uint32_t>(list.size());
    // Set before the size test, so a caller whose buffer is too small still learns how many
    // records there are.
    count = n;
    // Multiplied in 64 bits so that the comparison cannot be fooled by a wrapped product. Three
    // records of 412 bytes need 1236; an offer of 412 is answered with 1236 and kBufferTooSmall.
    const uint64_t needed = uint64_t(n) * size;
    if (needed > bufferBytes) {
        bufferBytes = static_cast<uint32_t>(needed);
        return kBufferTooSmall;
    }
    // The buffer ends up with exactly one element per item. An empty list therefore succeeds with
    // an empty buffer, and a caller that reuses it has to put a sized first record back, since the
    // enumerations reject an empty buffer.
    buffer.resize(n);
    for (uint32_t i = 0; i < n; ++i)
        fill(buffer[i], list[i]);
    bufferBytes = static_cast<uint32_t>(needed);
    return kSuccess;
}
} // namespace

DialupService::DialupService() : m_backend(std::make_unique<PppDialup>()) {}

// Takes ownership of the backend, which must not be null: the calls use it unchecked.
DialupService::DialupService(std::unique_ptr<DialupBackend> backend) : m_backend(std::move(backend))
{
}

DialupService::~DialupService() = default;

// Two gates: the size must be one the layer publishes, and the backend must accept it too, which
// lets a backend act as an older service that knows fewer forms. The code means something only
// when the result is true; it is set to kInvalidSize even for an accepted size.
bool DialupService::sizeRefused(DialupRecord kind, uint32_t size, uint32_t &code)
{
    code = kInvalidSize;
    if (!publishedSize(kind, size))
        return true;
    // Preset so that a backend which refuses without naming a code still gives an error.
    uint32_t refusal = kInvalidSize;
    if (!m_backend->acceptsRecordSize(kind, size, refusal)) {
        code = refusal;
        return true;
    }
    return false;
}

uint32_t DialupService::open()
{
    // Asked before the backend does any work, so an injected failure leaves the line as it was.
    // The other calls follow the same order.
    if (const uint32_t f = m_backend->injectedFailure(DialupCall::Open))
        return f;
    return m_backend->open();
}

uint32_t DialupService::close()
{
    if (const uint32_t f = m_backend->injectedFailure(DialupCall::Close))
        return f;
    return m_backend->close();
}

// The first record's size speaks for the whole buffer. With two connections in the 412-byte form,
// a call offering 412 bytes gets back 824 and kBufferTooSmall; the next call, offering 824, is
// filled from the list already counted, so a connection that comes up in between cannot make it
// fail again. With no connections, even an offer of 0 bytes succeeds.
uint32_t DialupService::enumConnections(QList<ConnectionRecord> &buffer, uint32_t &bufferBytes,
                                        uint32_t &count, QList<DialupConnectionInfo> *infos)
{
    if (const uint32_t f = m_backend->injectedFailure(DialupCall::EnumConnections))
        return f;
    if (buffer.isEmpty())
        return kInvalidBuffer;
    const uint32_t size = buffer.first().size;
    uint32_t code = 0;
    if (sizeRefused(DialupRecord::Connection, size, code))
        return code;
    QList<DialupConnectionInfo> list;
    // Every call lists the connections anew, except the fill that follows a size query: it
    // gets the list the query counted.
    const bool fill = std::exchange(m_sizeQueried, false) && bufferBytes >= size;
    // A call that offers less than one record is a new size query, even right after another one,
    // and so lists afresh.
    if (const uint32_t r = m_backend->connections(list, !fill))
        return r;
    const int nameLength = size == 32 ? 21 : 257;
    const uint32_t r = fillRecords(list, size, buffer, bufferBytes, count,
                                   [&](ConnectionRecord &r, const DialupConnectionInfo &info) {
                                       r.size = size;
                                       r.handle = info.handle;
                                       r.entryName = field(info.entryName, nameLength);
                                   });
    // The flag is raised only when the caller was told a size. The full infos are handed over only
    // on success, after the records have been copied from the list, because the move empties it.
    if (r == kBufferTooSmall)
        m_sizeQueried = true;
    else if (infos)
        *infos = std::move(list);
    return r;
}

// Gives kSuccess when the record may be filled; the lookup by handle and the one from a listed
// connection both start here.
uint32_t DialupService::statusRefused(const ConnectionStatusRecord &record)
{
    if (const uint32_t f = m_backend->injectedFailure(DialupCall::ConnectStatus))
        return f;
    uint32_t code = 0;
    return sizeRefused(DialupRecord::ConnectionStatus, record.size, code) ? code : kSuccess;
}

// Needs a size that statusRefused has passed, because the size picks the width of the device name:
// 32 characters in the 64-byte form, 128 in the larger ones.
void DialupService::fillStatus(const DialupConnectionInfo &info, ConnectionStatusRecord &record)
{
    record.state = info.state;
    record.error = info.error;
    record.deviceType = field(info.deviceType, 17);
    record.deviceName = field(info.deviceName, record.size == 64 ? 33 : 129);
}

uint32_t DialupService::getConnectStatus(uint32_t handle, ConnectionStatusRecord &record)
{
    if (const uint32_t r = statusRefused(record))
        return r;
    DialupConnectionInfo info;
    // Zero is what a failed dial leaves as its handle, so it is turned away without asking the
    // backend. The record stays untouched on this and the other failures.
    if (handle == 0)
        return kInvalidHandle;
    if (const uint32_t r = m_backend->connection(handle, info))
        return r;
    fillStatus(info, record);
    return kSuccess;
}

// Answers from the info in hand without asking the backend, so the state is as old as the
// enumeration that produced it.
uint32_t DialupService::connectStatusOf(const DialupConnectionInfo &info,
                                        ConnectionStatusRecord &record)
{
    if (const uint32_t r = statusRefused(record))
        return r;
    fillStatus(info, record);
    return kSuccess;
}

// Does the work of sizeRefused for projections, which need their kind for the size check; the
// backend still has its say afterwards.
uint32_t DialupService::projectionRefused(ProjectionKind kind, const ProjectionRecord &record)
{
    if (const uint32_t f = m_backend->injectedFailure(DialupCall::Projection))
        return f;
    if (!projectionSize(kind, record.size))
        return kInvalidSize;
    uint32_t refusal = kInvalidSize;
    if (!m_backend->acceptsRecordSize(DialupRecord::Projection, record.size, refusal))
        return refusal;
    return kSuccess;
}

// Writes only the fields that belong to the kind; the others keep what the caller had in them. A
// missing protocol is told by the result code, not by the record's error field, which is cleared
// in either case.
uint32_t DialupService::fillProjection(const DialupConnectionInfo &info, ProjectionKind kind,
                                       ProjectionRecord &record)
{
    record.error = 0;
    switch (kind) {
    case ProjectionKind::Amb:
        if (!info.hasAmb)
            return kProtocolNotConfigured;
        record.lana = info.lana;
        break;
    case ProjectionKind::PppIp:
        if (!info.hasIp)
            return kProtocolNotConfigured;
        // Tested after hasIp, so a caller can tell addresses that may still arrive from a
        // connection without IP. No address is copied before both are settled.
        if (!info.ipComplete)
            return kProjectionNotComplete;
        record.ipAddress = field(info.ipAddress, 16);
        record.serverIpAddress = field(info.serverIpAddress, 16);
        break;
    case ProjectionKind::PppIpx:
        if (!info.hasIpx)
            return kProtocolNotConfigured;
        record.ipxAddress = field(info.ipxAddress, 22);
        break;
    case ProjectionKind::PppNbf:
        if (!info.hasNbf)
            return kProtocolNotConfigured;
        record.workstationName = field(info.workstationName, 17);
        break;
    case ProjectionKind::Slip:
        if (!info.hasSlip)
            return kProtocolNotConfigured;
        record.ipAddress = field(info.slipAddress, 16);
        break;
    }
    return kSuccess;
}

uint32_t DialupService::getProjectionInfo(uint32_t handle, ProjectionKind kind,
                                          ProjectionRecord &record)
{
    if (const uint32_t r = projectionRefused(kind, record))
        return r;
    if (handle == 0)
        return kInvalidHandle;
    DialupConnectionInfo info;
    if (const uint32_t r = m_backend->connection(handle, info))
        return r;
    return fillProjection(info, kind, record);
}

// Lets a caller read several projections of one listed connection from the same snapshot, without
// a backend lookup for each.
uint32_t DialupService::projectionOf(const DialupConnectionInfo &info, ProjectionKind kind,
                                     ProjectionRecord &record)
{
    if (const uint32_t r = projectionRefused(kind, record))
        return r;
    return fillProjection(info, kind, record);
}

uint32_t DialupService::hangUp(uint32_t handle)
{
    if (const uint32_t f = m_backend->injectedFailure(DialupCall::HangUp))
        return f;
    if (handle == 0)
        return kInvalidHandle;
    return m_backend->hangUp(handle);
}

uint32_t DialupService::getEntryDialParams(const QString &phonebook, DialParamsRecord &record,
                                           bool &passwordSaved)
{
    if (const uint32_t f = m_backend->injectedFailure(DialupCall::DialParams))
        return f;
    uint32_t code = 0;
    if (sizeRefused(DialupRecord::DialParams, record.size, code))
        return code;
    const int nameLength = record.size == 816 ? 21 : 257;
    // The entry name is input as well as output, and it is cut before the lookup. In the 816-byte
    // form a 25-character name is searched by its first 20 characters, so longer names need one of
    // the larger forms.
    const QString name = field(record.entryName, nameLength);
    DialupEntryInfo e;
    if (const uint32_t r = m_backend->entry(phonebook, name, e))
        return r;
    record.entryName = field(e.name, nameLength);
    record.phoneNumber = field(e.phoneNumber, 129);
    record.callbackNumber = field(e.callbackNumber, 129);
    record.userName = field(e.userName, 257);
    record.password = field(e.password, 257);
    record.domain = field(e.domain, 16);
    // Judged by the stored password, not by the cut copy in the record.
    passwordSaved = !e.password.isEmpty();
    return kSuccess;
}

uint32_t DialupService::dial(const QString &phonebook, const DialParamsRecord &params,
                             uint32_t &handle)
{
    // Cleared before any check, so that a refused dial cannot leave an older handle with the
    // caller.
    handle = 0;
    if (const uint32_t f = m_backend->injectedFailure(DialupCall::Dial))
        return f;
    uint32_t code = 0;
    if (sizeRefused(DialupRecord::DialParams, params.size, code))
        return code;
    const int nameLength = params.size == 816 ? 21 : 257;
    DialupDialRequest request;
    // The same widths as in getEntryDialParams, so parameters read and dialled with one record
    // size reach the backend unchanged.
    request.entryName = field(params.entryName, nameLength);
    request.phoneNumber = field(params.phoneNumber, 129);
    request.callbackNumber = field(params.callbackNumber, 129);
    request.userName = field(params.userName, 257);
    request.password = field(params.password, 257);
    request.domain = field(params.domain, 16);
    // Tested after the cut, so a name that begins with a NUL counts as empty too.
    if (request.entryName.isEmpty())
        return kEntryNotFound;
    return m_backend->dial(phonebook, request, handle);
}

uint32_t DialupService::enumEntries(const QString &phonebook, QList<EntryNameRecord> &buffer,
                                    uint32_t &bufferBytes, uint32_t &count)
{
    if (const uint32_t f = m_backend->injectedFailure(DialupCall::EnumEntries))
        return f;
    if (buffer.isEmpty())
        return kInvalidBuffer;
    const uint32_t size = buffer.first().size;
    uint32_t code = 0;
    if (sizeRefused(DialupRecord::EntryName, size, code))
        return code;
    QList<DialupEntryInfo> list;
    // Unlike the connections, the entries are fetched anew for the fill as well. If the phonebook
    // has grown since the size query, the fill answers kBufferTooSmall with a larger size, and the
    // caller has to try again.
    if (const uint32_t r = m_backend->entries(phonebook, list))
        return r;
    const int nameLength = size == 28 ? 21 : 257;
    return fillRecords(list, size, buffer, bufferBytes, count,
                       [&](EntryNameRecord &r, const DialupEntryInfo &info) {
                           // Reset first because the buffer may hold older contents: the flags and
                           // the path are written only in the 532-byte form and would otherwise
                           // keep stale values in the smaller ones.
                           r = EntryNameRecord{};
                           r.size = size;
                           r.entryName = field(info.name, nameLength);
                           if (size == 532) {
                               r.flags = info.systemPhonebook ? 1u : 0u;
                               r.phonebookPath = field(info.phonebookPath, 260);
                           }
                       });
}

uint32_t DialupService::getEntryProperties(const QString &phonebook, const QString *entryName,
                                           EntryPropertiesRecord *record, uint32_t &bufferBytes)
{
    if (const uint32_t f = m_backend->injectedFailure(DialupCall::EntryProperties))
        return f;
    const uint32_t size = DialupSize::kEntryProperties;
    DialupEntryInfo e;
    // A null name skips the lookup and yields the properties of a blank entry. With a name, the
    // lookup comes before the size query, so a missing entry is reported even to a caller that
    // only asks for the size.
    if (entryName) {
        if (const uint32_t r = m_backend->entry(phonebook, *entryName, e))
            return r;
    }
    // Has to come before the size check, which reads the record. Passing a null record is the way
    // to ask for the size, 1380 bytes.
    if (!record || bufferBytes < size) {
        bufferBytes = size;
        return kBufferTooSmall;
    }
    uint32_t code = 0;
    if (sizeRefused(DialupRecord::EntryProperties, record->size, code))
        return code;
    record->options = e.useAreaCode ? 1u : 0u;
    record->areaCode = field(e.areaCode, 11);
    record->localPhoneNumber = field(e.phoneNumber, 129);
    bufferBytes = size;
    return kSuccess;
}

uint32_t DialupService::createEntry(const QString &phonebook)
{
    if (const uint32_t f = m_backend->injectedFailure(DialupCall::CreateEntry))
        return f;
    return m_backend->createEntry(phonebook);
}

uint32_t DialupService::editEntry(const QString &phonebook, const QString &entryName)
{
    if (const uint32_t f = m_backend->injectedFailure(DialupCall::EditEntry))
        return f;
    return m_backend->editEntry(phonebook, entryName);
}

uint32_t DialupService::errorString(uint32_t code, QString &text, uint32_t bufferChars)
{
    if (const uint32_t f = m_backend->injectedFailure(DialupCall::ErrorString))
        return f;
    const QString t = DialupErrorText(code);
    if (t.isEmpty())
        return kInvalidParameter;
    // One more for the terminator: "The line is busy." has 17 characters and needs a buffer of 18.
    // A code without a text, such as 0 or a system code, has already been answered with
    // kInvalidParameter.
    if (uint32_t(t.size()) + 1 > bufferChars)
        return kBufferTooSmall;
    text = t;
    return kSuccess;
}

uint32_t DialupService::connectionStatistics(uint32_t handle, StatisticsRecord &record)
{
    if (const uint32_t f = m_backend->injectedFailure(DialupCall::Statistics))
        return f;
    uint32_t code = 0;
    if (sizeRefused(DialupRecord::Statistics, record.size, code))
        return code;
    if (handle == 0)
        return kInvalidHandle;
    // Collected in a local record, so the caller's counters survive a failed read.
    StatisticsRecord r;
    if (const uint32_t res = m_backend->statistics(handle, r))
        return res;
    // The caller's size is put back, since the copy below replaces the whole record.
    r.size = record.size;
    record = r;
    return kSuccess;
}

// This record carries no size, so there is nothing to negotiate and the backend fills it directly.
uint32_t DialupService::lineStatistics(LineStatistics &stats)
{
    if (const uint32_t f = m_backend->injectedFailure(DialupCall::LineStatistics))
        return f;
    return m_backend->lineStatistics(stats);
}

ConnectedState DialupService::connectedState(uint32_t &flags, QString &name, uint32_t nameChars)
{
    // The injected code itself is dropped, as this call has no way to return one. An unavailable
    // state leaves the flags and the name untouched; an offline one still sets both.
    if (m_backend->injectedFailure(DialupCall::ConnectedState))
        return ConnectedState::Unavailable;
    QString n;
    uint32_t f = 0;
    const ConnectedState s = m_backend->connectedState(f, n);
    if (s == ConnectedState::Unavailable)
        return s;
    flags = f;
    // A width of 0 is raised to 1, which gives an empty name; field() would otherwise work with -1
    // and return the whole name.
    name = field(n, int(std::max<uint32_t>(nameChars, 1)));
    return s;
}
