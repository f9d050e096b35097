/*
 * Builds the paths of the two monthly logs and adds lines to them. Both ways of adding a line look
 * at the end of the file first and then go through writeDurably, which turns a failed open or
 * write into a ProgramError. No file stays open between calls, so the decision rests on what the
 * file holds at that moment.
 */
#include "MonthLog.h"

#include "services/ProgramError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace MonthLog {

namespace {

QString joined(const QString &dir, const QString &name)
{
    // A backslash counts as a separator too, so a folder ending in either gets no second one; an
    // empty folder leaves the bare file name.
    if (dir.isEmpty() || dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}

[[noreturn]] void raise(uint32_t number, const QString &source, const QString &what,
                        const QString &path)
{
    throw ProgramError(number, source, what + QStringLiteral(": ") + path);
}

// What a file ends with: its last byte, 0 when it is empty or missing.
char lastByte(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0 || !f.seek(f.size() - 1))
        return 0;
    char c = 0;
    return f.getChar(&c) ? c : 0;
}

void writeDurably(const QString &path, const QByteArray &bytes, const QString &source)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        // The folder is looked at only after the open has failed, to tell a missing folder (76)
        // from a refused file (75).
        if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
            raise(76, source, QStringLiteral("Path not found"), path);
        raise(75, source, QStringLiteral("Path/File access error"), path);
    }
    // flush hands QFile's buffer to the system and must come before fsync, which covers only what
    // the system already holds.
    if (f.write(bytes) != bytes.size() || !f.flush() || ::fsync(f.handle()) != 0)
        raise(57, source, QStringLiteral("Device I/O error"), path);
}

} // namespace

QString standardPath(const QString &logDirectory, int year, int month)
{
    return joined(logDirectory, QStringLiteral("ZLLog%1%2.kws")
                                    .arg(year, 4, 10, QLatin1Char('0'))
                                    .arg(month, 2, 10, QLatin1Char('0')));
}

QString extendedPath(const QString &logDirectory, int year, int month)
{
    return joined(logDirectory, QStringLiteral("BRLog_%1_%2.kws")
                                    .arg(year, 4, 10, QLatin1Char('0'))
                                    .arg(month, 2, 10, QLatin1Char('0')));
}

QByteArray extendedLine(const QString &storedRecord)
{
    return '"' + storedRecord.toLatin1() + "\"\r\n";
}

void appendLine(const QString &path, const QByteArray &line, const QString &source)
{
    // A file whose last line lacks its line end (written by hand or by another program)
    // would get this line glued on.
    const char last = lastByte(path);
    if (last == 0 || last == '\n')
        writeDurably(path, line, source);
    else if (last == '\r')
        writeDurably(path, '\n' + line, source);
    else
        writeDurably(path, "\r\n" + line, source);
}

void completeLine(const QString &path, const QByteArray &line, const QString &source)
{
    QFile f(path);
    QByteArray tail;
    if (f.open(QIODevice::ReadOnly)) {
        const qint64 size = f.size();
        const qint64 take = std::min<qint64>(size, line.size());
        f.seek(size - take);
        tail = f.read(take);
        f.close();
    }
    if (!tail.isEmpty() && tail.endsWith(line)) {
        return;
    }
    // A cut-short line ends the file without its line break.
    if (!tail.isEmpty() && !tail.endsWith('\n')) {
        // The longest start is tried first, so a shorter chance match cannot win over it. With a
        // line of abc, CR, LF and a file ending in ab, k = 2 matches and c, CR, LF is written. k
        // stops one short of the full line, which was ruled out above.
        for (qsizetype k = std::min(tail.size(), line.size() - 1); k > 0; --k) {
            if (tail.endsWith(line.left(k))) {
                writeDurably(path, line.mid(k), source);
                return;
            }
        }
    }
    appendLine(path, line, source);
}

} // namespace MonthLog
