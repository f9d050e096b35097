#pragma once

#include <QByteArray>
#include <QString>

// The two monthly log files in the log folder and how lines reach them.
namespace MonthLog {

// "ZLLog" + year + month + ".kws", e.g. ZLLog200101.kws.
QString standardPath(const QString &logDirectory, int year, int month);
// "BRLog_" + year + "_" + month + ".kws", e.g. BRLog_2001_01.kws.
QString extendedPath(const QString &logDirectory, int year, int month);

// The extended log's line of a stored record: the record in double quotes, CR LF.
QByteArray extendedLine(const QString &storedRecord);

// Appends one line (with its CR LF) to the file, creating it when missing, and waits until
// it is on the disk. A file that does not end with a line end gets one first. Raises a ProgramError (76 path not found, 75 file access, 57 write
// failed) with the source given.
void appendLine(const QString &path, const QByteArray &line, const QString &source);

// The same for a line whose earlier append may have been cut short by a crash: nothing when
// the file already ends with the line, the missing rest when it ends with the start of it,
// else the whole line.
void completeLine(const QString &path, const QByteArray &line, const QString &source);

} // namespace MonthLog
