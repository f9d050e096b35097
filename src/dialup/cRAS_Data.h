#pragma once

#include "ConnectionSample.h"
#include "SaveRecord.h"

#include "platform/system/ProcessInstance.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// Everything the program knows about the running dial-up connection: counters, speed,
// duration, start and idle time, processor load and the data of the connection and of its
// phonebook entry. The counters come from the performance counters on NT 4 (family 4), from
// the connection statistics on Windows 2000 (5) and from the dynamic statistics less a
// baseline on Windows 95, 98 and ME (1 to 3). Counts are kept in 64 bits; the save record
// and the logs hold them clamped to 32 bits.
//
// The record is saved to the registry (RegSave: SaveArray, SaveFlag) every
// RegSaveIntervall seconds while online, so that a crash loses at most that much; the
// monthly logs get one line per connection, and a record that an earlier run left unlogged
// is logged at the next start. Nothing is logged twice: the logging of a connection is
// noted in the registry before its lines are written and completed after a crash, and when
// a logged connection is still up (the program ended or crashed while online) its next
// record counts only what came after.
class cRAS_Data : public QObject {
    Q_OBJECT
public:
    // Result of CollectData when no connection is active, and of LogSave when there is
    // nothing left to log.
    static constexpr int32_t kNothing = 1000;

    // By the Windows family: NT 4 opens the performance query with the processor and the 14
    // dial-up counters, Windows 2000 with the processor counter; 95, 98 and ME install the
    // dynamic statistics. Raises program error 0x80040777 (source "pdh.dll") when the query
    // cannot be opened.
    explicit cRAS_Data(QObject *parent = nullptr);
    ~cRAS_Data() override;

    // Appends the connection to this month's two logs and marks the record logged: 0 done,
    // also when another LogSave is running; kNothing when the data was logged already. A log
    // that cannot be written raises a ProgramError; the record then stays unlogged.
    int32_t LogSave();
    double Zeit_Idle() const { return m_sample.Zeit_Idle; }
    void setZeit_Idle(double seconds) { m_sample.Zeit_Idle = seconds; }
    double Zeit_Start() const { return m_sample.Zeit_Start; }
    // Setting the start after the last connection was logged begins a new connection: its
    // counters and data start empty (the name stays).
    void setZeit_Start(double dayNumber);
    // Logs a record that an earlier run left unlogged, into the month of its start; true
    // when it did. A record that cannot be read is kept as RegSave\SaveArrayUnread and the
    // user is told.
    bool RegLoad();
    int32_t RegSaveIntervall() const { return m_saveInterval; }
    void setRegSaveIntervall(int32_t seconds) { m_saveInterval = seconds; }
    int32_t zCPULast() const { return m_sample.CPU; }
    // Windows 2000 family: whether CollectData reads the processor load (on by default).
    // While nothing shows it, the load keeps its last value; switched on again, it counts
    // from that moment.
    void setProcessorLoadRead(bool read);
    QString zUserName() const { return m_sample.UserName; }
    void setZUserName(const QString &v) { m_sample.UserName = v; }
    QString zPhoneNumber() const { return m_sample.PhoneNumber; }
    void setZPhoneNumber(const QString &v) { m_sample.PhoneNumber = v; }
    QString zIPXAdress() const { return m_sample.IPXAdress; }
    void setZIPXAdress(const QString &v) { m_sample.IPXAdress = v; }
    QString zDeviceType() const { return m_sample.DeviceType; }
    void setZDeviceType(const QString &v) { m_sample.DeviceType = v; }
    QString zDeviceName() const { return m_sample.DeviceName; }
    void setZDeviceName(const QString &v) { m_sample.DeviceName = v; }
    QString zIPAdress() const { return m_sample.IPAdress; }
    void setZIPAdress(const QString &v) { m_sample.IPAdress = v; }
    QString ConnectionName() const { return m_sample.ConnectionName; }
    void setConnectionName(const QString &v) { m_sample.ConnectionName = v; }
    // Windows 95, 98 and ME: takes the counter baseline (counts of a connection that is
    // still being counted carry on); elsewhere nothing. Always 0.
    int32_t ClearConnectionStatistics(bool unused = true);
    uint32_t hRasConn() const { return m_sample.hRasConn; }
    void setHRasConn(uint32_t v) { m_sample.hRasConn = v; }
    // Refreshes the object from the first active connection and saves the record when it is
    // due (at once for a new connection). 0 when done, also when it stopped at an error;
    // kNothing when no connection is active.
    int32_t CollectData();
    int64_t ConnectionDuration() const { return m_sample.ConnectionDuration; }
    void setConnectionDuration(int64_t seconds) { m_sample.ConnectionDuration = seconds; }
    int64_t bps() const { return m_sample.bps; }
    int64_t CompressionOut() const { return m_sample.CompressionOut; }
    int64_t CompressionIn() const { return m_sample.CompressionIn; }
    int64_t BufferOverrunErrors() const { return m_sample.BufferOverrunErrors; }
    int64_t FramingErrors() const { return m_sample.FramingErrors; }
    int64_t HardwareOverrunErrors() const { return m_sample.HardwareOverrunErrors; }
    int64_t AlignmentErrors() const { return m_sample.AlignmentErrors; }
    int64_t TimeoutErrors() const { return m_sample.TimeoutErrors; }
    int64_t CRCErrors() const { return m_sample.CRCErrors; }
    int64_t FramesReceived() const { return m_sample.FramesReceived; }
    int64_t FramesTransmitted() const { return m_sample.FramesTransmitted; }
    int64_t BytesReceived() const { return m_sample.BytesReceived; }
    int64_t BytesTransmitted() const { return m_sample.BytesTransmitted; }

    // The family the object counts for (WinVersion at construction).
    int family() const { return m_family; }
    // NT 4: the standard rate of the highest receive rate seen in this run.
    double HighestRate() const { return m_highestRate; }
    // Where the monthly logs go (LogDirectory of the application state); the documents
    // folder's "Brontel" folder until it is set.
    void setLogDirectory(std::function<QString()> folder) { m_logDirectory = std::move(folder); }
    QString logDirectory() const;
    // The settings key of the saved record (values SaveArray and SaveFlag).
    static QString RegSaveKey();
    // The object's fields as they stand: the last reading with what was set since.
    ConnectionSample sample() const { return m_sample; }
    // The record of the object's current fields.
    SaveRecord saveRecord() const;
    // The record of the running or the last connection, for the details window: the
    // object's own once it has saved or logged one, before that the one an earlier run
    // saved; nullopt when there is none that reads.
    std::optional<SaveRecord> lastRecord() const;

    // The standard rate in bits per second for a receive rate in bytes per second (NT 4).
    static double standardRate(double bytesPerSecond);
    // Windows 95, 98 and ME: a count divided by the adapter's total, taken to two decimals
    // and then to a whole number, halves to even; 0 for a zero total.
    static int64_t compressionOf(int64_t count, uint32_t total);

signals:
    // Raised after every save of the record to the registry.
    void RegSaveComplete();

private:
    enum Count {
        BytesTx,
        BytesRx,
        FramesTx,
        FramesRx,
        Crc,
        Timeout,
        Alignment,
        Overrun,
        Framing,
        Buffer,
        kCounts
    };
    using Counts = std::array<int64_t, kCounts>;
    // The counts of the source as it reports them for a connection, with its duration.
    struct Raw {
        Counts counts{};
        int64_t durationMs = 0;
    };
    // A connection whose counts were logged while it may still be up.
    struct LoggedPart {
        bool valid = false;
        uint32_t handle = 0;
        QString name;
        Raw raw;
    };
    // One dynamic statistic followed across 32-bit wraps.
    struct Unwrapped {
        bool seen = false;
        uint32_t last = 0;
        int64_t value = 0;
    };

    // The sample's count of that kind.
    int64_t &count(int kind);
    Counts counts() const;
    void setCounts(const Counts &counts);

    QDateTime now() const;
    void beginConnection(uint32_t handle);
    void resetConnectionData();
    void readEntry(const QString &entryName);
    void readWin2000();
    void readNt4(double today);
    void readNinety(double today);
    void readNinetyStatistics();
    void applyRaw(const Raw &raw);
    bool cumulativeSource() const { return m_family == 4 || m_family == 5; }
    void SaveToRegistry();
    void writeRecord(const QString &stored, const QString &pending);
    QString rawText() const;
    LoggedPart loggedPartOf(const SaveRecord &record, const QString &rawText) const;
    bool logStoredRecord(bool tellUser);

    int m_family = 0;
    ConnectionSample m_sample; // the fields of the reading, kept between readings
    int32_t m_saveInterval = 0;
    bool m_readLoad = true;

    // Windows 95, 98 and ME.
    std::array<uint32_t, kCounts> m_PerfStatsBaseline{};
    std::array<Unwrapped, kCounts> m_stats{};
    Counts m_base{};
    Counts m_carry9x{};

    // NT 4 and 2000.
    Raw m_raw;
    Raw m_carry;
    bool m_carryOpen = false; // the carry is decided at the connection's first reading
    LoggedPart m_loggedPart;

    double m_highestRate = 0;
    std::optional<int64_t> m_lastRegSave; // milliseconds since the epoch
    bool m_logBusy = false;
    bool m_logged = true;      // the data held has been logged, or there is none
    bool m_ownRecord = false;  // the fields are those of the record saved last, or newer
    bool m_newPending = false; // a connection began and has not been seen yet
    uint32_t m_countedHandle = 0;
    QString m_entryReadFor; // the connection name the entry data was read for
    std::function<QString()> m_logDirectory;
};

// The program's connection data object.
inline cRAS_Data &RASData()
{
    return ProcessInstance<cRAS_Data>::get();
}
