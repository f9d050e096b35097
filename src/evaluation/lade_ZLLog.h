#pragma once

#include "dialup/MonthLogEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// One row of the month's totals: row 0 over every accepted entry, row r over the entries of
// connection r. Seconds and bytes are 8-byte floats; the integer sums are kept in 64 bits
// so that no month can overflow them.
struct LogTotalsRow {
    double TotalSeconds = 0;
    double TotalIdleSeconds = 0;
    double BytesReceived = 0;
    double BytesTransmitted = 0;
    double BytesTotal = 0;
    int64_t Sessions = 0;
    int64_t ErrorsTotal = 0;
    int64_t BufferOverrunErrors = 0;
    int64_t FramingErrors = 0;
    int64_t HardwareOverrunErrors = 0;
    int64_t AlignmentErrors = 0;
    int64_t TimeoutErrors = 0;
    int64_t CRCErrors = 0;
    int64_t HardwareOverrunErrors2 = 0;
    int64_t FramesTransmitted = 0;
    int64_t FramesReceived = 0;
    int64_t CompressionIn = 0;
    int64_t CompressionOut = 0;
};

// One session of the session list: "yyyy.mm.dd hh:mm - name" and the entry's number.
struct LogSession {
    QString key;
    int32_t entry = 0;
};

// What one read of a month's log builds for the report.
struct ZLLogData {
    // Accepted entries in file order; entry number k is Entries[k - 1].
    QList<MonthLogEntry> Entries;
    // Distinct names in order of first appearance; connection r is Connections[r - 1].
    QStringList Connections;
    // Rows 0 to Connections.size().
    QList<LogTotalsRow> LogTotals;
    // In ascending order of the key, compared without case; equal keys in file order.
    QList<LogSession> Sessions;
    // Start of the first accepted entry to the end of the last, in file order.
    QString Period;

    // Empties every part; a list not shared with another keeps its room for the next read.
    void clear();
};

// Reads the month log at DateiName into data: 0 when at least one entry was accepted, 1
// when there is no such file, no accepted entry or the file is damaged. A damaged file is
// set aside under the name ending in "def" (never over an earlier copy), silently; a file
// without accepted entries stays where it is. On 1 data must not be used.
int32_t lade_ZLLog(const QString &DateiName, ZLLogData &data);

// The session list's key of an entry.
QString sessionKey(const MonthLogEntry &entry);
// The period's form of a date value: day, abbreviated month name and year.
QString mediumDate(double dayNumber);
