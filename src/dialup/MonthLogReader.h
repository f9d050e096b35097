#pragma once

#include "MonthLogEntry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// Reads a standard monthly log entry by entry, the one reader of the month totals and of
// the log evaluation. An entry is one line of 18 items separated by ","; blanks around an
// item are ignored, a number may be written with or without the 0 before its point, the
// name may stand in double quotes or bare. The name is everything between the third item
// and the last fourteen, so a quoted name may hold "," and double quotes. Empty lines are
// skipped.
//
// The file is read in pieces as the entries are asked for, so that a log of any size takes
// no more memory than its longest line.
class MonthLogReader {
public:
    // Opens the file; false when it is missing or cannot be opened.
    bool open(const QString &path);
    // The next entry into entry; false when none is left. A damaged entry raises a
    // ProgramError: 62 for a line cut short, 13 for an item of the wrong type; a file that
    // cannot be read on raises 75.
    bool next(MonthLogEntry &entry);
    // The line number of the entry last read (from 1).
    int lineNumber() const { return m_line; }

    // One entry from its line (without the line break); raises as next() does.
    static MonthLogEntry parse(QByteArrayView line);

    // Whether an entry can be right and is counted: its start not after its end, not before
    // 00:00 of the same day a calendar month before the end, and at least as many whole
    // seconds long as its idle seconds.
    static bool accepted(const MonthLogEntry &entry);
    // accepted() of an entry this reader read, and when it is accepted its sessionSeconds();
    // the date a calendar month before the end is worked out once for entries that end on
    // the same day.
    bool accepts(const MonthLogEntry &entry, int64_t &seconds);
    // Whole seconds from start to end, each taken to the nearest second first.
    static int64_t sessionSeconds(const MonthLogEntry &entry);
    // Each of the 14 counts below 0 becomes 0.
    static void clampCounts(MonthLogEntry &entry);

    // The name a damaged log is set aside under: its last three characters replaced by
    // "def"; when a file of that name exists already, a numbered one ("ZLLog200011_2.def")
    // so that no earlier copy is lost.
    static QString setAsideName(const QString &path);
    // Makes the file an ordinary writable one and moves it to setAsideName(). Returns the
    // new path, or an empty text when it could not be moved (the reason in *error).
    static QString setAside(const QString &path, QString *error = nullptr);

private:
    // The names read last, as they stand in the file and decoded: a log holds few
    // connections, so most entries share the text of an earlier one.
    struct Names {
        struct Slot {
            QByteArray raw;
            QString name;
            bool used = false;
        };
        std::array<Slot, 8> recent;
        size_t nextSlot = 0;
        QString decode(QByteArrayView raw);
    };
    static void parseInto(QByteArrayView line, MonthLogEntry &entry, Names *names);
    // 00:00 of the same day a calendar month before an end day, as a linear day (none when
    // there is no such date); kept for the days of a few weeks, in any order.
    struct MonthBefore {
        int64_t endDay = 0;
        bool known = false;
        std::optional<double> linearDay;
    };
    using MonthsBefore = std::array<MonthBefore, 64>;
    static bool accepted(const MonthLogEntry &entry, int64_t &seconds, MonthsBefore *kept);
    // Moves what is left of the buffer to its front and reads on behind it; false at the
    // end of the file.
    bool refill();

    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;  // the next line starts here
    qsizetype m_size = 0; // bytes in the buffer
    bool m_atEnd = true;
    int m_line = 0;
    Names m_names;
    MonthsBefore m_monthsBefore;
};
