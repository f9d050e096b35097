/*
 * Keeps a line-based hosts list in memory as sorted texts and writes it back to its file. open
 * reads the bytes, splits and sorts them and notes what the file holds; add, replace and remove
 * change only the list in memory. Hosts_write joins the lines again and goes to disk only when the
 * bytes differ from that note. open has to come first, since it sets the path the write uses. The
 * static helpers, which build new lines and take existing ones apart, need no open list.
 */
#include "HostsList.h"

#include "AddressText.h"

#include "platform/system/Clock.h"
#include "services/CodePage1252.h"
#include "services/SystemFolders.h"
#include "services/TextHelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Places before the first and after the last character count as boundaries, so findHostName can
// pass at - 1 and at + name.size() without a range check.
bool isNameBoundary(const QString &text, qsizetype at)
{
    if (at < 0 || at >= text.size())
        return true;
    const QChar c = text.at(at);
    return c.isSpace() || c == QLatin1Char('#');
}

// A line break inside the text would make two lines of one entry, and a "#" would turn the rest
// into a comment that editFields cuts off. Blanks inside are let through here; acceptableAddress
// rules them out for itself.
bool acceptableText(const QString &text)
{
    if (text.trimmed().isEmpty())
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('#') ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return fitsCp1252(text);
}

// Replaces path by bytes through a temporary file in the same folder.
bool replaceFile(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile f(path);
    // Only commit replaces the target. When the open fails or a write comes up short, f ends
    // uncommitted and the old file stays as it was.
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit())
        return true;
    if (error)
        *error = f.errorString();
    return false;
}

} // namespace

QString HostsList::HostsListFile()
{
    return AddBackslash(WindowsDir(false)) + QStringLiteral("hosts1");
}

bool HostsList::open(const QString &path)
{
    m_path = path;
    m_lines.clear();
    m_written.reset();
    QFile f(path);
    if (!f.exists()) {
        // A new file is written first and then read back below, so a fresh list takes the same way
        // as an existing one.
        const QByteArray created = joinLines({creationLine()});
        if (!replaceFile(path, created, nullptr)) {
            m_path.clear();
            return false;
        }
    }
    // A file that cannot be read is never written over: the list stays unsaved.
    if (!f.open(QIODevice::ReadOnly)) {
        m_path.clear();
        return false;
    }
    const QByteArray bytes = f.readAll();
    m_lines = splitLines(bytes);
    // Sorting or the uniform CR LF ends can change the bytes, for example in a file with bare LF
    // ends. m_written then stays empty, and the next Hosts_write writes even without an edit.
    sortLines(m_lines);
    // The file may come unsorted; the list as read is what a write compares against.
    if (joinLines(m_lines) == bytes)
        m_written = bytes;
    return true;
}

int HostsList::add(const QString &line)
{
    // upper_bound places a line behind those equal to it without case: "b" added to "a", "B", "c"
    // gets index 2. The search relies on the list being in lessThan order.
    const auto at = std::upper_bound(m_lines.begin(), m_lines.end(), line, lessThan);
    const int index = int(at - m_lines.begin());
    m_lines.insert(index, line);
    return index;
}

// The new line takes the old one's place, so the indexes of the other lines stay good. An index
// outside the list changes nothing.
void HostsList::replace(int index, const QString &line)
{
    if (index >= 0 && index < m_lines.size())
        m_lines[index] = line;
}

void HostsList::remove(int index)
{
    if (index >= 0 && index < m_lines.size())
        m_lines.removeAt(index);
}

bool HostsList::Hosts_write(QString *error)
{
    const QByteArray bytes = joinLines(m_lines);
    if (m_written && bytes == *m_written)
        return true;
    // The old content has to be read before the file is replaced below. When the file is missing
    // or cannot be read, an earlier backup is left alone.
    QFile current(m_path);
    if (current.open(QIODevice::ReadOnly)) {
        const QByteArray previous = current.readAll();
        current.close();
        // A failed backup is not reported; the file itself is still replaced whole.
        replaceFile(backupPath(m_path), previous, nullptr);
    }
    // On failure m_written keeps its former value, so a repeated call tries the write again.
    if (!replaceFile(m_path, bytes, error))
        return false;
    m_written = bytes;
    return true;
}

QStringList HostsList::splitLines(const QByteArray &bytes)
{
    QStringList lines;
    const QByteArrayView all(bytes);
    qsizetype start = 0;
    // The bytes "a\r\nb\n\nc" give "a", "b", an empty line and "c": two line ends in a row keep
    // the empty line between them.
    for (qsizetype i = 0; i < all.size(); ++i) {
        const char c = all[i];
        if (c != '\r' && c != '\n')
            continue;
        lines << fromCp1252(all.sliced(start, i - start));
        // CR LF is one line end; without this step the LF would add an empty line.
        if (c == '\r' && i + 1 < all.size() && all[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < all.size())
        lines << fromCp1252(all.sliced(start));
    return lines;
}

QByteArray HostsList::joinLines(const QStringList &lines)
{
    // One byte per character plus two for CR LF; this only sizes the buffer.
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    QByteArray out;
    out.reserve(size);
    for (const QString &line : lines) {
        out += toCp1252(line);
        out += "\r\n";
    }
    return out;
}

bool HostsList::lessThan(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

void HostsList::sortLines(QStringList &lines)
{
    // The case-blind comparison folds each character anew at every comparison; folded once
    // beforehand, the lines compare as plain texts in the same order. It folds a surrogate
    // pair as one character: lines with surrogates are sorted by the comparison itself.
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(size_t(lines.size()));
    for (const QString &line : std::as_const(lines)) {
        QString key(line.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < line.size(); ++i) {
            const char16_t c = line[i].unicode();
            if (QChar::isSurrogate(c)) {
                // Only copies were made up to here and lines is still in its first order, so the
                // direct sort can take over halfway.
                std::stable_sort(lines.begin(), lines.end(), lessThan);
                return;
            }
            key[i] = QChar(char16_t(QChar::toCaseFolded(c)));
        }
        keyed.emplace_back(std::move(key), line);
    }
    // Stable: lines equal without case keep their order, as adding them one by one at their
    // sorted places would.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (qsizetype i = 0; i < lines.size(); ++i)
        lines[i] = std::move(keyed[size_t(i)].second);
}

QString HostsList::mediumDate()
{
    const QDate today = Clock::instance().now().date();
    const QString format = QStringLiteral("dd MMM yyyy");
    const QString date = QLocale().toString(today, format);
    // A script the file's code page lacks (digits, month names) would come out as "?".
    return fitsCp1252(date) ? date : QLocale::c().toString(today, format);
}

QString HostsList::creationLine()
{
    return QStringLiteral("# created by ") + mediumDate() + QStringLiteral(" by Brontel");
}

QString HostsList::entryLine(const QString &address, const QString &name)
{
    return address + QLatin1Char(' ') + name + QStringLiteral(" # added ") + mediumDate() +
           QStringLiteral(" by ") + QCoreApplication::applicationName();
}

int HostsList::findHostName(const QStringList &lines, const QString &name)
{
    // An empty name would otherwise be found in an empty line, whose start and end are both
    // boundaries.
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // Further hits in the same line are tried too: for "nas" in "mynas nas" the hit at 2 fails
        // because of the "y" before it, and the one at 6 counts.
        for (qsizetype at = line.indexOf(name); at >= 0; at = line.indexOf(name, at + 1))
            if (isNameBoundary(line, at - 1) && isNameBoundary(line, at + name.size()))
                return i;
    }
    return -1;
}

bool HostsList::acceptableName(const QString &name)
{
    return acceptableText(name);
}

bool HostsList::acceptableAddress(const QString &address)
{
    return acceptableText(address) && !address.contains(QLatin1Char(' ')) &&
           !address.contains(QLatin1Char('\t'));
}

HostsList::Edit HostsList::editFields(const QString &trimmed, QString &address, QString &name)
{
    // A leading "#" becomes a blank, so an inactive line reads like an active one, and the next
    // "#" ends the part that is read. With an address A, "#A nas # old" gives A and "nas"; "##
    // old" is cut down to a blank and gives Empty.
    QString text = trimmed;
    if (text.startsWith(QLatin1Char('#')))
        text[0] = QLatin1Char(' ');
    const qsizetype comment = text.indexOf(QLatin1Char('#'), 1);
    if (comment >= 0)
        text.truncate(comment);
    text = text.trimmed();
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (text.isEmpty() || blank < 0) {
        address.clear();
        name.clear();
        return Edit::Empty;
    }
    const QString first = text.left(blank);
    // Neither output has been touched yet, so the caller's fields keep what they held.
    if (!isInetAddress(first))
        return Edit::NoAddress;
    address = first;
    // Everything after the first blank is the name, so several names on one line stay together in
    // it.
    name = text.mid(blank + 1).trimmed();
    return Edit::Filled;
}

QString HostsList::deleteShown(const QString &trimmed)
{
    // Starting at 1 keeps the mark of an inactive line: "#A nas # old" becomes "#A nas ", with its
    // last blank.
    const qsizetype comment = trimmed.indexOf(QLatin1Char('#'), 1);
    return comment >= 0 ? trimmed.left(comment) : trimmed;
}
