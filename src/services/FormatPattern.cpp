/*
 * Formats a value by a user-defined number or date pattern in the default QLocale. Format splits
 * the pattern into sections, and scanSection marks each character as active or literal, so that
 * later steps leave quoted and escaped text alone. The first section decides the path: numbers go
 * through toNumber, formatNumber and formatNumberSection, dates through toDateTime and formatDate.
 * A value that cannot be converted for its path comes out as DefaultText.
 */
#include "FormatPattern.h"

#include "services/DateValue.h"
#include "services/NumberText.h"

#include <QDateTime>
#include <QLocale>

#include <charconv>
#include <cmath>
#include <vector>

namespace {

// One character of a pattern: active (may have a meaning) or copied as it stands.
struct PatternChar {
    QChar c;
    bool literal;
};

// Quotes and backslashes are resolved here and left out of the result. Inside quotes a backslash
// is an ordinary character. An unclosed quote runs to the end of the section, and a lone backslash
// at the end is dropped.
std::vector<PatternChar> scanSection(const QString &section)
{
    std::vector<PatternChar> out;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == u'\\') {
            if (i + 1 < section.size())
                out.push_back({section.at(++i), true});
        } else if (c == u'"') {
            for (++i; i < section.size() && section.at(i) != u'"'; ++i)
                out.push_back({section.at(i), true});
        } else {
            out.push_back({c, false});
        }
    }
    return out;
}

// Cuts the pattern at each active ";". Quotes and backslashes stay in the sections because
// scanSection reads them again. The result holds at least one section, possibly empty, so Format
// can take the first without a test.
QStringList splitSections(const QString &pattern)
{
    QStringList sections;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (!quoted && c == u'\\' && i + 1 < pattern.size()) {
            current += c;
            current += pattern.at(++i);
            continue;
        }
        if (c == u'"')
            quoted = !quoted;
        if (c == u';' && !quoted) {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

bool hasDigitPlaces(const std::vector<PatternChar> &chars)
{
    for (const auto &pc : chars)
        if (!pc.literal && (pc.c == u'0' || pc.c == u'#'))
            return true;
    return false;
}

bool matchesAt(const std::vector<PatternChar> &chars, size_t i, QLatin1StringView word)
{
    if (i + word.size() > chars.size())
        return false;
    for (qsizetype k = 0; k < word.size(); ++k) {
        const auto &pc = chars[i + k];
        if (pc.literal || pc.c.toUpper() != QChar(word.at(k)).toUpper())
            return false;
    }
    return true;
}

// Length of the AM/PM marker at position i, 0 when none.
qsizetype ampmAt(const std::vector<PatternChar> &chars, size_t i)
{
    if (matchesAt(chars, i, QLatin1StringView("AM/PM")))
        return 5;
    if (matchesAt(chars, i, QLatin1StringView("AMPM")))
        return 4;
    if (matchesAt(chars, i, QLatin1StringView("A/P")))
        return 3;
    return 0;
}

bool namesDateParts(const std::vector<PatternChar> &chars)
{
    static const QString letters = QStringLiteral("dwmqyhnstc");
    for (size_t i = 0; i < chars.size(); ++i) {
        if (chars[i].literal)
            continue;
        if (letters.contains(chars[i].c.toLower()) || ampmAt(chars, i))
            return true;
    }
    return false;
}

bool isNumberType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool textToNumber(const QString &text, double &out)
{
    const auto number = parseNumber(text);
    if (number)
        out = *number;
    return number.has_value();
}

// Truth values count as -1 and 0, dates and times as their DateValue serial, texts as what
// parseNumber makes of them. On false, Format falls back to the default text.
bool toNumber(const QVariant &v, double &out)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        out = v.toBool() ? -1.0 : 0.0;
        return true;
    case QMetaType::QDateTime:
        out = DateValue::fromDateTime(v.toDateTime());
        return true;
    case QMetaType::QDate:
        out = DateValue::fromDate(v.toDate());
        return true;
    case QMetaType::QTime:
        out = DateValue::fromTime(v.toTime());
        return true;
    case QMetaType::QString:
        return textToNumber(v.toString(), out);
    default:
        if (!isNumberType(v))
            return false;
        out = v.toDouble();
        return true;
    }
}

// A time alone is set on the epoch day, a date alone at midnight. Numbers and texts that parse as
// numbers are read as a serial; truth values are refused before toNumber would turn them into -1
// or 0.
bool toDateTime(const QVariant &v, QDateTime &out)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        out = v.toDateTime();
        return out.isValid();
    case QMetaType::QDate:
        out = QDateTime(v.toDate(), QTime(0, 0));
        return out.isValid();
    case QMetaType::QTime:
        out = QDateTime(DateValue::epoch(), v.toTime());
        return out.isValid();
    default: {
        double serial = 0;
        if (v.typeId() == QMetaType::Bool || !toNumber(v, serial))
            return false;
        out = DateValue::toDateTime(serial);
        return out.isValid();
    }
    }
}

// --- numbers ---------------------------------------------------------------------------

// The digits of a >= 0 rounded half away from zero to `frac` decimals: integer digits
// without leading zeros ("" for zero) and exactly `frac` fraction digits. At most 15
// significant digits count, as the value shows them.
void decimalDigits(double a, int frac, QString &intDigits, QString &fracDigits)
{
    intDigits.clear();
    fracDigits = QString(frac, u'0');
    if (a == 0)
        return;
    // 15 significant digits, as printf's "%.14e" gives them, without its cost.
    char buf[40];
    // 2.675 gives "2.67500000000000e+00". The nearest double lies slightly below 2.675, but
    // rounding to 15 digits first hides this, so two decimals give 2.68 and not 2.67.
    const auto end = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14).ptr;
    const QString e = QString::fromLatin1(buf, end - buf);
    QString digits = e.left(1) + e.mid(2, 14);
    int exponent = e.mid(e.indexOf(u'e') + 1).toInt();
    // Count of leading digits that survive. Below zero, even the first digit lies beyond the
    // rounding place and the result stays zero; at exactly zero it can still round up, as 0.5 with
    // no decimals becomes 1.
    const int keep = exponent + 1 + frac;
    if (keep < 0)
        return;
    if (keep < digits.size()) {
        const bool up = digits.at(keep) >= u'5';
        digits.truncate(keep);
        if (up) {
            // The carry runs left over nines. If it passes the first digit, a 1 goes in front and
            // the exponent grows: 9.996 with two decimals keeps "999", which becomes "1000" with
            // exponent 1, so 10.00.
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits.at(i) == u'9') {
                    digits[i] = u'0';
                } else {
                    digits[i] = QChar(digits.at(i).unicode() + 1);
                    break;
                }
            }
            if (i < 0) {
                digits.prepend(u'1');
                ++exponent;
            }
        }
    }
    const int intCount = exponent + 1;
    if (intCount > 0) {
        intDigits = digits.left(intCount).leftJustified(intCount, u'0');
        fracDigits = digits.mid(intCount).leftJustified(frac, u'0').left(frac);
    } else {
        // A value below 1 needs -intCount zeros between the point and its first digit: 0.05 with
        // two decimals has exponent -2 and intCount -1, hence "05".
        fracDigits = (QString(-intCount, u'0') + digits).leftJustified(frac, u'0').left(frac);
    }
    while (intDigits.startsWith(u'0'))
        intDigits.remove(0, 1);
}

enum class Part { Zero, Hash, Point, Comma, Percent, Literal };

struct NumberPiece {
    Part part;
    QChar c;
};

struct NumberResult {
    QString text;
    bool zero = true;
};

// Expects a >= 0; the caller adds any minus sign. The characters are first sorted into pieces,
// because the meaning of a comma or digit place depends on where the point and the other places
// are. Only then are the digits rounded and laid into the places.
NumberResult formatNumberSection(double a, const std::vector<PatternChar> &chars)
{
    std::vector<NumberPiece> pieces;
    bool pointSeen = false;
    for (const auto &pc : chars) {
        Part part = Part::Literal;
        if (!pc.literal) {
            if (pc.c == u'0')
                part = Part::Zero;
            else if (pc.c == u'#')
                part = Part::Hash;
            else if (pc.c == u'.' && !pointSeen)
                part = Part::Point;
            else if (pc.c == u',')
                part = Part::Comma;
            else if (pc.c == u'%')
                part = Part::Percent;
        }
        if (part == Part::Point)
            pointSeen = true;
        pieces.push_back({part, pc.c});
    }

    size_t pointAt = pieces.size();
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].part == Part::Point)
            pointAt = i;
    auto isDigit = [&](size_t i) {
        return pieces[i].part == Part::Zero || pieces[i].part == Part::Hash;
    };
    int intPlaces = 0, fracPlaces = 0, percents = 0, scale = 0;
    size_t lastIntDigit = pieces.size(), firstIntDigit = pieces.size();
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].part == Part::Percent)
            ++percents;
        if (!isDigit(i))
            continue;
        if (i < pointAt) {
            ++intPlaces;
            if (firstIntDigit == pieces.size())
                firstIntDigit = i;
            lastIntDigit = i;
        } else {
            ++fracPlaces;
        }
    }
    bool grouping = false;
    // A comma between the first and last integer place asks for grouping; one after the last place
    // divides by 1000. In "#,##0," the first comma groups and the second scales, so 1234567 shows
    // as 1,235 in a locale that groups with ",".
    for (size_t i = 0; i < pointAt; ++i) {
        if (pieces[i].part != Part::Comma || firstIntDigit == pieces.size() || i < firstIntDigit)
            continue;
        if (i < lastIntDigit)
            grouping = true;
        else
            ++scale;
    }

    // Scaling comes before rounding, so the decimals are those of the number shown: 0.256 with
    // "0%" becomes 25.6 and then 26%.
    for (int i = 0; i < percents; ++i)
        a *= 100.0;
    for (int i = 0; i < scale; ++i)
        a /= 1000.0;

    QString intDigits, fracDigits;
    decimalDigits(a, fracPlaces, intDigits, fracDigits);
    NumberResult result;
    result.zero = intDigits.isEmpty() && fracDigits.count(u'0') == fracDigits.size();

    const QLocale locale;
    const QString group = locale.groupSeparator();
    const qsizetype len = intDigits.size();
    // The position counts from the units digit, which is 0. The separator follows a digit at 3, 6
    // and so on, so 1234567 gets one after the 1 and one after the 4.
    auto emitDigit = [&](QChar d, qsizetype position) {
        result.text += d;
        if (grouping && position > 0 && position % 3 == 0)
            result.text += group;
    };

    // Index of the last fraction digit to show: a "0" place keeps its digit, a "#" place only a
    // non-zero one, and digits before a kept one stay too. With "0.0##", 1.25 has the digits "250"
    // and lastKept 1, which gives 1.25.
    int lastKept = -1;
    {
        int j = 0;
        for (size_t i = pointAt; i < pieces.size(); ++i) {
            if (!isDigit(i))
                continue;
            if (fracDigits.at(j) != u'0' || pieces[i].part == Part::Zero)
                lastKept = j;
            ++j;
        }
    }

    int intIndex = 0, fracIndex = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const NumberPiece &p = pieces[i];
        if (i < pointAt && isDigit(i)) {
            // The place's position from the units digit. When the number has more digits than
            // places, the first place takes the surplus too: 12345 in "00-00" gives 123-45.
            const qsizetype r = intPlaces - 1 - intIndex;
            if (intIndex == 0)
                for (qsizetype pos = len - 1; pos >= intPlaces; --pos)
                    emitDigit(intDigits.at(len - 1 - pos), pos);
            if (r < len)
                emitDigit(intDigits.at(len - 1 - r), r);
            else if (p.part == Part::Zero)
                emitDigit(u'0', r);
            ++intIndex;
            continue;
        }
        if (i > pointAt && isDigit(i)) {
            if (fracIndex <= lastKept)
                result.text += fracDigits.at(fracIndex);
            ++fracIndex;
            continue;
        }
        switch (p.part) {
        case Part::Point:
            // With no integer place no integer digit has been written yet, and 12.5 in ".00" would
            // lose its 12. For 0.5 intDigits is empty and the text starts with the point.
            if (intPlaces == 0)
                result.text += intDigits;
            result.text += locale.decimalPoint();
            break;
        case Part::Comma:
            if (i > pointAt)
                break;
            if (firstIntDigit == pieces.size() || i < firstIntDigit)
                result.text += p.c; // not next to a digit place: just a comma
            break;
        case Part::Percent:
            result.text += u'%';
            break;
        default:
            result.text += p.c;
        }
    }
    return result;
}

// The section is picked by the value before rounding: 0.001 with "0.00;;none" uses the first one
// and shows 0.00. A negative section gets the absolute value without a minus; an empty or absent
// section falls back to the first.
QString formatNumber(double v, const QStringList &sections)
{
    if (std::isnan(v) || std::isinf(v))
        return QString::number(v);
    int pick = 0;
    bool minus = false;
    if (v < 0 && sections.size() >= 2 && !sections.at(1).isEmpty())
        pick = 1;
    else if (v == 0 && sections.size() >= 3 && !sections.at(2).isEmpty())
        pick = 2;
    else
        minus = v < 0;
    const NumberResult r = formatNumberSection(std::fabs(v), scanSection(sections.at(pick)));
    // The sign is dropped when rounding leaves zero: -0.001 with "0.00" shows 0.00, not -0.00.
    return (minus && !r.zero) ? QStringLiteral("-") + r.text : r.text;
}

// --- dates -----------------------------------------------------------------------------

QChar separatorIn(const QString &qtFormat, QChar fallback)
{
    // Finds the first character other than a space that follows a field letter outside single
    // quotes: "dd.MM.yyyy" gives ".".
    bool quoted = false;
    bool afterField = false;
    for (const QChar c : qtFormat) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c.isLetter())
            afterField = true;
        else if (afterField && c != u' ')
            return c;
    }
    return fallback;
}

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

// Walks the section once and takes runs of one letter, in either case. Letters beyond a field's
// longest form start a new field: "ddddddd" is the long date followed by the day number.
QString formatDate(const QDateTime &dt, const std::vector<PatternChar> &chars)
{
    const QLocale locale;
    const QDate date = dt.date();
    const QTime time = dt.time();
    // A marker anywhere in the section puts its hours on the 12-hour clock, even those before the
    // marker, so this is settled ahead of the walk. Hour 0 then shows as 12.
    bool twelveHours = false;
    for (size_t i = 0; i < chars.size(); ++i)
        if (ampmAt(chars, i))
            twelveHours = true;
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const int hour = twelveHours ? hour12 : time.hour();

    QString out;
    // Stays true from an hour field until the next field or marker; separators and copied text
    // leave it set. So "mm" means minutes in "hh:mm" but the month in "mm:ss".
    bool afterHour = false;
    size_t i = 0;
    while (i < chars.size()) {
        const PatternChar pc = chars[i];
        if (pc.literal) {
            out += pc.c;
            ++i;
            continue;
        }
        // The marker is tested before the single letters; otherwise the M of "AM/PM" would be read
        // as a month.
        if (const qsizetype n = ampmAt(chars, i)) {
            const bool pm = time.hour() >= 12;
            if (n == 4) {
                out += pm ? locale.pmText() : locale.amText();
            } else {
                // "AM/PM" shows the part before or after the slash, in the pattern's case.
                QString part;
                const size_t slash = i + (n == 5 ? 2 : 1);
                for (size_t k = pm ? slash + 1 : i; k < (pm ? i + n : slash); ++k)
                    part += chars[k].c;
                out += part;
            }
            i += n;
            afterHour = false;
            continue;
        }
        const QChar c = pc.c.toLower();
        size_t run = 1;
        while (i + run < chars.size() && !chars[i + run].literal && chars[i + run].c.toLower() == c)
            ++run;
        auto take = [&](size_t n) {
            i += n;
            return n;
        };
        if (c == u'd') {
            const size_t n = take(std::min<size_t>(run, 6));
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += twoDigits(date.day());
            else if (n == 3)
                out += locale.standaloneDayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4)
                out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (n == 5)
                out += valueText(date);
            else
                out += locale.toString(date, QLocale::LongFormat);
            afterHour = false;
        } else if (c == u'w') {
            if (take(std::min<size_t>(run, 2)) == 1) {
                // Qt counts Monday as 1 and Sunday as 7; the remainder turns this into Sunday 1 to
                // Saturday 7.
                out += QString::number(date.dayOfWeek() % 7 + 1);
            } else {
                // Weeks start on Sunday and week 1 holds 1 January. If that day is a Monday,
                // offset is 1: the 6th gives (5 + 1) / 7 + 1 = 1 and the 7th, a Sunday, gives 2.
                const int offset = QDate(date.year(), 1, 1).dayOfWeek() % 7;
                out += QString::number((date.dayOfYear() - 1 + offset) / 7 + 1);
            }
            afterHour = false;
        } else if (c == u'm') {
            const size_t n = take(std::min<size_t>(run, 4));
            if (n <= 2 && afterHour) {
                out += n == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            } else if (n == 1) {
                out += QString::number(date.month());
            } else if (n == 2) {
                out += twoDigits(date.month());
            } else if (n == 3) {
                out += locale.standaloneMonthName(date.month(), QLocale::ShortFormat);
            } else {
                out += locale.monthName(date.month(), QLocale::LongFormat);
            }
            afterHour = false;
        } else if (c == u'q') {
            take(1);
            out += QString::number((date.month() - 1) / 3 + 1);
            afterHour = false;
        } else if (c == u'y') {
            // Three letters count as "yy" followed by a single "y", the day of the year.
            const size_t n = take(run >= 4 ? 4 : (run >= 2 ? 2 : 1));
            if (n == 4)
                out += QString::number(date.year()).rightJustified(4, u'0');
            else if (n == 2)
                out += twoDigits(date.year() % 100);
            else
                out += QString::number(date.dayOfYear());
            afterHour = false;
        } else if (c == u'h') {
            out += take(std::min<size_t>(run, 2)) == 1 ? QString::number(hour) : twoDigits(hour);
            afterHour = true;
        } else if (c == u'n') {
            out += take(std::min<size_t>(run, 2)) == 1 ? QString::number(time.minute())
                                                       : twoDigits(time.minute());
            afterHour = false;
        } else if (c == u's') {
            out += take(std::min<size_t>(run, 2)) == 1 ? QString::number(time.second())
                                                       : twoDigits(time.second());
            afterHour = false;
        } else if (c == u't' && run >= 5) {
            take(5);
            out += valueText(time);
            afterHour = false;
        } else if (c == u'c') {
            take(1);
            out += DefaultText(dt);
            afterHour = false;
        } else if (pc.c == u'/') {
            take(1);
            out += separatorIn(locale.dateFormat(QLocale::ShortFormat), u'/');
        } else if (pc.c == u':') {
            take(1);
            out += separatorIn(locale.timeFormat(QLocale::ShortFormat), u':');
        } else {
            take(1);
            out += pc.c;
        }
    }
    return out;
}

} // namespace

QString DefaultText(const QVariant &value)
{
    return valueText(value);
}

QString Format(const QVariant &value, const QString &pattern)
{
    if (pattern.isEmpty() || !value.isValid() || value.typeId() == QMetaType::Nullptr)
        return DefaultText(value);
    const QStringList sections = splitSections(pattern);
    const auto first = scanSection(sections.first());
    // A digit place outweighs date letters: "0 s" with 5 gives "5 s", and a date under such a
    // pattern shows its serial number.
    if (!hasDigitPlaces(first) && namesDateParts(first)) {
        QDateTime dt;
        if (!toDateTime(value, dt))
            return DefaultText(value);
        return formatDate(dt, first);
    }
    double number = 0;
    if (!toNumber(value, number))
        return DefaultText(value);
    return formatNumber(number, sections);
}
