#include "MonthLogReader.h"

#include "services/CodePage1252.h"
#include "services/DateValue.h"
#include "services/ProgramError.h"
#include "services/RoundHalfEven.h"

#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kItems = 18;
// The piece of the file read at a time.
constexpr qsizetype kBufferSize = 64 * 1024;

[[noreturn]] void cutShort()
{
    throw ProgramError(62, QStringLiteral("MonthLog"), QStringLiteral("Input past end of file"));
}

[[noreturn]] void wrongType()
{
    throw ProgramError(13, QStringLiteral("MonthLog"), QStringLiteral("Type mismatch"));
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && isBlank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && isBlank(v.back()))
        v.chop(1);
    return v;
}

// A number with "." as its point: optional sign, digits before and after the point (either
// may be missing, not both), an optional exponent.
double number(QByteArrayView item)
{
    const QByteArrayView t = trimmed(item);
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == '-' || t[i] == '+'))
        ++i;
    qsizetype digits = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9')
        ++i, ++digits;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && t[i] >= '0' && t[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        wrongType();
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '-' || t[i] == '+'))
            ++i;
        qsizetype exp = 0;
        while (i < n && t[i] >= '0' && t[i] <= '9')
            ++i, ++exp;
        if (exp == 0)
            wrongType();
    }
    if (i != n)
        wrongType();
    // Read in place; to_chars' counterpart takes no "+" and reports a value out of range
    // without one, so those few go through strtod as before.
    const char *from = t.data() + (t[0] == '+' ? 1 : 0);
    double v = 0;
    const auto r = std::from_chars(from, t.data() + n, v);
    if (r.ec != std::errc() || r.ptr != t.data() + n) {
        char buf[128];
        if (n < qsizetype(sizeof buf)) {
            std::memcpy(buf, t.data(), size_t(n));
            buf[n] = '\0';
            v = std::strtod(buf, nullptr);
        } else {
            v = std::strtod(QByteArray(t.data(), t.size()).constData(), nullptr);
        }
    }
    if (!std::isfinite(v))
        wrongType();
    return v;
}

// A count: plain digits are read exactly in 64 bits; any other number is rounded half to
// even and must fit.
int64_t whole(QByteArrayView item)
{
    const QByteArrayView t = trimmed(item);
    if (!t.isEmpty()) {
        // Plain digits, the common case, read in place.
        int64_t exact = 0;
        const char *from = t.data() + (t[0] == '+' && t.size() > 1 && t[1] != '-' ? 1 : 0);
        const auto r = std::from_chars(from, t.data() + t.size(), exact);
        if (r.ec == std::errc() && r.ptr == t.data() + t.size())
            return exact;
    }
    bool ok = false;
    const qlonglong exact = QByteArray(t.data(), t.size()).toLongLong(&ok);
    if (ok)
        return exact;
    const double v = roundHalfEven(number(item));
    if (!(v >= -9.2e18 && v <= 9.2e18))
        wrongType();
    return static_cast<int64_t>(v);
}

} // namespace

bool MonthLogReader::open(const QString &path)
{
    m_file.close();
    m_pos = m_size = 0;
    m_atEnd = true;
    m_line = 0;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    m_atEnd = false;
    if (m_buffer.size() < kBufferSize)
        m_buffer.resize(kBufferSize);
    return true;
}

bool MonthLogReader::refill()
{
    if (m_atEnd)
        return false;
    const qsizetype rest = m_size - m_pos;
    if (m_pos > 0 && rest > 0)
        std::memmove(m_buffer.data(), m_buffer.constData() + m_pos, size_t(rest));
    m_pos = 0;
    m_size = rest;
    // A line longer than the buffer: the buffer grows to hold it.
    if (m_size == m_buffer.size())
        m_buffer.resize(2 * m_buffer.size());
    const qint64 n = m_file.read(m_buffer.data() + m_size, m_buffer.size() - m_size);
    if (n < 0)
        throw ProgramError(75, QStringLiteral("MonthLog"),
                           QStringLiteral("Path/File access error: %1").arg(m_file.errorString()));
    if (n == 0) {
        m_atEnd = true;
        m_file.close();
        return false;
    }
    m_size += n;
    return true;
}

bool MonthLogReader::next(MonthLogEntry &entry)
{
    for (;;) {
        const char *from = m_buffer.constData() + m_pos;
        const auto *end = static_cast<const char *>(std::memchr(from, '\n', size_t(m_size - m_pos)));
        if (!end && refill())
            continue;
        if (!end && m_pos == m_size)
            return false;
        // The last line may end without a line break.
        from = m_buffer.constData() + m_pos;
        if (!end)
            end = m_buffer.constData() + m_size;
        QByteArrayView line(from, end - from);
        m_pos = qMin(m_size, end - m_buffer.constData() + 1);
        ++m_line;
        if (line.endsWith('\r'))
            line.chop(1);
        if (trimmed(line).isEmpty())
            continue;
        parseInto(line, entry, &m_names);
        return true;
    }
}

QString MonthLogReader::Names::decode(QByteArrayView raw)
{
    for (const Slot &s : recent)
        if (s.used && s.raw == raw)
            return s.name;
    Slot &s = recent[nextSlot];
    nextSlot = (nextSlot + 1) % recent.size();
    s.raw = raw.toByteArray();
    s.name = fromCp1252Name(raw);
    s.used = true;
    return s.name;
}

MonthLogEntry MonthLogReader::parse(QByteArrayView line)
{
    MonthLogEntry e;
    parseInto(line, e, nullptr);
    return e;
}

void MonthLogReader::parseInto(QByteArrayView line, MonthLogEntry &e, Names *names)
{
    // The items around the name are numbers and hold no ",": the name is everything between
    // the third item and the last fourteen, so a "," or a double quote inside it is read as
    // written.
    // The first three "," from the front and the last fourteen from the back; they overlap
    // on a line of fewer than 18 items.
    qsizetype front[3], back[14];
    int nFront = 0, nBack = 0;
    for (qsizetype i = 0; i < line.size() && nFront < 3; ++i)
        if (line[i] == ',')
            front[nFront++] = i;
    for (qsizetype i = line.size() - 1; i >= 0 && nBack < 14; --i)
        if (line[i] == ',')
            back[13 - nBack++] = i;
    if (nFront < 3 || nBack < 14 || back[0] <= front[2])
        cutShort();
    auto head = [&](int k) {
        const qsizetype from = k == 0 ? 0 : front[k - 1] + 1;
        return line.sliced(from, front[k] - from);
    };
    auto tail = [&](int k) {
        const qsizetype from = back[k] + 1;
        const qsizetype to = k == 13 ? line.size() : back[k + 1];
        return line.sliced(from, to - from);
    };
    const qsizetype nameFrom = front[2] + 1;
    const qsizetype nameTo = back[0];
    const QByteArrayView raw = trimmed(line.sliced(nameFrom, nameTo - nameFrom));
    QByteArrayView name = raw;
    if (raw.startsWith('"')) {
        if (raw.size() < 2 || !raw.endsWith('"')) {
            if (raw.indexOf('"', 1) < 0)
                cutShort(); // the quote is never closed
            wrongType();
        }
        name = raw.sliced(1, raw.size() - 2);
        // Two entries run together (a line whose line end was lost) look like one whose
        // quoted name holds the rest of the first and the start of the second.
        if (name.contains('"') && name.count(',') >= kItems - 1)
            wrongType();
    } else if (name.contains(',')) {
        wrongType(); // more items than an entry has
    }

    e.Start = number(head(0));
    e.End = number(head(1));
    e.IdleSeconds = number(head(2));
    e.ConnectionName = names ? names->decode(name) : fromCp1252Name(name);
    int64_t *counts[] = {&e.BytesReceived,          &e.BytesTransmitted,
                         &e.BufferOverrunErrors,    &e.FramingErrors,
                         &e.HardwareOverrunErrors,  &e.AlignmentErrors,
                         &e.TimeoutErrors,          &e.CRCErrors,
                         &e.HardwareOverrunErrors2, &e.FramesTransmitted,
                         &e.FramesReceived,         &e.CompressionIn,
                         &e.CompressionOut,         &e.bps};
    for (int k = 0; k < 14; ++k)
        *counts[k] = whole(tail(k));
}

int64_t MonthLogReader::sessionSeconds(const MonthLogEntry &e)
{
    return DateValue::wholeSecondsBetween(e.Start, e.End);
}

bool MonthLogReader::accepted(const MonthLogEntry &e)
{
    if (!DateValue::isValid(e.Start) || !DateValue::isValid(e.End))
        return false;
    const double start = DateValue::toLinearDays(e.Start);
    if (start > DateValue::toLinearDays(e.End))
        return false;
    int year = 0, month = 0, day = 0;
    int64_t endDay = 0, second = 0;
    if (DateValue::toDayAndSecond(e.End, endDay, second)) {
        DateValue::civilDate(endDay, year, month, day);
    } else {
        const QDate end = DateValue::toDate(e.End);
        year = end.year();
        month = end.month();
        day = end.day();
    }
    const auto monthBefore = DateValue::dateSerial(year, month - 1, day);
    if (!monthBefore || start < DateValue::toLinearDays(*monthBefore))
        return false;
    return static_cast<double>(sessionSeconds(e)) >= e.IdleSeconds;
}

void MonthLogReader::clampCounts(MonthLogEntry &e)
{
    for (int64_t *c :
         {&e.BytesReceived, &e.BytesTransmitted, &e.BufferOverrunErrors, &e.FramingErrors,
          &e.HardwareOverrunErrors, &e.AlignmentErrors, &e.TimeoutErrors, &e.CRCErrors,
          &e.HardwareOverrunErrors2, &e.FramesTransmitted, &e.FramesReceived, &e.CompressionIn,
          &e.CompressionOut, &e.bps})
        if (*c < 0)
            *c = 0;
}

QString MonthLogReader::setAsideName(const QString &path)
{
    const QString stem = path.left(std::max<qsizetype>(0, path.size() - 3));
    QString candidate = stem + QStringLiteral("def");
    for (int k = 2; QFileInfo::exists(candidate); ++k) {
        if (stem.endsWith(QLatin1Char('.')))
            candidate = stem.chopped(1) + QStringLiteral("_%1.def").arg(k);
        else
            candidate = stem + QStringLiteral("%1def").arg(k);
    }
    return candidate;
}

QString MonthLogReader::setAside(const QString &path, QString *error)
{
    QFile f(path);
    f.setPermissions(f.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString target = setAsideName(path);
    if (!f.rename(target)) {
        if (error)
            *error = f.errorString();
        return QString();
    }
    return target;
}
