#pragma once

#include "DialupBackend.h"
#include "DialupRecords.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// What a scenario file tells the simulated line (format: README, "Simulated line
// scenarios"). Times are milliseconds: absolute ones since the line started, relative ones
// since a connection came up.
struct SimScenario {
    struct DialOutcome {
        enum Kind { Ok, Fail, Hang } kind = Ok;
        int64_t durationMs = 2000; // Ok: connecting time; Fail: time until the failure
        uint32_t code = 0;         // Fail
    };
    struct StateStep {
        uint32_t state = 0;
        int64_t durationMs = 0;
    };
    struct TrafficSegment {
        int64_t fromMs = 0;
        uint64_t rxPerSec = 0;
        uint64_t txPerSec = 0;
        uint32_t jitterPercent = 0;
        uint32_t frameBytes = 256;
        QString followInterface; // non-empty: the real interface's counters instead
    };
    struct Drop {
        bool absolute = false; // at: since the line started; after: since connected
        int64_t timeMs = 0;
        uint32_t error = 629;
    };
    struct ErrorBurst {
        int64_t afterMs = 0;
        uint64_t crc = 0, timeout = 0, alignment = 0, overrun = 0, framing = 0, buffer = 0;
    };
    struct Line {
        QString deviceType = QStringLiteral("modem");
        QString deviceName = QStringLiteral("Simulated modem");
        uint32_t speed = 53333;
        QString ipAddress = QStringLiteral("192.0.2.10");
        QString serverIpAddress = QStringLiteral("192.0.2.1");
        std::optional<QString> ipxAddress;
        std::optional<QString> workstationName;
        std::optional<uint8_t> lana;
        std::optional<QString> slipAddress;
        uint32_t compressionIn = 0;
        uint32_t compressionOut = 0;
        int64_t lingerMs = 1500;
        QList<StateStep> states; // before connected; empty: state 2 for the connecting time
    };
    struct Entry {
        bool inPhonebook = false; // false: only connections carry the name
        DialupEntryInfo info;
        QList<DialOutcome> dials; // used in order, the last one repeats
        Line line;
        QList<TrafficSegment> traffic;
        QList<Drop> drops;
        QList<ErrorBurst> errors;
    };
    struct External {
        QString entryName;
        int64_t atMs = 0;
        int64_t connectMs = 2000;
        std::optional<int64_t> forMs; // hung up by the other program after this long
    };
    struct Refusal {
        DialupRecord record;
        QList<uint32_t> sizes;
        uint32_t code = 632;
    };
    struct Failure {
        DialupCall call;
        uint32_t code = 0;
        int64_t fromMs = 0;
        std::optional<int64_t> untilMs;
        int skip = 0;
        std::optional<int> times;
    };
    enum class Online { Dialup, Lan, Offline, Unavailable };

    QList<Entry> entries;
    QList<External> externals;
    QList<Refusal> refusals;
    QList<Failure> failures;
    Online online = Online::Dialup;
    int64_t dialLimitMs = 90000;

    // nullptr when no statement names it.
    Entry *find(const QString &name);
    const Entry *find(const QString &name) const;

    // The longest time a scenario may give (ten years): sums of times stay far from overflow.
    static constexpr int64_t kMaxDurationMs = int64_t(10) * 365 * 24 * 3600 * 1000;
    // The largest scenario file that is read.
    static constexpr qint64 kMaxFileSize = 4 << 20;

    // A scenario from its text; on a fault, error receives "line N: what".
    static std::optional<SimScenario> parse(const QString &text, QString *error);
    static std::optional<SimScenario> load(const QString &path, QString *error);

private:
    // Entry positions by name, the first of a name; entries appended since are added on
    // the next look-up, a shrunk list is indexed anew.
    QHash<QString, qsizetype> m_index;
    qsizetype m_indexed = 0;
};
