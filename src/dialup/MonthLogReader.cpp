#include "MonthLogReader.h"

#include "services/CodePage1252.h"
#include "services/DateValue.h"
#include "services/ProgramError.h"
#include "services/RoundHalfEven.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdlib>

namespace {

constexpr int kItems = 18;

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
    const double v = std::strtod(QByteArray(t.data(), t.size()).constData(), nullptr);
    if (!std::isfinite(v))
        wrongType();
    return v;
}

int32_t whole(QByteArrayView item)
{
    bool ok = false;
    const int32_t v = roundHalfEvenToInt32(number(item), &ok);
    if (!ok)
        wrongType();
    return v;
}

} // namespace

bool MonthLogReader::open(const QString &path)
{
    m_data.clear();
    m_pos = 0;
    m_line = 0;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    m_data = f.readAll();
    return f.error() == QFileDevice::NoError;
}

bool MonthLogReader::next(MonthLogEntry &entry)
{
    while (m_pos < m_data.size()) {
        qsizetype end = m_data.indexOf('\n', m_pos);
        if (end < 0)
            end = m_data.size();
        QByteArrayView line(m_data.constData() + m_pos, end - m_pos);
        m_pos = end + 1;
        ++m_line;
        if (line.endsWith('\r'))
            line.chop(1);
        if (trimmed(line).isEmpty())
            continue;
        entry = parse(line);
        return true;
    }
    return false;
}

MonthLogEntry MonthLogReader::parse(QByteArrayView line)
{
    // Split into items; the name item may be quoted, and then ends at its closing quote.
    QByteArrayView items[kItems];
    int count = 0;
    qsizetype i = 0;
    const qsizetype n = line.size();
    QString name;
    while (true) {
        if (count == kItems)
            wrongType(); // more items than an entry has
        if (count == 3) {
            qsizetype j = i;
            while (j < n && isBlank(line[j]))
                ++j;
            if (j < n && line[j] == '"') {
                const qsizetype close = line.indexOf('"', j + 1);
                if (close < 0)
                    cutShort();
                name = fromCp1252(line.sliced(j + 1, close - j - 1));
                i = close + 1;
                while (i < n && isBlank(line[i]))
                    ++i;
                if (i < n && line[i] != ',')
                    wrongType();
                items[count++] = QByteArrayView();
                if (i >= n)
                    break;
                ++i;
                continue;
            }
        }
        qsizetype comma = line.indexOf(',', i);
        if (comma < 0)
            comma = n;
        items[count] = line.sliced(i, comma - i);
        if (count == 3)
            name = fromCp1252(trimmed(items[count]));
        ++count;
        if (comma >= n)
            break;
        i = comma + 1;
    }
    if (count < kItems)
        cutShort();

    MonthLogEntry e;
    e.Start = number(items[0]);
    e.End = number(items[1]);
    e.IdleSeconds = number(items[2]);
    e.ConnectionName = name;
    int32_t *counts[] = {&e.BytesReceived,     &e.BytesTransmitted,       &e.BufferOverrunErrors,
                         &e.FramingErrors,     &e.HardwareOverrunErrors,  &e.AlignmentErrors,
                         &e.TimeoutErrors,     &e.CRCErrors,              &e.HardwareOverrunErrors2,
                         &e.FramesTransmitted, &e.FramesReceived,         &e.CompressionIn,
                         &e.CompressionOut,    &e.bps};
    for (int k = 0; k < 14; ++k)
        *counts[k] = whole(items[4 + k]);
    return e;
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
    const QDate end = DateValue::toDate(e.End);
    const auto monthBefore = DateValue::dateSerial(end.year(), end.month() - 1, end.day());
    if (!monthBefore || start < DateValue::toLinearDays(*monthBefore))
        return false;
    return static_cast<double>(sessionSeconds(e)) >= e.IdleSeconds;
}

void MonthLogReader::clampCounts(MonthLogEntry &e)
{
    for (int32_t *c : {&e.BytesReceived, &e.BytesTransmitted, &e.BufferOverrunErrors,
                       &e.FramingErrors, &e.HardwareOverrunErrors, &e.AlignmentErrors,
                       &e.TimeoutErrors, &e.CRCErrors, &e.HardwareOverrunErrors2,
                       &e.FramesTransmitted, &e.FramesReceived, &e.CompressionIn,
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
