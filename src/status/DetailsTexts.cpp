/*
 * Turns a stored connection record into the texts of the details window's value labels. fields
 * decodes the record and splits it, and values goes through a table that names a field and a
 * format for each label. A field that is missing, or a number that cannot be read, is shown as
 * Unknown and not as an error.
 */
#include "DetailsTexts.h"

#include "dialup/SaveRecord.h"
#include "services/Base64.h"
#include "services/DateValue.h"
#include "services/NumberText.h"
#include "services/Resources.h"
#include "services/RoundHalfEven.h"
#include "services/TextHelpers.h"

#include <cmath>
#include <optional>

namespace DetailsTexts {
namespace {

enum class Shown { Text, Zero, Percent, Bytes, Decoded, DateTime, Duration };

// Which record field each value label shows, and how.
struct Row {
    // Position in the split record, from 0; -1 only in the row that reads no field.
    int field;
    Shown shown;
};
// The position in this table is the label's number, so rows must not be reordered on their own.
constexpr std::array<Row, kValues> kRows = {{
    {10, Shown::Text},     // 0 buffer overrun errors
    {9, Shown::Text},      // 1 framing errors
    {8, Shown::Text},      // 2 hardware overrun errors
    {7, Shown::Text},      // 3 alignment errors
    {6, Shown::Text},      // 4 timeout errors
    {5, Shown::Text},      // 5 CRC errors
    {-1, Shown::Zero},     // 6 always "0"
    {3, Shown::Text},      // 7 frames sent
    {4, Shown::Text},      // 8 frames received
    {12, Shown::Percent},  // 9 compression out
    {11, Shown::Percent},  // 10 compression in
    {1, Shown::Bytes},     // 11 bytes sent
    {2, Shown::Bytes},     // 12 bytes received
    {13, Shown::Text},     // 13 line speed
    {25, Shown::Decoded},  // 14 LANA
    {26, Shown::Decoded},  // 15 workstation name
    {20, Shown::Decoded},  // 16 IPX address
    {17, Shown::Decoded},  // 17 IP address
    {18, Shown::Text},     // 18 device name
    {19, Shown::Text},     // 19 device type
    {16, Shown::Decoded},  // 20 connection name
    {23, Shown::DateTime}, // 21 start
    {14, Shown::Duration}, // 22 duration
    {24, Shown::Duration}, // 23 idle seconds
    {22, Shown::Decoded},  // 24 user name
    {27, Shown::Decoded},  // 25 callback number
    {21, Shown::Decoded},  // 26 phone number
    {28, Shown::Decoded},  // 27 domain
}};

// Also rejects infinity and NaN, so that the rounding, the casts to qint64 and the day arithmetic
// get finite values.
std::optional<double> number(const QString &field)
{
    const std::optional<double> n = SaveRecord::parseLocalNumber(field);
    if (!n || !std::isfinite(*n))
        return std::nullopt;
    return n;
}

QString shownAs(const QString &field, Shown shown)
{
    switch (shown) {
    case Shown::Text:
        return field;
    case Shown::Zero:
        return QStringLiteral("0");
    case Shown::Decoded:
        return SaveRecord::decodedText(field);
    case Shown::Percent: {
        const std::optional<double> n = number(field);
        if (!n)
            return Unknown;
        // Halves go to the even neighbour: 12.5 is shown as 12% and 13.5 as 14%.
        return QString::number(static_cast<qint64>(roundHalfEven(*n))) + QLatin1Char('%');
    }
    case Shown::Bytes: {
        const std::optional<double> n = number(field);
        return n ? FormatBytes(*n) : Unknown;
    }
    case Shown::DateTime: {
        const std::optional<double> n = number(field);
        // A number outside the valid date range is treated like unreadable text.
        if (!n || !DateValue::isValid(*n))
            return Unknown;
        return valueText(DateValue::toDateTime(*n));
    }
    case Shown::Duration: {
        const std::optional<double> n = number(field);
        return n ? durationText(*n) : Unknown;
    }
    }
    return Unknown;
}

} // namespace

QString initialValue(int label)
{
    // Labels 0 to 12 hold the counters, ratios and byte totals and start at "0"; the rest have no
    // value before a record is read.
    return label <= 12 ? QStringLiteral("0") : Unknown;
}

QString durationText(double seconds)
{
    const double s = roundHalfEven(seconds);
    // Shorter times are formatted whole. From 32767 seconds on, days are split off: 90000 gives 1
    // day and 3600 seconds, with the day word from the resources between them.
    if (s < 32767)
        return FormatSeconds(s);
    const double d = std::floor(s / 86400);
    const double r = s - d * 86400;
    const QString time = FormatSeconds(r);
    if (d > 0)
        return QString::number(static_cast<qint64>(d)) + QLatin1Char(' ') +
               AppResources().LoadResString(56) + QLatin1Char(' ') + time;
    // Less than a day, such as 40000 seconds: no day count, but the text keeps a leading space.
    return QLatin1Char(' ') + time;
}

std::array<QString, kValues> values(const QStringList &fields)
{
    std::array<QString, kValues> out;
    for (int i = 0; i < kValues; ++i) {
        const Row row = kRows[i];
        // Must come before the size test: the field is -1 in this row, which would pass that test
        // and then be used as an index.
        if (row.shown == Shown::Zero)
            out[i] = QStringLiteral("0");
        else if (row.field >= fields.size())
            out[i] = Unknown;
        else
            out[i] = shownAs(fields[row.field], row.shown);
    }
    return out;
}

QStringList fields(const QString &storedForm)
{
    // No record gives no fields, and values then shows Unknown for every label except 6.
    if (storedForm.isEmpty())
        return {};
    // The highest position in the table is 28, so a record needs 29 parts to fill all labels; a
    // shorter one leaves the labels beyond its end Unknown.
    return Base64().Decode(storedForm).split(QLatin1Char('|'));
}

} // namespace DetailsTexts
