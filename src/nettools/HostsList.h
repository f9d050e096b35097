#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The program's own hosts list "hosts1" in the Windows folder, with its backup
// "hosts1.old": lines in the single-byte code page, CR LF after each, kept in a list
// sorted without regard to case. The system's hosts file is never touched.
class HostsList {
public:
    // AddBackslash(WindowsDir(false)) + "hosts1".
    static QString HostsListFile();
    static QString backupPath(const QString &path) { return path + QStringLiteral(".old"); }

    // Reads the file into the sorted list, creating it with the creation line when it does
    // not exist. False (and an empty list that is never written) when it can neither be
    // read nor created.
    bool open(const QString &path);

    const QStringList &lines() const { return m_lines; }
    int count() const { return int(m_lines.size()); }
    QString path() const { return m_path; }

    // Adds a line at its sorted place; returns its index.
    int add(const QString &line);
    void replace(int index, const QString &line);
    void remove(int index);

    // Writes the list to the file: the present file's content becomes the backup, then the
    // list replaces the file; each goes to a temporary file first and is renamed into
    // place, so a write cut off at any moment leaves both whole. A list that equals what
    // the file holds writes nothing (the backup keeps the version before the last change).
    // False with error set when the file could not be written.
    bool Hosts_write(QString *error = nullptr);

    // The lines of a file's bytes: ends at CR LF, CR or LF; a last line without its end
    // counts, nothing after a final line end does.
    static QStringList splitLines(const QByteArray &bytes);
    static QByteArray joinLines(const QStringList &lines);
    // The list's order: case-insensitive alphabetical.
    static bool lessThan(const QString &a, const QString &b);
    // Sorts in that order; lines equal in it keep their order.
    static void sortLines(QStringList &lines);

    // "# created by <date> by Brontel".
    static QString creationLine();
    // "<address> <name> # added <date> by <program title>".
    static QString entryLine(const QString &address, const QString &name);
    // The medium date of today in the user's locale.
    static QString mediumDate();

    // The first line holding name as a whole word (between line start or end, blanks and
    // "#"), case significant, comments and inactive lines included; -1 when none does.
    static int findHostName(const QStringList &lines, const QString &name);
    // Whether a name or an address may go into a line: not empty, no line break or other
    // control character, no "#", only characters of the code page; an address no blank.
    static bool acceptableName(const QString &name);
    static bool acceptableAddress(const QString &address);

    // The entry actions on a trimmed line.
    // Edit: the address and name of the line read as active (Filled); Empty with both empty
    // when the line is empty or holds no blank; NoAddress when its first word is no
    // address, and nothing is to change ...
    enum class Edit { Filled, Empty, NoAddress };
    static Edit editFields(const QString &trimmed, QString &address, QString &name);
    // ... activate drops the first character, deactivate puts "#" before the line ...
    static QString activated(const QString &trimmed) { return trimmed.mid(1); }
    static QString deactivated(const QString &trimmed) { return QLatin1Char('#') + trimmed; }
    // ... delete asks with the line up to its first "#" after the first character.
    static QString deleteShown(const QString &trimmed);

private:
    QString m_path;
    QStringList m_lines;
    // What the file holds as far as this list knows; nothing when that is unknown.
    std::optional<QByteArray> m_written;
};
