/*
 * Turns a connection sample into a line of "|"-separated text, and such a line back into a record.
 * On the way out, of() copies the sample, plainText() writes the fields in a fixed order and
 * storedForm() wraps the line in Base64. fromStoredForm() unwraps it and fromPlainText() picks the
 * fields by position, so the writer's and the reader's order must change together. Bad numbers
 * reject the whole record; the text fields are taken unchecked.
 */
#include "SaveRecord.h"

#include "services/Base64.h"
#include "services/CodePage1252.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

QString encoded(const QString &text)
{
    return SaveRecord::encodedText(text);
}

QString decoded(const QString &text)
{
    return SaveRecord::decodedText(text);
}

// The change is one-way: a device name with "|" reads back with the broken bar.
QString plainField(QString text)
{
    return text.replace(QLatin1Char('|'), QChar(0x00A6));
}

// A count field: decimal digits with an optional sign; beyond 64 bits it is clamped.
std::optional<int64_t> parseCount(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    // Blank text or a lone sign is no number, not zero.
    if (i == t.size())
        return std::nullopt;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // The test runs before the multiplication, so nothing overflows. At 922337203685477580 a
        // next digit 7 gives exactly kMax, while an 8 clamps; once clamped, the value stays at
        // kMax through the remaining digits.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    // The lowest result is -kMax, so the negation cannot overflow.
    return negative ? -value : value;
}

} // namespace

SaveRecord SaveRecord::of(const ConnectionSample &s)
{
    SaveRecord r;
    // Assigns just the LineCounts part. A count added there is copied here at once, but still
    // needs its place in plainText() and fromPlainText().
    static_cast<LineCounts &>(r) = s;
    r.ConnectionDuration = s.ConnectionDuration;
    r.hRasConn = static_cast<int32_t>(s.hRasConn);
    r.ConnectionName = s.ConnectionName;
    r.IPAdress = s.IPAdress;
    r.DeviceName = s.DeviceName;
    r.DeviceType = s.DeviceType;
    r.IPXAdress = s.IPXAdress;
    r.PhoneNumber = s.PhoneNumber;
    r.UserName = s.UserName;
    r.Zeit_Start = s.Zeit_Start;
    r.Zeit_Idle = s.Zeit_Idle;
    r.LANA = s.LANA;
    r.WorkstationName = s.WorkstationName;
    r.CallbackNumber = s.CallbackNumber;
    r.Domain = s.Domain;
    return r;
}

QString SaveRecord::encodedText(const QString &text)
{
    // Base64 has no "|" in its alphabet, so any text encoded here stays one field.
    return text.isEmpty() ? QString()
                          : QString::fromLatin1(Base64::encodeBytes(toCp1252Name(text)));
}

QString SaveRecord::decodedText(const QString &field)
{
    return field.isEmpty() ? QString() : fromCp1252Name(Base64::decodeBytes(toCp1252(field)));
}

// A plain cast would wrap: 3000000000 would become -1294967296, where this gives 2147483647.
int32_t SaveRecord::clamp32(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

QString SaveRecord::localNumber(double value)
{
    // Locales with digits of their own (Arabic-Indic, Bengali, ...) would write characters
    // that the code page turns into "?": the record could not be read back.
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    // Fifteen significant digits leave a five-digit day number ten decimals, far finer than a
    // second. 45000.5 is written "45000.5", or "45000,5" where the user's decimal point is a
    // comma. Very small or large values get an exponent, which parseLocalNumber() accepts.
    QString s = QLocale::c().toString(value, 'g', 15);
    if (QLocale().decimalPoint() == QLatin1String(","))
        s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

std::optional<double> SaveRecord::parseLocalNumber(const QString &text)
{
    const QString t = text.trimmed();
    const QString minus = QLocale().negativeSign();
    QString normal;
    normal.reserve(t.size());
    int i = 0;
    if (!minus.isEmpty() && minus != QLatin1String("-") && t.startsWith(minus)) {
        normal += QLatin1Char('-');
        i = int(minus.size());
    } else if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        normal += t[i];
        ++i;
    }
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // isDigit() also accepts digits of other scripts, hence the ASCII limit.
        if (c.isDigit() && c.unicode() < 128) {
            normal += c;
            ++digits;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !point) {
            normal += QLatin1Char('.');
            point = true;
        } else {
            // A second separator ends the number here: "1.234,5" stops at the comma, and the
            // leftover text makes the parse fail instead of yielding a wrong value.
            break;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        normal += QLatin1Char('e');
        ++i;
        if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
            normal += t[i++];
        int expDigits = 0;
        for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, ++expDigits)
            normal += t[i];
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    bool ok = false;
    const double value = normal.toDouble(&ok);
    // Catches numbers too large for a double, such as "1e999".
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString SaveRecord::plainText() const
{
    QStringList f;
    f.reserve(kFieldCount);
    // The leading "0" takes index 0, so that the counts start at index 1; the reader ignores it.
    // The empty last entry makes the line end in "|".
    f << QStringLiteral("0") << QString::number(BytesTransmitted) << QString::number(BytesReceived)
      << QString::number(FramesTransmitted) << QString::number(FramesReceived)
      << QString::number(CRCErrors) << QString::number(TimeoutErrors)
      << QString::number(AlignmentErrors) << QString::number(HardwareOverrunErrors)
      << QString::number(FramingErrors) << QString::number(BufferOverrunErrors)
      << QString::number(CompressionIn) << QString::number(CompressionOut) << QString::number(bps)
      << QString::number(ConnectionDuration) << QString::number(hRasConn) << encoded(ConnectionName)
      << encoded(IPAdress) << plainField(DeviceName) << plainField(DeviceType) << encoded(IPXAdress)
      << encoded(PhoneNumber) << encoded(UserName) << localNumber(Zeit_Start)
      << localNumber(Zeit_Idle) << encoded(LANA) << encoded(WorkstationName)
      << encoded(CallbackNumber) << encoded(Domain) << encoded(Password) << QString();
    return f.join(QLatin1Char('|'));
}

QString SaveRecord::storedForm() const
{
    return Base64().Encode(plainText());
}

std::optional<SaveRecord> SaveRecord::fromPlainText(const QString &plain, QString *problem)
{
    const QStringList f = plain.split(QLatin1Char('|'));
    // *problem is written on failure only, so a caller can start with an empty string and test it
    // afterwards.
    auto fail = [problem](const QString &why) -> std::optional<SaveRecord> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    // Guarantees indexes 0 to 24, which the direct f[...] reads below rely on.
    if (f.size() < kLeastFields)
        return fail(
            QStringLiteral("%1 fields, at least %2 needed").arg(f.size()).arg(kLeastFields));

    SaveRecord r;
    int64_t *const counts[] = {&r.BytesTransmitted,
                               &r.BytesReceived,
                               &r.FramesTransmitted,
                               &r.FramesReceived,
                               &r.CRCErrors,
                               &r.TimeoutErrors,
                               &r.AlignmentErrors,
                               &r.HardwareOverrunErrors,
                               &r.FramingErrors,
                               &r.BufferOverrunErrors,
                               &r.CompressionIn,
                               &r.CompressionOut,
                               &r.bps,
                               &r.ConnectionDuration};
    // The table follows the written order: i = 0 reads field 1 into BytesTransmitted, i = 13 reads
    // field 14 into ConnectionDuration.
    for (int i = 0; i < 14; ++i) {
        const auto v = parseCount(f[i + 1]);
        if (!v)
            return fail(QStringLiteral("field %1 is not a whole number").arg(i + 1));
        *counts[i] = *v;
    }
    const auto handle = parseCount(f[15]);
    if (!handle)
        return fail(QStringLiteral("field 15 is not a whole number"));
    // A handle with its top bit set was written as a negative number and passes unchanged; only a
    // number outside 32 bits is altered.
    r.hRasConn = clamp32(*handle);
    const auto start = parseLocalNumber(f[23]);
    if (!start)
        return fail(QStringLiteral("field 23 (start) is not a number"));
    const auto idle = parseLocalNumber(f[24]);
    if (!idle)
        return fail(QStringLiteral("field 24 (idle seconds) is not a number"));
    r.Zeit_Start = *start;
    r.Zeit_Idle = *idle;

    // Needed for fields 25 to 29, which a shorter record may lack.
    auto field = [&f](int i) { return i < f.size() ? f[i] : QString(); };
    r.ConnectionName = decoded(field(16));
    r.IPAdress = decoded(field(17));
    r.DeviceName = field(18);
    r.DeviceType = field(19);
    r.IPXAdress = decoded(field(20));
    r.PhoneNumber = decoded(field(21));
    r.UserName = decoded(field(22));
    r.LANA = decoded(field(25));
    r.WorkstationName = decoded(field(26));
    r.CallbackNumber = decoded(field(27));
    r.Domain = decoded(field(28));
    r.Password = decoded(field(29));
    return r;
}

std::optional<SaveRecord> SaveRecord::fromStoredForm(const QString &stored, QString *problem)
{
    // Text that does not decode to a record is caught by the field and number checks there.
    return fromPlainText(Base64().Decode(stored), problem);
}
