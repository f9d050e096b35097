#include "MonthLogReader.h"

#include "services/CodePage1252.h"
#include "services/DateValue.h"
#include "services/ProgramError.h"
#include "services/RoundHalfEven.h"

#include <QFile>
#include <QFileInfo>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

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

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline QByteArrayView trimmed(QByteArrayView v)
{
    const char *from = v.data(), *to = from + v.size();
    while (from != to && isBlank(*from))
        ++from;
    while (to != from && isBlank(to[-1]))
        --to;
    return QByteArrayView(from, to - from);
}

// Powers of ten that are exact doubles.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t kExactMantissa = uint64_t(1) << 53;

// A number with "." as its point: optional sign, digits before and after the point (either
// may be missing, not both), an optional exponent.
double number(QByteArrayView item)
{
    const QByteArrayView t = trimmed(item);
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negative = false;
    if (i < n && (t[i] == '-' || t[i] == '+'))
        negative = t[i++] == '-';
    // The digits as one whole number while it stays an exact double.
    uint64_t mantissa = 0;
    bool exact = true;
    auto take = [&](char c) {
        if (mantissa > (kExactMantissa - 9) / 10)
            exact = false;
        else
            mantissa = mantissa * 10 + uint64_t(c - '0');
    };
    qsizetype digits = 0;
    while (i < n && isDigit(t[i]))
        take(t[i++]), ++digits;
    qsizetype fraction = 0;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && isDigit(t[i]))
            take(t[i++]), ++digits, ++fraction;
    }
    if (digits == 0)
        wrongType();
    // Fixed notation, as the log writes it: the exact mantissa over an exact power of ten,
    // divided once, is the double nearest to the decimal.
    if (i == n && exact && fraction < qsizetype(std::size(kExactPowers))) {
        const double v = double(mantissa) / kExactPowers[fraction];
        return negative ? -v : v;
    }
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
    // Up to 18 plain digits without blanks, the common case, cannot overflow.
    if (const qsizetype sign = item.size() > 1 && (item[0] == '-' || item[0] == '+') ? 1 : 0;
        item.size() > sign && item.size() - sign <= 18) {
        int64_t v = 0;
        qsizetype i = sign;
        while (i < item.size() && isDigit(item[i]))
            v = v * 10 + (item[i++] - '0');
        if (i == item.size())
            return item[0] == '-' ? -v : v;
    }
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

// Where the "," of a line stand: the first three, the last sixteen and how many there are;
// eight bytes looked at a time.
struct Commas {
    static constexpr size_t kLast = 16;
    qsizetype front[3] = {};
    qsizetype last[kLast] = {};
    size_t count = 0;

    explicit Commas(QByteArrayView line)
    {
        const char *p = line.data();
        const qsizetype n = line.size();
        qsizetype i = 0;
        if constexpr (std::endian::native == std::endian::little) {
            constexpr uint64_t ones = 0x0101010101010101u, low7 = 0x7F7F7F7F7F7F7F7Fu;
            for (; i + 8 <= n; i += 8) {
                uint64_t w;
                std::memcpy(&w, p + i, 8);
                const uint64_t x = w ^ (ones * uint8_t(','));
                // The high bit of each byte that is ",", and of no other.
                uint64_t hit = ~(((x & low7) + low7) | x | low7);
                for (; hit; hit &= hit - 1)
                    add(i + std::countr_zero(hit) / 8);
            }
        }
        for (; i < n; ++i)
            if (p[i] == ',')
                add(i);
    }
    void add(qsizetype at)
    {
        if (count < 3)
            front[count] = at;
        last[count % kLast] = at;
        ++count;
    }
};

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
    const Commas commas(line);
    if (commas.count < size_t(kItems - 1))
        cutShort();
    qsizetype front[3], back[14];
    for (int k = 0; k < 3; ++k)
        front[k] = commas.front[k];
    for (int k = 0; k < 14; ++k)
        back[k] = commas.last[(commas.count - 14 + size_t(k)) % Commas::kLast];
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
    int64_t seconds = 0;
    return accepted(e, seconds, nullptr);
}

bool MonthLogReader::accepts(const MonthLogEntry &e, int64_t &seconds)
{
    return accepted(e, seconds, &m_monthsBefore);
}

bool MonthLogReader::accepted(const MonthLogEntry &e, int64_t &seconds, MonthsBefore *months)
{
    if (!DateValue::isValid(e.Start) || !DateValue::isValid(e.End))
        return false;
    const double start = DateValue::toLinearDays(e.Start);
    if (start > DateValue::toLinearDays(e.End))
        return false;
    int64_t endDay = 0, second = 0;
    std::optional<double> monthBefore;
    if (DateValue::toDayAndSecond(e.End, endDay, second)) {
        MonthBefore *kept = months ? &(*months)[uint64_t(endDay) % months->size()] : nullptr;
        if (kept && kept->known && kept->endDay == endDay) {
            monthBefore = kept->linearDay;
        } else {
            int year = 0, month = 0, day = 0;
            DateValue::civilDate(endDay, year, month, day);
            monthBefore = DateValue::dateSerial(year, month - 1, day);
            if (monthBefore)
                monthBefore = DateValue::toLinearDays(*monthBefore);
            if (kept)
                *kept = MonthBefore{endDay, true, monthBefore};
        }
    } else {
        const QDate end = DateValue::toDate(e.End);
        monthBefore = DateValue::dateSerial(end.year(), end.month() - 1, end.day());
        if (monthBefore)
            monthBefore = DateValue::toLinearDays(*monthBefore);
    }
    if (!monthBefore || start < *monthBefore)
        return false;
    seconds = sessionSeconds(e);
    return static_cast<double>(seconds) >= e.IdleSeconds;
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
