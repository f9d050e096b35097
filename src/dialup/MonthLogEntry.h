#pragma once

#include "ConnectionSample.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

struct SaveRecord;

// One line of the standard monthly log: start, end and idle seconds in fixed notation,
// the connection name in double quotes and 14 counts, separated by "," and ended by CR LF,
// in Windows-1252. The counts are 64-bit, so that a connection of more than 2 GiB is
// logged whole; a name outside the code page is written in its reversible form
// (toCp1252Name).
struct MonthLogEntry : LineCounts {
    double Start = 0; // day number
    double End = 0;   // day number
    double IdleSeconds = 0;
    QString ConnectionName;
    // The counts are the LineCounts; the line writes them as received and sent bytes, the
    // buffer overrun, framing, hardware overrun, alignment, time-out and CRC errors, the
    // hardware overruns again (this field), frames sent and received, compression in and out
    // and the speed.
    int64_t HardwareOverrunErrors2 = 0;

    // The entry of a connection's record: the end is the start plus the duration, and the
    // hardware overrun count stands twice.
    static MonthLogEntry fromSaveRecord(const SaveRecord &record);

    // The line with its CR LF, as it goes into the file.
    QByteArray line() const;
    QString text() const; // the same without CR LF, read as Windows-1252

    // "." as decimal point, at most 15 significant digits, no trailing zeros, no point for a
    // whole number, a 0 before the point below 1, never an exponent.
    static QString fixedNotation(double value);

    // The name as the log keeps it between its quotes. The quoted item ends at the next
    // double quote and the line at its line break, so a double quote in the name is written
    // as an apostrophe (') and a CR or LF as a blank; everything else stays. A reader
    // comparing a connection's name with the logged one compares loggedName() of it.
    static QString loggedName(const QString &name);
};

// Entries move in memory as a whole, so that a growing list of them moves no name.
Q_DECLARE_TYPEINFO(MonthLogEntry, Q_RELOCATABLE_TYPE);
