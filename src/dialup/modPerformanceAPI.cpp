/*
 * Reads system performance counters through a single query whose handle, counter slots and last
 * error text live in one State for the whole process. OpenQuery has to run first, because
 * AddCounter and CollectQuery pass on the handle it stores. After that, counters are added to
 * slots, CollectQuery takes a sample for the query, and GetCounterValue reads single slots from
 * it. Failures go through fail, which turns the status into a message in LastStatusText, while the
 * caller learns of them from the return value.
 */
#include "modPerformanceAPI.h"

#include "platform/system/ProcessInstance.h"
#include "services/CodePage1252.h"
#include "services/Resources.h"

#include <QCoreApplication>

namespace modPerformanceAPI {

// The order matters: AddNtCounters adds these from first to last, so the index here is the slot
// number when the table starts empty. Entry 0 also serves as the fallback path of AddCpuCounter.
const std::array<const char *, 15> kNtCounterPaths = {
    "\\Processor(0)\\% Processor Time",    "\\Ras Total\\Bytes Transmitted",
    "\\Ras Total\\Bytes Received",         "\\Ras Total\\Frames Transmitted",
    "\\Ras Total\\Frames Received",        "\\Ras Total\\Percent Compression Out",
    "\\Ras Total\\Percent Compression In", "\\Ras Total\\CRC Errors",
    "\\Ras Total\\Timeout Errors",         "\\Ras Total\\Serial Overrun Errors",
    "\\Ras Total\\Alignment Errors",       "\\Ras Total\\Buffer Overrun Errors",
    "\\Ras Total\\Total Errors",           "\\Ras Total\\Total Connections",
    "\\Ras Total\\Bytes Received/Sec",
};

namespace {

struct StatusText {
    uint32_t status;
    const char *text;
};

// The published English messages of the statuses the library reports.
constexpr StatusText kStatusTexts[] = {
    {0x00000000, "The returned data is valid."},
    {0x00000001, "The return data value is valid and different from the last sample."},
    {0x800007D0, "Unable to connect to the specified computer, or the computer is offline."},
    {0x800007D1, "The specified instance is not present."},
    {0x800007D2, "There is more data to return than would fit in the supplied buffer. Allocate "
                 "a larger buffer and call the function again."},
    {0x800007D3, "The data item has been added to the query but has not been validated nor "
                 "accessed. No other status information on this data item is available."},
    {0x800007D4, "The selected operation should be retried."},
    {0x800007D5, "No data to return."},
    {0x800007D6, "A counter with a negative denominator value was detected."},
    {0x800007D7, "A counter with a negative timebase value was detected."},
    {0x800007D8, "A counter with a negative value was detected."},
    {0x800007D9, "The user canceled the dialog box."},
    {0x800007DA, "The end of the log file was reached."},
    {0x80000BD5, "Unable to map to the performance counter name data files. The data will be "
                 "read from the registry and stored locally."},
    {0xC0000BB8, "The specified object is not found on the system."},
    {0xC0000BB9, "The specified counter could not be found."},
    {0xC0000BBA, "The returned data is not valid."},
    {0xC0000BBB, "A PDH function could not allocate enough temporary memory to complete the "
                 "operation. Close some applications or extend the page file and retry the "
                 "function."},
    {0xC0000BBC, "The handle is not a valid PDH object."},
    {0xC0000BBD, "A required argument is missing or incorrect."},
    {0xC0000BBE, "Unable to find the specified function."},
    {0xC0000BBF, "No counter was specified."},
    {0xC0000BC0, "Unable to parse the counter path. Check the format and syntax of the "
                 "specified path."},
    {0xC0000BC1, "The buffer passed by the caller is not valid."},
    {0xC0000BC2, "The requested data is larger than the buffer supplied. Unable to return the "
                 "requested data."},
    {0xC0000BC3, "Unable to connect to the requested computer."},
    {0xC0000BC4, "The specified counter path could not be interpreted."},
    {0xC0000BC5, "The instance name could not be read from the specified counter path."},
    {0xC0000BC6, "The data is not valid."},
    {0xC0000BC7, "The dialog box data block was missing or not valid."},
    {0xC0000BC8, "Unable to read the counter and/or help text from the specified computer."},
    {0xC0000BC9, "Unable to create the specified log file."},
    {0xC0000BCA, "Unable to open the specified log file."},
    {0xC0000BCB, "The specified log file type has not been installed on this system."},
    {0xC0000BCC, "No more data is available."},
    {0xC0000BCD, "The specified record was not found in the log file."},
    {0xC0000BCE, "The specified data source is a log file."},
    {0xC0000BCF, "The specified data source is the current activity."},
    {0xC0000BD0, "The log file header could not be read."},
    {0xC0000BD1, "Unable to find the specified file."},
    {0xC0000BD2, "There is already a file with the specified file name."},
    {0xC0000BD3, "The function referenced has not been implemented."},
    {0xC0000BD4, "Unable to find the specified string in the list of performance name and help "
                 "text strings."},
    {0xC0000BD6, "The format of the specified log file is not recognized by the PDH DLL."},
    {0xC0000BD7, "The specified Log Service command value is not recognized."},
    {0xC0000BD8, "The specified query from the Log Service could not be found or could not be "
                 "opened."},
    {0xC0000BD9, "The Performance Data Log Service key could not be opened. This may be due to "
                 "insufficient privilege or because the service has not been installed."},
};

PerformanceData &library()
{
    return PerformanceData::instance();
}

// Only records the message; the caller still has to return its own failure value. Success does not
// clear the text, so it tells something only right after a call that failed.
void fail(uint32_t status)
{
    state().LastStatusText = PdhStatusText(status);
}

// The part must begin with its own backslash, as nothing is put between it and the name. The
// computer name PC1 with the first table entry gives \\PC1\Processor(0)\% Processor Time, so the
// name itself comes without leading backslashes.
QString counterPath(const QString &computerName, const QString &part)
{
    return QStringLiteral("\\\\") + computerName + part;
}

} // namespace

State &state()
{
    return ProcessInstance<State>::get();
}

// A linear search is enough for a table this short that is read only on failure. A status without
// an entry gives the general message, so the result is not empty.
QString PdhStatusText(uint32_t status)
{
    for (const StatusText &t : kStatusTexts)
        if (t.status == status)
            return QString::fromLatin1(t.text);
    return QStringLiteral("PDH Function could not be executed");
}

bool OpenQuery()
{
    State &s = state();
    // Clears the old handle before the library fills in a new one. The slots and slotsInUse are
    // left alone, so counters added later go on from the current count.
    s.query = 0;
    const uint32_t status = library().openQuery(s.query);
    if (!PerformanceData::isGoodStatus(status)) {
        fail(status);
        return false;
    }
    return true;
}

bool CloseQuery()
{
    const uint32_t status = library().closeQuery(state().query);
    if (!PerformanceData::isGoodStatus(status)) {
        fail(status);
        return false;
    }
    return true;
}

int32_t AddCounter(const QString &path)
{
    State &s = state();
    // Checked before the table is touched: slot 255 is the last one, and a further call takes no
    // slot at all. This also keeps slotsInUse from growing past 256.
    if (s.slotsInUse >= kSlotCount) {
        fail(PdhStatus::kInvalidArgument);
        return 1;
    }
    CounterSlot &slot = s.CounterTable[size_t(s.slotsInUse)];
    // Starts from an empty slot, so handle 0 stands until the library supplies another one.
    slot = CounterSlot{};
    // The slot is taken whether or not the counter can be added: the slots keep the meaning
    // their callers give them.
    ++s.slotsInUse;
    // The path goes through the code page the system would hand to the library.
    const QString systemPath = fromCp1252(toCp1252(path));
    const uint32_t status = library().addCounter(s.query, systemPath, slot.handle);
    if (!PerformanceData::isGoodStatus(status)) {
        // Handle 0 is the mark of an empty slot that GetCounterValue tests, so it is set again
        // whatever the failed call left there.
        slot.handle = 0;
        fail(status);
        return 1;
    }
    // The counter is already part of the query here, so failing to get its description only leaves
    // a message. The function still returns 0, and LastStatusText can therefore change on success
    // too.
    const uint32_t infoStatus = library().counterInfo(slot.handle, slot.info);
    if (!PerformanceData::isGoodStatus(infoStatus))
        fail(infoStatus);
    // Handles pending events between one counter and the next, so other code of the program can
    // run in the middle of AddNtCounters. The slot is complete by then. Without an application
    // object there is no event loop to serve.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    return 0;
}

// The results of AddCounter are ignored on purpose of the numbering: a failed counter leaves a
// gap, not a shift. Slots 0 to 14 are filled only if no counter was added before, since AddCounter
// takes the next slot.
void AddNtCounters(const QString &computerName)
{
    for (const char *part : kNtCounterPaths)
        AddCounter(counterPath(computerName, QString::fromLatin1(part)));
}

void AddCpuCounter(const QString &computerName)
{
    // Like the table entries, this text has to start with a backslash to form a valid path.
    QString part = AppResources().LoadResString(10000);
    if (part.isEmpty())
        part = QString::fromLatin1(kNtCounterPaths[0]);
    // The flag is set here but not cleared on success, so it lasts as long as the State does.
    if (AddCounter(counterPath(computerName, part)) > 0)
        state().cpuCounterMissing = true;
}

// One call samples the query as a whole, not a single slot. PDH works out rates such as %
// Processor Time from two samples, so such a counter may have no valid value after the first
// collection.
bool CollectQuery()
{
    const uint32_t status = library().collectQueryData(state().query);
    if (!PerformanceData::isGoodStatus(status)) {
        fail(status);
        return false;
    }
    return true;
}

bool GetCounterValue(int16_t slot, double &value)
{
    State &s = state();
    // The range tests come first, so the table is not indexed with a bad slot number. A slot that
    // was taken but stayed empty is refused like one that was never used.
    if (slot < 0 || slot >= s.slotsInUse || s.CounterTable[size_t(slot)].handle == 0) {
        fail(PdhStatus::kInvalidHandle);
        return false;
    }
    uint32_t status = 0;
    const double v = library().doubleCounterValue(s.CounterTable[size_t(slot)].handle, status);
    if (!PerformanceData::isGoodStatus(status)) {
        fail(status);
        return false;
    }
    // Written only after the status was checked, which keeps the caller's old value on failure.
    value = v;
    return true;
}

} // namespace modPerformanceAPI
