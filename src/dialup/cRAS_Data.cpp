#include "cRAS_Data.h"

#include "Connection.h"
#include "Connections.h"
#include "MonthLog.h"
#include "MonthLogEntry.h"
#include "PerfStats.h"
#include "PhoneEntries.h"
#include "PhoneEntry.h"
#include "RASEngine.h"
#include "modPerformanceAPI.h"

#include "platform/dialup/DialupService.h"
#include "platform/store/PerfStatsSource.h"
#include "platform/store/RegistryStore.h"
#include "platform/system/Clock.h"
#include "services/DateValue.h"
#include "services/MsgBoxCodes.h"
#include "services/ProgramError.h"
#include "services/Resources.h"
#include "services/RoundHalfEven.h"
#include "services/SettingsStore.h"
#include "services/SystemFolders.h"
#include "services/WinVersion.h"
#include "services/cRegistry.h"
#include "ui/ErrorText.h"
#include "ui/MsgBox.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

const QString kRegSaveKey = cRAS_Data::RegSaveKey();
const QString kSaveArray = QStringLiteral("SaveArray");
const QString kSaveFlag = QStringLiteral("SaveFlag");
// Our own values beside the record: the raw source counts of the last save (NT family), the
// log that was being written, and a record that could not be read.
const QString kSaveRaw = QStringLiteral("SaveRaw");
const QString kLogPending = QStringLiteral("LogPending");
const QString kSaveArrayUnread = QStringLiteral("SaveArrayUnread");
const QString kFlagLogged = QStringLiteral("-1");
const QString kFlagUnlogged = QStringLiteral("0");

QString readRegSave(const QString &name)
{
    cRegistry r(RegRoot::CurrentUser, kRegSaveKey, name);
    r.setDefault(QString());
    return r.Value().toString();
}

// Stored as they are: a connection's name may hold "%" signs.
void writeRegSave(const QString &name, const QString &text)
{
    cRegistry(RegRoot::CurrentUser, kRegSaveKey, name).setText(text);
}

void deleteRegSave(const QString &name)
{
    RegistryStore::instance().deleteValue(RegRoot::CurrentUser, kRegSaveKey, name);
}

void commitOrRaise(RegistryTransaction &t, const QString &source)
{
    if (!t.commit())
        throw ProgramError(cRegistry::kErrorNumber, source,
                           QStringLiteral("The record could not be stored: ") +
                               RegistryStore::instance().lastError());
}

// Rounds half away from zero to a whole number.
int64_t roundAway(double v)
{
    return v < 0 ? -int64_t(std::floor(-v + 0.5)) : int64_t(std::floor(v + 0.5));
}

int64_t nonNegativeWhole(double v)
{
    if (!(v > 0))
        return 0;
    if (v >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    return int64_t(roundHalfEven(v));
}

const QString kSourceLogSave = QStringLiteral("cRAS_Data - LogSave");
const QString kSourceRegLoad = QStringLiteral("cRAS_Data - RegLoad");
const QString kSourceSave = QStringLiteral("cRAS_Data - SaveToRegistry");

} // namespace

cRAS_Data::cRAS_Data(QObject *parent) : QObject(parent), m_family(WinVersion())
{
    if (m_family == 4 || m_family == 5) {
        if (!modPerformanceAPI::OpenQuery())
            throw ProgramError(
                0x80040777u, QStringLiteral("pdh.dll"),
                AppResources().sprintf(93, {modPerformanceAPI::state().LastStatusText}));
        if (m_family == 4)
            modPerformanceAPI::AddNtCounters(ComputerName());
        else
            modPerformanceAPI::AddCpuCounter(ComputerName());
    } else if (m_family >= 1 && m_family <= 3) {
        PerfStatsSource::install();
    }
}

cRAS_Data::~cRAS_Data() = default;

QDateTime cRAS_Data::now() const
{
    return Clock::instance().now();
}

namespace {
// The count of each kind, in the order of cRAS_Data::Count.
constexpr int64_t LineCounts::*kCountField[] = {
    &LineCounts::BytesTransmitted,  &LineCounts::BytesReceived,
    &LineCounts::FramesTransmitted, &LineCounts::FramesReceived,
    &LineCounts::CRCErrors,         &LineCounts::TimeoutErrors,
    &LineCounts::AlignmentErrors,   &LineCounts::HardwareOverrunErrors,
    &LineCounts::FramingErrors,     &LineCounts::BufferOverrunErrors};
} // namespace

int64_t &cRAS_Data::count(int kind)
{
    return m_sample.*kCountField[kind];
}

cRAS_Data::Counts cRAS_Data::counts() const
{
    Counts c{};
    for (int i = 0; i < kCounts; ++i)
        c[size_t(i)] = m_sample.*kCountField[i];
    return c;
}

void cRAS_Data::setCounts(const Counts &c)
{
    for (int i = 0; i < kCounts; ++i)
        m_sample.*kCountField[i] = c[size_t(i)];
}

QString cRAS_Data::logDirectory() const
{
    if (m_logDirectory)
        return m_logDirectory();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/Brontel/");
}

void cRAS_Data::setZeit_Start(double dayNumber)
{
    if (m_logged) {
        resetConnectionData();
        m_logged = false;
        m_newPending = true;
        m_ownRecord = false; // the last connection's record is the stored one until a save
    }
    m_sample.Zeit_Start = dayNumber;
}

void cRAS_Data::resetConnectionData()
{
    // The name, the times, the state and the processor load stay; the rest starts empty.
    ConnectionSample empty;
    empty.ConnectionName = m_sample.ConnectionName;
    empty.active = m_sample.active;
    empty.State = m_sample.State;
    empty.Zeit_Start = m_sample.Zeit_Start;
    empty.Zeit_Idle = m_sample.Zeit_Idle;
    empty.CPU = m_sample.CPU;
    m_sample = std::move(empty);
}

// A connection that the object has not counted yet: its counts start from nothing, a record
// of another connection that is still unlogged is logged first, and the NT family decides at
// the first reading whether counts already logged for it must be left out.
void cRAS_Data::beginConnection(uint32_t handle)
{
    if (!m_newPending)
        resetConnectionData();
    if (readRegSave(kSaveFlag) == kFlagUnlogged) {
        try {
            logStoredRecord(false);
        } catch (const std::exception &) {
            // The earlier record stays as it is until this connection's first save replaces
            // it; the failure was reported when its own logging failed.
        }
    }
    m_logged = false;
    m_newPending = false;
    m_countedHandle = handle;
    m_carry = Raw{};
    m_raw = Raw{};
    m_carryOpen = cumulativeSource();
}

int32_t cRAS_Data::CollectData()
{
    try {
        RASEngine &engine = rasEngine();
        if (engine.Connections().Count() < 1) {
            m_sample.active = false;
            return kNothing;
        }
        const std::shared_ptr<Connection> c = engine.Connections(0);
        const bool fresh = m_logged || m_newPending || c->hRasConn() != m_countedHandle;
        if (fresh)
            beginConnection(c->hRasConn());
        m_sample.active = true;
        m_sample.State = c->State();
        m_sample.hRasConn = c->hRasConn();
        m_sample.ConnectionName = c->Entryname();
        m_sample.IPAdress = c->IPAddress();
        m_sample.DeviceName = c->DeviceName();
        m_sample.DeviceType = c->DeviceType();
        m_sample.IPXAdress = c->IPXAddress();
        m_sample.LANA = QString::number(c->LANA());
        m_sample.WorkstationName = c->WorkstationName();

        // The phonebook is read for a new connection or a new name only: its data does not
        // change under a running connection, and reading it costs more than all the rest.
        if (fresh || m_entryReadFor != m_sample.ConnectionName) {
            readEntry(m_sample.ConnectionName);
            m_entryReadFor = m_sample.ConnectionName;
        }

        const int64_t ms = Clock::instance().msecsSinceEpoch();
        // The local date costs a time zone lookup; the Windows 2000 family does not use it.
        const auto today = [ms] {
            return DateValue::fromDateTime(QDateTime::fromMSecsSinceEpoch(ms));
        };
        switch (m_family) {
        case 4:
            readNt4(today());
            break;
        case 5:
            readWin2000();
            break;
        case 1:
        case 2:
        case 3:
            readNinety(today());
            break;
        default:
            break;
        }

        // Measured on the clock's milliseconds: across midnight, and a clock set back saves.
        if (fresh || !m_lastRegSave || ms < *m_lastRegSave ||
            ms - *m_lastRegSave >= int64_t(m_saveInterval) * 1000)
            SaveToRegistry();
        return 0;
    } catch (const std::exception &) {
        return 0;
    }
}

void cRAS_Data::readEntry(const QString &entryName)
{
    RASEngine &engine = rasEngine();
    const int16_t n = engine.PhoneEntries().Count();
    // A connection without a phonebook entry of its name keeps the entry's fields empty
    // rather than borrowing another entry's.
    m_sample.PhoneNumber.clear();
    m_sample.UserName.clear();
    m_sample.CallbackNumber.clear();
    m_sample.Domain.clear();
    for (int16_t i = 0; i < n; ++i) {
        const std::shared_ptr<PhoneEntry> e = engine.PhoneEntries(i);
        if (e->Entryname() == entryName) {
            m_sample.PhoneNumber = e->PhoneNumber();
            m_sample.UserName = e->UserName();
            m_sample.CallbackNumber = e->CallbackNumber();
            m_sample.Domain = e->Domain();
            return;
        }
    }
}

// Counts of the NT family are the source's since the connection began; a connection whose
// first part was logged already counts on from there.
void cRAS_Data::applyRaw(const Raw &raw)
{
    if (m_carryOpen) {
        m_carryOpen = false;
        const LoggedPart &p = m_loggedPart;
        if (p.valid && p.handle == m_sample.hRasConn && p.name == m_sample.ConnectionName) {
            bool atLeast = raw.durationMs >= p.raw.durationMs || m_family == 4;
            for (int i = 0; i < kCounts; ++i)
                atLeast = atLeast && raw.counts[i] >= p.raw.counts[i];
            if (atLeast)
                m_carry = p.raw;
        }
        m_loggedPart.valid = false;
    }
    m_raw = raw;
    for (int i = 0; i < kCounts; ++i)
        count(i) = std::max<int64_t>(0, raw.counts[i] - m_carry.counts[i]);
}

void cRAS_Data::readWin2000()
{
    StatisticsRecord r;
    r.size = DialupSize::kStatistics;
    // A failed call keeps the last counts: zeros would be saved and logged.
    if (dialupService().connectionStatistics(m_sample.hRasConn, r) == 0) {
        Raw raw;
        raw.counts = {int64_t(r.bytesTransmitted),  int64_t(r.bytesReceived),
                      int64_t(r.framesTransmitted), int64_t(r.framesReceived),
                      int64_t(r.crcErrors),         int64_t(r.timeoutErrors),
                      int64_t(r.alignmentErrors),   int64_t(r.hardwareOverrunErrors),
                      int64_t(r.framingErrors),     int64_t(r.bufferOverrunErrors)};
        raw.durationMs = int64_t(r.connectDurationMs);
        applyRaw(raw);
        m_sample.CompressionIn = r.compressionRatioIn;
        m_sample.CompressionOut = r.compressionRatioOut;
        m_sample.bps = r.bps;
        m_sample.ConnectionDuration =
            std::max<int64_t>(0, raw.durationMs - m_carry.durationMs) / 1000;
    }
    if (!m_readLoad)
        return;
    modPerformanceAPI::CollectQuery();
    double cpu = 0;
    if (!modPerformanceAPI::GetCounterValue(0, cpu) || cpu < 0)
        cpu = 0;
    m_sample.CPU = roundHalfEvenToInt32(cpu);
}

void cRAS_Data::setProcessorLoadRead(bool read)
{
    if (read == m_readLoad)
        return;
    m_readLoad = read;
    // The next reading's load is the one since this moment.
    if (read && m_family == 5)
        modPerformanceAPI::CollectQuery();
}

double cRAS_Data::standardRate(double bytesPerSecond)
{
    static constexpr struct {
        double above;
        double rate;
    } kTable[] = {{115200, 921600}, {96000, 768000}, {57600, 460800}, {28800, 230400},
                  {16000, 128000},  {14400, 115200}, {8000, 64000},   {7200, 57600},
                  {4800, 38400},    {2400, 19200},   {1200, 9600},    {600, 4800},
                  {300, 2400},      {150, 1200},     {37, 300},       {13, 110}};
    for (const auto &row : kTable)
        if (bytesPerSecond > row.above)
            return row.rate;
    return 80;
}

void cRAS_Data::readNt4(double today)
{
    modPerformanceAPI::CollectQuery();
    auto &table = modPerformanceAPI::state().CounterTable;
    std::array<int64_t, 15> v{};
    for (int16_t slot = 0; slot < 15; ++slot) {
        // A slot that cannot be read keeps its last value (its own last-value field).
        const bool ok = modPerformanceAPI::GetCounterValue(slot, table[size_t(slot)].value);
        if (slot == 0) {
            const double cpu = ok ? table[0].value : 0;
            m_sample.CPU = roundHalfEvenToInt32(cpu < 0 ? 0 : cpu);
            continue;
        }
        v[size_t(slot)] = nonNegativeWhole(table[size_t(slot)].value);
    }
    if (8.0 * double(v[14]) > m_highestRate)
        m_highestRate = standardRate(double(v[14]));
    if (v[13] < 1)
        return;
    Raw raw;
    raw.counts = {v[1], v[2], v[3], v[4], v[7], v[8], v[10], v[9], 0, v[11]};
    applyRaw(raw);
    count(Framing) = 0;
    m_sample.CompressionOut = v[5];
    m_sample.CompressionIn = v[6];
    m_sample.bps = int64_t(roundHalfEven(m_highestRate));
    m_sample.ConnectionDuration = DateValue::wholeSecondsBetween(m_sample.Zeit_Start, today);
}

int64_t cRAS_Data::compressionOf(int64_t count, uint32_t total)
{
    if (total == 0)
        return 0;
    // Two decimals the way a number is written for the user (15 significant digits first),
    // then the whole number of that text, halves to even.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", double(count) / double(total) * 100.0);
    const int64_t hundredths = roundAway(std::strtod(buf, nullptr));
    int64_t whole = hundredths / 100;
    const int64_t rest = hundredths % 100;
    const int64_t step = hundredths < 0 ? -1 : 1;
    if (std::llabs(rest) > 50 || (std::llabs(rest) == 50 && whole % 2 != 0))
        whole += step;
    return whole;
}

void cRAS_Data::readNinetyStatistics()
{
    PerfStatsRecord rec;
    ReadPerfStats(rec);
    static constexpr PerfStatsRecord::Index kSource[kCounts] = {
        PerfStatsRecord::BytesXmit,   PerfStatsRecord::BytesRecvd, PerfStatsRecord::FramesXmit,
        PerfStatsRecord::FramesRecvd, PerfStatsRecord::CRC,        PerfStatsRecord::Timeout,
        PerfStatsRecord::Alignment,   PerfStatsRecord::Overrun,    PerfStatsRecord::Framing,
        PerfStatsRecord::Buffer};
    for (int i = 0; i < kCounts; ++i) {
        // A statistic that cannot be read keeps its last value.
        if (!rec.read[kSource[i]])
            continue;
        const uint32_t raw = rec.value[kSource[i]];
        Unwrapped &s = m_stats[size_t(i)];
        if (!s.seen) {
            s.seen = true;
            s.value = raw;
        } else {
            // A step of less than half the range forward is a count going on (across a wrap
            // of the 32-bit statistic); anything else is the statistic going back.
            const uint32_t step = raw - s.last;
            s.value += step < 0x80000000u ? int64_t(step) : int64_t(step) - (int64_t(1) << 32);
        }
        s.last = raw;
    }
    // Keep the other values of this reading for the caller.
    if (rec.read[PerfStatsRecord::ConnectSpeed])
        m_sample.bps = rec.value[PerfStatsRecord::ConnectSpeed];
    for (int i = 0; i < kCounts; ++i)
        count(size_t(i)) = m_stats[size_t(i)].value - m_base[size_t(i)] + m_carry9x[size_t(i)];
    if (rec.read[PerfStatsRecord::TotalBytesXmit])
        m_sample.CompressionOut =
            compressionOf(count(BytesTx), rec.value[PerfStatsRecord::TotalBytesXmit]);
    if (rec.read[PerfStatsRecord::TotalBytesRecvd])
        m_sample.CompressionIn =
            compressionOf(count(BytesRx), rec.value[PerfStatsRecord::TotalBytesRecvd]);
}

void cRAS_Data::readNinety(double today)
{
    readNinetyStatistics();
    m_sample.ConnectionDuration = DateValue::wholeSecondsBetween(m_sample.Zeit_Start, today);
    cRegistry cpu(RegRoot::DynData, QStringLiteral("PerfStats\\StatData"),
                  QStringLiteral("KERNEL\\CPUUsage"));
    cpu.setDefault(0);
    m_sample.CPU = cpu.Value().toInt();
}

int32_t cRAS_Data::ClearConnectionStatistics(bool unused)
{
    (void)unused;
    if (m_family < 1 || m_family > 3)
        return 0;
    try {
        // The counts of the connection being counted go on from where they are, so that a
        // new baseline in the middle of it (the line returning to the connected state, the
        // disconnect) loses nothing; a new connection starts from nothing.
        bool ongoing = !m_logged && !m_newPending;
        if (ongoing) {
            Connections &conns = rasEngine().Connections();
            if (conns.lastCount() > 0)
                ongoing = rasEngine().Connections(0)->hRasConn() == m_countedHandle;
        }
        const Counts before = counts();
        const int64_t bps = m_sample.bps, in = m_sample.CompressionIn,
                      out = m_sample.CompressionOut;
        readNinetyStatistics();
        for (int i = 0; i < kCounts; ++i) {
            m_carry9x[size_t(i)] = ongoing ? count(size_t(i)) : 0;
            m_base[size_t(i)] = m_stats[size_t(i)].value;
            m_PerfStatsBaseline[size_t(i)] = m_stats[size_t(i)].last;
        }
        // The fields keep what the last CollectData gave.
        setCounts(before);
        m_sample.bps = bps;
        m_sample.CompressionIn = in;
        m_sample.CompressionOut = out;
    } catch (const std::exception &) {
    }
    return 0;
}

SaveRecord cRAS_Data::saveRecord() const
{
    return SaveRecord::of(m_sample);
}

std::optional<SaveRecord> cRAS_Data::lastRecord() const
{
    if (m_ownRecord)
        return saveRecord();
    const QString stored = readRegSave(kSaveArray).trimmed();
    if (stored.isEmpty())
        return std::nullopt;
    return SaveRecord::fromStoredForm(stored);
}

QString cRAS_Data::rawText() const
{
    QStringList parts;
    parts << QString::number(m_sample.hRasConn);
    for (int i = 0; i < kCounts; ++i)
        parts << QString::number(m_raw.counts[size_t(i)]);
    parts << QString::number(m_raw.durationMs);
    return parts.join(QLatin1Char('|'));
}

cRAS_Data::LoggedPart cRAS_Data::loggedPartOf(const SaveRecord &record,
                                              const QString &rawText) const
{
    LoggedPart p;
    if (!cumulativeSource())
        return p;
    p.valid = true;
    p.handle = static_cast<uint32_t>(record.hRasConn);
    p.name = record.ConnectionName;
    const QStringList f = rawText.split(QLatin1Char('|'));
    bool ok = f.size() == kCounts + 2 && f[0].toUInt() == p.handle;
    Raw raw;
    for (int i = 0; ok && i < kCounts; ++i)
        raw.counts[size_t(i)] = f[i + 1].toLongLong(&ok);
    if (ok)
        raw.durationMs = f[kCounts + 1].toLongLong(&ok);
    if (!ok) {
        // No raw counts beside the record: its own counts are the best there is.
        for (int i = 0; i < kCounts; ++i)
            raw.counts[size_t(i)] = record.*kCountField[i];
        raw.durationMs = int64_t(record.ConnectionDuration) * 1000;
    }
    p.raw = raw;
    return p;
}

// SaveArray, SaveFlag "0" and our raw counts in one transaction, so that a crash leaves the
// old record or the new one, never a mix. The periodic save is on the disk a moment after
// it returns (a power cut loses at most that one save); the one before a log line is
// written waits for the disk, so that a completed logging can be told after a crash.
void cRAS_Data::writeRecord(const QString &stored, const QString &pending)
{
    RegistryTransaction t(pending.isEmpty() ? RegistryTransaction::SyncBehind
                                            : RegistryTransaction::SyncNow);
    writeRegSave(kSaveArray, stored);
    writeRegSave(kSaveFlag, kFlagUnlogged);
    if (cumulativeSource())
        writeRegSave(kSaveRaw, rawText());
    if (pending.isEmpty())
        deleteRegSave(kLogPending);
    else
        writeRegSave(kLogPending, pending);
    commitOrRaise(t, kSourceSave);
    m_lastRegSave = Clock::instance().msecsSinceEpoch();
    m_ownRecord = true;
}

void cRAS_Data::SaveToRegistry()
{
    writeRecord(saveRecord().storedForm(), QString());
    emit RegSaveComplete();
}

QString cRAS_Data::RegSaveKey()
{
    return SettingsKey(QStringLiteral("RegSave"));
}

int32_t cRAS_Data::LogSave()
{
    if (m_logBusy)
        return 0;
    m_logBusy = true;
    struct Clear {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{m_logBusy};

    // Whatever SaveFlag says: an unlogged record of another connection is RegLoad's, and a
    // connection too short for a periodic save is logged all the same.
    if (m_logged)
        return kNothing;

    const QString stored = saveRecord().storedForm();
    // The log line is made from the record as it was saved, so that completing it after a
    // crash gives the very same bytes.
    // A record that does not read back (it should always) does not lose the connection:
    // the fields in memory are logged then.
    const SaveRecord saved = SaveRecord::fromStoredForm(stored).value_or(saveRecord());
    const QDate today = now().date();
    const QString folder = logDirectory();
    const QString pending = QStringLiteral("%1%2|")
                                .arg(today.year(), 4, 10, QLatin1Char('0'))
                                .arg(today.month(), 2, 10, QLatin1Char('0')) +
                            folder;
    writeRecord(stored, pending);
    MonthLog::appendLine(MonthLog::extendedPath(folder, today.year(), today.month()),
                         MonthLog::extendedLine(stored), kSourceLogSave);
    MonthLog::appendLine(MonthLog::standardPath(folder, today.year(), today.month()),
                         MonthLogEntry::fromSaveRecord(saved).line(), kSourceLogSave);
    {
        RegistryTransaction t;
        writeRegSave(kSaveFlag, kFlagLogged);
        deleteRegSave(kLogPending);
        commitOrRaise(t, kSourceLogSave);
    }
    m_logged = true;
    m_loggedPart = loggedPartOf(saved, rawText());
    emit RegSaveComplete();

    if (m_family < 4) {
        for (const char *key : {"PerfStats\\StopSrv", "PerfStats\\StopStat"}) {
            cRegistry r(RegRoot::DynData, QLatin1String(key), QString());
            r.setDefault(QString());
            r.Value();
        }
    }
    return 0;
}

bool cRAS_Data::RegLoad()
{
    try {
        return logStoredRecord(true);
    } catch (const ProgramError &e) {
        // The start-up goes on; the record stays unlogged and is tried again.
        ShowMsgBox(ErrorText(e, e.source()), MsgBoxCode::Critical, QStringLiteral("BRONTEL"), 0);
        return false;
    }
}

bool cRAS_Data::logStoredRecord(bool tellUser)
{
    const QString flag = readRegSave(kSaveFlag);
    if (flag == kFlagLogged) {
        const QString stored = readRegSave(kSaveArray);
        if (const auto r = SaveRecord::fromStoredForm(stored))
            m_loggedPart = loggedPartOf(*r, readRegSave(kSaveRaw));
        return false;
    }
    const QString stored = readRegSave(kSaveArray).trimmed();
    if (stored.isEmpty())
        return false;

    QString problem;
    const std::optional<SaveRecord> record = SaveRecord::fromStoredForm(stored, &problem);
    if (record && !DateValue::isValid(record->Zeit_Start))
        problem = QStringLiteral("field 23 (start) is no date");
    if (!record || !problem.isEmpty()) {
        // Nothing is logged that might be wrong; the record is kept where no later save
        // overwrites it.
        {
            RegistryTransaction t;
            writeRegSave(kSaveArrayUnread, stored);
            writeRegSave(kSaveFlag, kFlagLogged);
            commitOrRaise(t, kSourceRegLoad);
        }
        if (tellUser)
            ShowMsgBox(
                LanguagePick(QStringLiteral("The saved data of the last connection could not be "
                                            "read (%1) and was not logged. It is kept in the "
                                            "registry as RegSave\\SaveArrayUnread.")
                                 .arg(problem),
                             QStringLiteral("Die gesicherten Daten der letzten Verbindung waren "
                                            "nicht lesbar (%1) und wurden nicht protokolliert. "
                                            "Sie bleiben in der Registry unter "
                                            "RegSave\\SaveArrayUnread erhalten.")
                                 .arg(problem)),
                MsgBoxCode::Exclamation, QStringLiteral("BRONTEL"), 0);
        return false;
    }

    // A logging that a crash interrupted is completed in its own month; otherwise the record
    // goes into the month of its start.
    QString folder = logDirectory();
    QDate month = DateValue::toDate(record->Zeit_Start);
    bool completing = false;
    const QString pending = readRegSave(kLogPending);
    const int bar = pending.indexOf(QLatin1Char('|'));
    if (bar == 6) {
        const int y = pending.left(4).toInt();
        const int m = pending.mid(4, 2).toInt();
        if (y > 0 && m >= 1 && m <= 12) {
            month = QDate(y, m, 1);
            completing = true;
            // A folder that is gone holds no part of the lines.
            if (QFileInfo(pending.mid(bar + 1)).isDir())
                folder = pending.mid(bar + 1);
        }
    }
    const QString ext = MonthLog::extendedPath(folder, month.year(), month.month());
    const QString standard = MonthLog::standardPath(folder, month.year(), month.month());
    const QByteArray extLine = MonthLog::extendedLine(stored);
    const QByteArray stdLine = MonthLogEntry::fromSaveRecord(*record).line();
    if (completing) {
        MonthLog::completeLine(ext, extLine, kSourceRegLoad);
        MonthLog::completeLine(standard, stdLine, kSourceRegLoad);
    } else {
        MonthLog::appendLine(ext, extLine, kSourceRegLoad);
        MonthLog::appendLine(standard, stdLine, kSourceRegLoad);
    }
    {
        RegistryTransaction t;
        writeRegSave(kSaveFlag, kFlagLogged);
        deleteRegSave(kLogPending);
        commitOrRaise(t, kSourceRegLoad);
    }
    m_loggedPart = loggedPartOf(*record, readRegSave(kSaveRaw));
    return true;
}
