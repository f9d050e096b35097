/*
 * Turns a connection's record into an entry of the standard monthly log and the entry into text.
 * fromSaveRecord fills the fields, line() joins them using fixedNotation for the first three
 * numbers and loggedName for the name, and text() is derived from line(), so the two cannot drift
 * apart.
 */
#include "MonthLogEntry.h"

#include "SaveRecord.h"

#include "services/CodePage1252.h"
#include "services/DateValue.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

MonthLogEntry MonthLogEntry::fromSaveRecord(const SaveRecord &r)
{
    MonthLogEntry e;
    e.Start = r.Zeit_Start;
    e.End = DateValue::addSeconds(r.Zeit_Start, r.ConnectionDuration);
    e.IdleSeconds = r.Zeit_Idle;
    e.ConnectionName = r.ConnectionName;
    // Assigns the LineCounts part alone, so the times and the name set above stay as they are.
    static_cast<LineCounts &>(e) = r;
    e.HardwareOverrunErrors2 = r.HardwareOverrunErrors;
    return e;
}

QString MonthLogEntry::fixedNotation(double value)
{
    // Zero has no leading digit to lay out, and infinity or NaN has no decimal form, so all of
    // them are written as 0.
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0");
    // 15 significant digits, rounded once, then laid out without an exponent. to_chars
    // follows no locale: the point stays "." whatever the C library's LC_NUMERIC says.
    char buf[40];
    // One digit before the point and 14 after it make the 15 significant digits; the last byte of
    // buf is kept free for the terminator.
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value),
                                 std::chars_format::scientific, 14);
    *r.ptr = '\0';
    QByteArray digits;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            digits.append(*p);
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    QByteArray out;
    if (value < 0)
        out.append('-');
    // The exponent places the point among the digits. 1200 is 1.2e3: digits 12, whole 4, so two
    // zeros are added. 36526.5 is 3.65265e4: the point goes after five digits. 0.00125 is 1.25e-3:
    // two zeros go between the point and 125.
    if (exponent >= 0) {
        const int whole = exponent + 1;
        if (digits.size() <= whole) {
            out.append(digits);
            out.append(QByteArray(whole - digits.size(), '0'));
        } else {
            out.append(digits.left(whole));
            out.append('.');
            out.append(digits.mid(whole));
        }
    } else {
        out.append("0.");
        out.append(QByteArray(-exponent - 1, '0'));
        out.append(digits);
    }
    return QString::fromLatin1(out);
}

QString MonthLogEntry::loggedName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1Char('\''));
    n.replace(QLatin1Char('\r'), QLatin1Char(' '));
    n.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return n;
}

QString MonthLogEntry::text() const
{
    // line() ends with CR LF in every case, so exactly two bytes come off.
    QByteArray l = line();
    l.chop(2);
    return fromCp1252(l);
}

QByteArray MonthLogEntry::line() const
{
    const char c = ',';
    QByteArray s;
    s.reserve(160);
    s += fixedNotation(Start).toLatin1() + c + fixedNotation(End).toLatin1() + c +
         fixedNotation(IdleSeconds).toLatin1() + c;
    s += '"' + toCp1252Name(loggedName(ConnectionName)) + '"';
    for (int64_t v :
         {BytesReceived, BytesTransmitted, BufferOverrunErrors, FramingErrors,
          HardwareOverrunErrors, AlignmentErrors, TimeoutErrors, CRCErrors, HardwareOverrunErrors2,
          FramesTransmitted, FramesReceived, CompressionIn, CompressionOut, bps})
        s += c + QByteArray::number(v);
    return s + "\r\n";
}
