/*
 * Turns values into text and text into numbers by the default QLocale. valueText picks the writer
 * by the variant's type: numbers go through the same locale without grouping, dates and times
 * through the short date and long time helpers. WholeNumberForm asks the locale for its digits and
 * minus once, tests its own output against formatNumber and, when they agree, writes numbers
 * itself. Such an object keeps the digits it read, so a later change of the default locale does
 * not reach it.
 */
#include "NumberText.h"

#include "services/DateValue.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

QLocale userLocale()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

QString timeText(const QLocale &locale, const QTime &time)
{
    return locale.toString(time, longTimeFormat(locale));
}

// The general date form: the date of day 0 (1899-12-30) is left out, and so is midnight.
QString dateTimeText(const QDate &date, const QTime &time)
{
    const QLocale locale;
    const bool withDate = date != DateValue::epoch();
    const bool withTime = time != QTime(0, 0);
    // Day 0 is tested first, so day 0 at midnight still gives a time and not an empty text.
    if (!withDate)
        return timeText(locale, time);
    const QString day = locale.toString(date, QLocale::ShortFormat);
    return withTime ? day + QLatin1Char(' ') + timeText(locale, time) : day;
}

} // namespace

// Drops each unquoted t, which is Qt's time zone mark; a t between quotes is literal text and
// stays. The quotes are copied too, as the result is used as a format again. simplified() removes
// the blank the zone leaves: "HH:mm:ss t" gives "HH:mm:ss".
QString longTimeFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        out += c;
    }
    return out.simplified();
}

QString formatNumber(double value, int significantDigits)
{
    // Negative zero equals 0 and so loses its sign here; infinities and NaN are written without
    // the locale.
    if (value == 0 || !std::isfinite(value))
        return value == 0 ? QStringLiteral("0") : QString::number(value);
    return userLocale().toString(value, 'g', significantDigits);
}

QString formatNumber(qint64 value)
{
    return userLocale().toString(value);
}

WholeNumberForm::WholeNumberForm()
{
    bool ascii = true;
    for (int d = 0; d < 10; ++d) {
        m_digits[d] = formatNumber(qint64(d));
        ascii = ascii && m_digits[d] == QChar(u'0' + d);
    }
    const QString minusOne = formatNumber(qint64(-1));
    // The minus is what remains of the text for -1 once the digit 1 is cut from its end. A locale
    // that writes something after the digits returns here with m_direct still false.
    if (m_digits[1].isEmpty() || !minusOne.endsWith(m_digits[1]))
        return;
    m_minus = minusOne.chopped(m_digits[1].size());
    m_ascii = ascii;
    // Checked on numbers with every digit, with and without a sign, and of the most digits.
    QString mine;
    for (const qint64 v :
         {qint64(-1234567890), qint64(9876543210), std::numeric_limits<qint64>::min()}) {
        mine.resize(0);
        compose(mine, v);
        if (mine != formatNumber(v))
            return;
    }
    m_direct = true;
}

// std::to_chars knows no locale, so its output is plain '-' and 0-9. The longest value, the lowest
// qint64, takes 20 characters and fits the buffer.
void WholeNumberForm::compose(QString &out, qint64 value) const
{
    char buf[24];
    const char *const end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    const char *c = buf;
    if (*c == '-') {
        out += m_minus;
        ++c;
    }
    if (m_ascii) {
        out += QLatin1StringView(c, end - c);
        return;
    }
    // Each digit is a QString because a locale's digit may need more than one UTF-16 unit.
    for (; c != end; ++c)
        out += m_digits[*c - '0'];
}

void WholeNumberForm::append(QString &out, qint64 value) const
{
    if (m_direct)
        compose(out, value);
    else
        out += formatNumber(value);
}

std::optional<double> parseNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale().toDouble(trimmed, &ok);
    // Success alone is not enough: a returned number is also finite.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString valueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        return formatNumber(value.toDouble(), 15);
    // A float widened to double shows its rounding beyond 7 digits: 0.1f would read
    // 0.100000001490116 with 15.
    case QMetaType::Float:
        return formatNumber(static_cast<double>(value.toFloat()), 7);
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return formatNumber(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Kept apart from the signed kinds, as values above the qint64 maximum do not fit
        // formatNumber.
        return userLocale().toString(value.toULongLong());
    case QMetaType::QDate:
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QTime:
        return timeText(QLocale(), value.toTime());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dateTimeText(dt.date(), dt.time());
    }
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}
