/*
 * Builds the evaluation of a month's dial-up log as one HTML page in windows-1252 bytes. The
 * static write creates a report, whose constructor loads the texts and locale marks once, and then
 * appends head, contents, chosen sections, glossary and footer to m_bytes in page order. Numbers,
 * times and volumes are formatted straight into byte buffers by short paths for ordinary values;
 * unusual values go through the general formatting functions, and both ways have to give the same
 * look. m_value and m_label are scratch buffers shared by the row writers, so a view of them lasts
 * only until the next value or label is built.
 */
#include "EvaluationReport.h"

#include "dialup/MonthLogReader.h"
#include "services/CodePage1252.h"
#include "services/DateValue.h"
#include "services/FormatPattern.h"
#include "services/NumberText.h"
#include "services/Resources.h"
#include "services/RoundHalfEven.h"
#include "services/AppState.h"
#include "services/TextHelpers.h"
#include "services/TextNumbers.h"

#include <QLocale>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The texts that the constructor loads in advance. textBytes can serve only numbers from this run,
// so a new label used through it has to lie inside.
constexpr TextRun kReportTexts{400, 438};

// Ends with an open <tr>, which volumeRow relies on: it writes its cells without opening a row
// itself.
constexpr QByteArrayView kTableOpen(
    R"(<div align="center"><center> <table border="1" width="90%" cellpadding="3"> <tr>)");
constexpr QByteArrayView kTableClose("</table></center></div>");
// Leaves <p> and <font> open; the end passed to paragraph has to close both.
constexpr QByteArrayView kParagraph(R"(<p align="left"><font face="Tahoma" color="#000080">)");
constexpr QByteArrayView kLabelCell(
    R"(<th width="50%" valign="top" align="left" colspan="2"><font face="Tahoma" size="2">)");
// Leaves <strong> open. row closes it with kValueEnd, while volumeValue closes it early to show
// the exact count in normal weight.
constexpr QByteArrayView kValueCell(
    R"(<td width="50%" valign="top" align="right"><font face="Tahoma" size="2"><strong>)");
constexpr QByteArrayView kMonthValueCell(
    R"(<td width="50%" valign="top" align="right"><font face="Tahoma" color="#000080"  size="2"><strong>)");
// An empty 5% cell that, with the 45% label cell below, fills the two columns that kLabelCell
// spans. Error rows thus appear indented in the same table.
constexpr QByteArrayView kErrorLead(R"(<tr><th width="5%" valign="top" align="left"></th>)");
constexpr QByteArrayView kErrorLabel(
    R"(<th width="45%" valign="top" align="left"><font face="Tahoma" size="2">)");
constexpr QByteArrayView kValueEnd("</strong></font></td>");
constexpr QByteArrayView kLabelEnd("</font></th>");

// The error counters with their labels; explanation = label + 1.
struct ErrorCounter {
    int32_t label;
    // A member pointer lets the same table serve stored totals and single sessions, once errorsOf
    // has put a session into the form of a totals row.
    int64_t LogTotalsRow::*count;
    // Rows marked so are skipped unless family9x() holds.
    bool only9x;
};
// The order here is the order of the rows in the error tables and in the glossary.
constexpr ErrorCounter kErrorCounters[] = {
    {420, &LogTotalsRow::AlignmentErrors, false},
    {422, &LogTotalsRow::BufferOverrunErrors, false},
    {424, &LogTotalsRow::CRCErrors, false},
    {426, &LogTotalsRow::FramingErrors, true},
    {428, &LogTotalsRow::HardwareOverrunErrors, false},
    {430, &LogTotalsRow::HardwareOverrunErrors2, true},
    {432, &LogTotalsRow::TimeoutErrors, false},
};

// The error counts of one entry in the form of a totals row.
LogTotalsRow errorsOf(const MonthLogEntry &e)
{
    LogTotalsRow r;
    r.AlignmentErrors = e.AlignmentErrors;
    r.BufferOverrunErrors = e.BufferOverrunErrors;
    r.CRCErrors = e.CRCErrors;
    r.FramingErrors = e.FramingErrors;
    r.HardwareOverrunErrors = e.HardwareOverrunErrors;
    r.HardwareOverrunErrors2 = e.HardwareOverrunErrors2;
    r.TimeoutErrors = e.TimeoutErrors;
    // Adds up all seven counts, including the two that errorRows leaves out when family9x() is
    // false. The total can then be larger than the sum of the rows shown below it.
    r.ErrorsTotal = r.AlignmentErrors + r.BufferOverrunErrors + r.CRCErrors + r.FramingErrors +
                    r.HardwareOverrunErrors + r.HardwareOverrunErrors2 + r.TimeoutErrors;
    return r;
}

double sessionBytes(const MonthLogEntry &e)
{
    // Each count becomes a double before the addition, so the sum cannot overflow an integer type.
    return double(e.BytesReceived) + double(e.BytesTransmitted);
}

QString escaped(const QString &text)
{
    // Meant for text from the log and for paths, where characters such as < or & would be read as
    // markup. Resource texts are written without it and so reach the page as HTML.
    return text.toHtmlEscaped();
}

// A date value's own date and time, with no time zone to look up.
QVariant wallTime(double dayNumber)
{
    return DateValue::toDateTime(dayNumber, Qt::UTC);
}

// The digits Format gives a >= 0 with frac decimals: at most 15 significant digits,
// rounded half away from zero; integer digits without leading zeros ("" for zero).
void fixedDigits(double a, int frac, std::string &whole, std::string &fraction)
{
    whole.clear();
    // The two early returns depend on this default: an empty whole part and a fraction of zeros.
    fraction.assign(size_t(frac), '0');
    if (a == 0)
        return;
    char buf[40];
    // One digit before the point and 14 after it make the 15 significant digits. This drops binary
    // noise before the real rounding: 1.005 becomes 1.00500000000000e+00 and so rounds up to 1.01
    // with two decimals.
    const auto end = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14).ptr;
    std::string digits(1, buf[0]);
    // buf[1] is the decimal point, so the remaining digits start at index 2.
    const char *p = buf + 2;
    for (; p < end && *p != 'e'; ++p)
        digits += *p;
    int exponent = 0;
    // from_chars does not accept a plus sign, so it is stepped over; a minus sign is read as part
    // of the number.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    // The number of digits that stay. For 1234.565 with two decimals the exponent is 3 and keep is
    // 6; the seventh digit, 5, rounds 123456 up to 123457, which gives 1234.57.
    const int keep = exponent + 1 + frac;
    // The value is too small to reach even the rounding digit: 0.0004 with two decimals gives keep
    // -1 and stays 0.00. With keep 0 the first digit can still round up, so 0.006 becomes 0.01.
    if (keep < 0)
        return;
    if (size_t(keep) < digits.size()) {
        const bool up = digits[size_t(keep)] >= '5';
        digits.resize(size_t(keep));
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits[size_t(i)] == '9') {
                    digits[size_t(i)] = '0';
                } else {
                    ++digits[size_t(i)];
                    break;
                }
            }
            // The carry ran through all the digits kept. 9.996 with two decimals turns 999 into
            // 000, and the new leading 1 with the raised exponent makes 10.00.
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++exponent;
            }
        }
    }
    const int intCount = exponent + 1;
    if (intCount > 0) {
        whole = digits.substr(0, size_t(intCount));
        // Values with more than 15 integer digits are filled up with zeros.
        whole.resize(size_t(intCount), '0');
        fraction = size_t(intCount) < digits.size() ? digits.substr(size_t(intCount)) : std::string();
    } else {
        // Below one, the zeros between the point and the first digit are put back: 0.05 has the
        // exponent -2, so one zero goes before the 5.
        fraction = std::string(size_t(-intCount), '0') + digits;
    }
    fraction.resize(size_t(frac), '0');
    const size_t nonZero = whole.find_first_not_of('0');
    whole.erase(0, nonZero == std::string::npos ? whole.size() : nonZero);
}

// The long time form (the locale's long time format without its time zone) as pieces that
// are laid out without asking the locale each time. Formats with other fields than hours,
// minutes, seconds and the AM/PM text are not taken apart, nor any whose pieces do not give
// what the locale gives for a few times of day (digits of another script, say): those go
// through the locale.
struct TimeForm {
    // Hour counts from 0 to 23 and Hour12 from 1 to 12.
    enum Kind { Text, Hour, Hour12, Minute, Second, AmPm };
    struct Piece {
        Kind kind;
        bool twoDigits = false;
        // Also serves as the index into am and pm, where 0 is the lower and 1 the upper case text.
        bool upper = false;
        QByteArray text;
    };
    std::vector<Piece> pieces;
    QByteArray am[2], pm[2]; // lower, upper
    // longTime must test this before it calls write; when false, the pieces may be incomplete or
    // differ from the locale's form.
    bool usable = false;

    TimeForm()
    {
        const QLocale locale;
        usable = compile(longTimeFormat(locale));
        am[0] = toCp1252Html(locale.amText().toLower());
        am[1] = toCp1252Html(locale.amText().toUpper());
        pm[0] = toCp1252Html(locale.pmText().toLower());
        pm[1] = toCp1252Html(locale.pmText().toUpper());
        // Times chosen for their edges: 0 is midnight, 3723 is 01:02:03, 35999 is 09:59:59, 43199
        // and 43200 lie on both sides of noon, 45296 is 12:34:56, 46807 is 13:00:07 and 86399 is
        // the last second of the day. One difference is enough to give up the pieces; a match does
        // not bring back a format that compile refused.
        for (int second : {0, 3723, 35999, 43199, 43200, 45296, 46807, 86399}) {
            QByteArray mine;
            write(mine, second);
            if (mine != toCp1252Html(DefaultText(QTime(0, 0).addSecs(second))))
                usable = false;
        }
    }

    // Splits the format into pieces in one pass and returns false at a letter it does not know.
    // "h:mm AP", for example, gives Hour12, the text ":", Minute with two digits, a blank and AmPm
    // in upper case.
    bool compile(const QString &format)
    {
        bool twelve = false;
        for (qsizetype i = 0; i < format.size(); ++i) {
            const QChar c = format[i];
            if (c == u'\'') {
                // Quoted text; two quotes stand for one.
                QString text;
                qsizetype j = i + 1;
                // Leaves j on the closing quote, or at the end of the format if the quote is never
                // closed.
                for (; j < format.size(); ++j) {
                    if (format[j] == u'\'') {
                        if (j + 1 < format.size() && format[j + 1] == u'\'') {
                            text += u'\'';
                            ++j;
                            continue;
                        }
                        break;
                    }
                    text += format[j];
                }
                // Two quotes with nothing between them stand for an apostrophe outside quoted
                // text.
                if (j == i + 1 && j < format.size())
                    text = QStringLiteral("'");
                pieces.push_back({Text, false, false, toCp1252Html(text)});
                // The loop's own step then moves past the closing quote.
                i = j;
                continue;
            }
            // A doubled letter asks for a leading zero: "mm" shows 5 as 05, "m" as 5.
            const bool two = i + 1 < format.size() && format[i + 1] == c;
            if (c == u'h' || c == u'H' || c == u'm' || c == u's') {
                const Kind kind = c == u'h' ? Hour12 : c == u'H' ? Hour : c == u'm' ? Minute : Second;
                pieces.push_back({kind, two, false, {}});
                i += two ? 1 : 0;
            } else if (c == u'a' || c == u'A') {
                twelve = true;
                pieces.push_back({AmPm, false, c == u'A', {}});
                // The second letter of "AP" or "ap" belongs to the same field; left in place, it
                // would be refused as an unknown letter.
                if (i + 1 < format.size() && format[i + 1].toLower() == u'p')
                    ++i;
            } else if (c.unicode() < 0x80 && c.isLetter()) {
                // Another field, such as milliseconds, cannot be laid out here, so the locale has
                // to format the time.
                return false;
            } else {
                pieces.push_back({Text, false, false, toCp1252Html(QString(c))});
            }
        }
        // "h" counts to 12 only beside an AM/PM text.
        if (!twelve)
            for (Piece &p : pieces)
                if (p.kind == Hour12)
                    p.kind = Hour;
        return true;
    }

    // Expects a second of the day from 0 to 86399, as the digits are laid out for numbers below
    // 100 and the hour is not wrapped at midnight.
    void write(QByteArray &out, int second) const
    {
        const int hour = second / 3600, minute = second / 60 % 60, sec = second % 60;
        for (const Piece &p : pieces) {
            int n = 0;
            switch (p.kind) {
            case Text:
                out += p.text;
                continue;
            case AmPm:
                out += hour >= 12 ? pm[p.upper] : am[p.upper];
                continue;
            case Hour:
                n = hour;
                break;
            case Hour12:
                // Midnight and noon both show as 12, and 13 shows as 1.
                n = hour % 12 == 0 ? 12 : hour % 12;
                break;
            case Minute:
                n = minute;
                break;
            case Second:
                n = sec;
                break;
            }
            if (p.twoDigits || n >= 10)
                out += char('0' + n / 10);
            out += char('0' + n % 10);
        }
    }
};

} // namespace

// The locale's marks, looked up once per report.
struct EvaluationReport::Marks {
    QByteArray point = toCp1252Html(QLocale().decimalPoint());
    QByteArray group = toCp1252Html(QLocale().groupSeparator());
    // Formats midnight and takes the character after the two hour digits, which is the separator
    // that Format puts in place of the colon.
    QByteArray timeSep = toCp1252Html(Format(wallTime(0), QStringLiteral("hh:mm")).mid(2, 1));
    // Between the hours, minutes and seconds of a duration of a day and more.
    char longSep = QLocale().timeFormat(QLocale::LongFormat).contains(QLatin1Char('.')) &&
                           !QLocale().timeFormat(QLocale::LongFormat).contains(QLatin1Char(':'))
                       ? '.'
                       : ':';
    // Read once, so all volumes of a report are divided by the same factor.
    bool mod1000 = RunningSettings().mod1000;
    // Whole numbers in the user's number format are plain ASCII digits.
    bool asciiDigits = [] {
        // Group separators are switched off so that the comparison tests the digits alone. The
        // sample number contains each digit from 0 to 9 once.
        QLocale l;
        l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
        return l.toString(qint64(9876543210)) == QLatin1StringView("9876543210");
    }();
    TimeForm timeForm;
};

namespace {

void appendNumber(QByteArray &out, int64_t n)
{
    // The longest int64_t takes 20 characters with its sign. to_chars does not depend on the
    // locale.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr - buf);
}

// Writes the last two digits of a number that must not be negative; hours, minutes and seconds of
// a day fit.
void appendTwoDigits(QByteArray &out, int64_t n)
{
    out += char('0' + n / 10 % 10);
    out += char('0' + n % 10);
}

// Takes only finite values from zero up, which the callers check first, because fixedDigits has no
// place for a sign.
void twoDecimals(QByteArray &out, double v, const QByteArray &point, const char *suffix)
{
    std::string whole, fraction;
    fixedDigits(v, 2, whole, fraction);
    // fixedDigits leaves the whole part empty below one, so 0.5 needs its leading zero here to
    // become 0.50.
    if (whole.empty())
        out += '0';
    else
        out.append(whole.data(), qsizetype(whole.size()));
    out += point;
    out.append(fraction.data(), qsizetype(fraction.size()));
    out += suffix;
}

} // namespace

const QString EvaluationReport::kProductName = QStringLiteral("VANTORIS AG - BRONTEL");
const QString EvaluationReport::kAuthor = QStringLiteral("VANTORIS AG, Brontel Project");
const QString EvaluationReport::kCopyright = QStringLiteral("Copyright (C) Brontel Project");
const QString EvaluationReport::kFileName = QStringLiteral("tmp_Brontel.htm");

EvaluationReport::EvaluationReport(const ZLLogData &data, int32_t winVersion, int32_t languageIndex)
    : m_data(data), m_winVersion(winVersion), m_languageIndex(languageIndex),
      m_marks(std::make_shared<Marks>())
{
    const Resources &r = AppResources();
    // Keeps each text twice: as a string for headings built from several parts, and as page bytes
    // for the row writers, which would otherwise convert the same labels again for every session.
    for (int32_t i = 0; i < kReportTexts.count(); ++i) {
        m_texts[size_t(i)] = r.LoadResString(kReportTexts.at(i));
        m_textBytes[size_t(i)] = toCp1252Html(m_texts[size_t(i)]);
    }
    // These two labels lie outside the run loaded above, so they have fields of their own; text
    // knows them by number.
    m_sent = r.LoadResString(302);
    m_received = r.LoadResString(303);
    m_sentBytes = toCp1252Html(m_sent);
    m_receivedBytes = toCp1252Html(m_received);
}

// The four boxes choose only the sections between contents and glossary; head, glossary and footer
// are written even when no box is set. Box numbers are also the section numbers of WriteSection.
// The room reserved is an estimate, 3137536 bytes for 1000 sessions, and the buffer still grows if
// that is too little.
QByteArray EvaluationReport::write(const ZLLogData &data, const Boxes &boxes,
                                   const QString &logPath, int32_t winVersion,
                                   int32_t languageIndex)
{
    EvaluationReport report(data, winVersion, languageIndex);
    // The list of all sessions makes most of a large document: room for it at once.
    if (boxes[3])
        report.m_bytes.reserve(64 * 1024 + data.Sessions.size() * 3 * 1024);
    report.WriteReportHead();
    report.WriteContents(boxes);
    for (int box = 0; box < 4; ++box)
        if (boxes[size_t(box)])
            report.WriteSection(box);
    report.WriteGlossary();
    report.WriteRule();
    report.WriteReportFooter(logPath);
    return report.take();
}

// Answers from the texts already loaded where it can and asks the resources for other numbers.
QString EvaluationReport::text(int32_t number) const
{
    if (kReportTexts.contains(number))
        return m_texts[size_t(number - kReportTexts.first)];
    if (number == 302)
        return m_sent;
    if (number == 303)
        return m_received;
    return AppResources().LoadResString(number);
}

// Has no fallback, unlike text: a number outside kReportTexts would index past the array.
QByteArrayView EvaluationReport::textBytes(int32_t number) const
{
    return m_textBytes[size_t(number - kReportTexts.first)];
}

// Boxes 0 to 3 give texts 401 to 404, the same ones the sections use as headings, so contents and
// headings agree.
QString EvaluationReport::sectionTitle(int box) const
{
    return text(401 + box);
}

QByteArray EvaluationReport::take()
{
    // The swap hands the page over without copying it and leaves the report empty.
    QByteArray bytes;
    bytes.swap(m_bytes);
    return bytes;
}

void EvaluationReport::put(QStringView text)
{
    const qsizetype n = text.size();
    const char16_t *src = text.utf16();
    // ASCII characters have the same codes in windows-1252, so a text made only of them can be
    // copied directly. A single other character sends the whole text through the conversion.
    qsizetype ascii = 0;
    while (ascii < n && src[ascii] < 0x80)
        ++ascii;
    if (ascii < n) {
        m_bytes += toCp1252Html(text);
        return;
    }
    const qsizetype at = m_bytes.size();
    m_bytes.resize(at + n);
    // Fetched after the resize, because growing the array may move its data.
    char *dst = m_bytes.data() + at;
    for (qsizetype i = 0; i < n; ++i)
        dst[i] = char(src[i]);
}

void EvaluationReport::putNumber(int64_t n)
{
    appendNumber(m_bytes, n);
}

void EvaluationReport::line(const QString &text)
{
    put(text);
    endLine();
}

// Label and value must already be page bytes with their markup escaped, as they are written
// unchanged. They may be views of m_label and m_value, which are not altered here.
void EvaluationReport::row(QByteArrayView lead, QByteArrayView labelCell, QByteArrayView label,
                           QByteArrayView value)
{
    put(lead);
    endLine();
    put(labelCell);
    put(label);
    put(kLabelEnd);
    endLine();
    put(kValueCell);
    put(value);
    put(kValueEnd);
    put("\r\n</tr>\r\n");
}

void EvaluationReport::valueRow(QByteArrayView label, QByteArrayView value)
{
    row("<tr>", kLabelCell, label, value);
}

void EvaluationReport::errorRow(QByteArrayView label, QByteArrayView value)
{
    row(kErrorLead, kErrorLabel, label, value);
}

// Calls the given formatter on the emptied m_value and returns a view of it. The next call
// overwrites that text, so the view has to be written out first and two results cannot be used in
// one row.
QByteArrayView EvaluationReport::value(void (EvaluationReport::*form)(QByteArray &, double) const,
                                       double v)
{
    m_value.clear();
    (this->*form)(m_value, v);
    return m_value;
}

void EvaluationReport::tableOpen()
{
    put(kTableOpen);
    endLine();
}

void EvaluationReport::tableClose(bool rule)
{
    put(kTableClose);
    if (rule)
        put("<hr>");
    endLine();
}

// The text goes out as it is, so callers escape names from the log beforehand.
void EvaluationReport::paragraph(QStringView text, QByteArrayView end)
{
    put(kParagraph);
    put(text);
    put(end);
    endLine();
}

void EvaluationReport::WriteReportHead()
{
    line(QStringLiteral("<html>"));
    line(QStringLiteral(
        R"(<head><meta http-equiv="Content-Type" content="text/html; charset=windows-1252">)"));
    // The charset declared in the line before has to match the bytes that toCp1252Html produces,
    // or characters beyond ASCII would show wrongly.
    line(QStringLiteral("<title>VANTORIS AG - BRONTEL</title>"));
    line(QStringLiteral(R"(<META NAME="GENERATOR" CONTENT="BRONTEL">)"));
    line(QStringLiteral(R"(<META NAME="AUTHOR" CONTENT=")") + kAuthor + QStringLiteral(R"(">)"));
    line(QStringLiteral(R"(<META NAME="SUMMARY" CONTENT="BRONTEL Auswertung, Evaluation">)"));
    line(QStringLiteral(R"(<META NAME="DESCRIPTION" CONTENT="BRONTEL Auswertung, Evaluation">)"));
    line(QStringLiteral(R"(</head><body bgcolor="#C0C0C0">)"));
}

// The anchor has to equal the section's entry in the list of WriteContents, or the link there
// leads nowhere.
void EvaluationReport::WriteSectionHeading(const QString &title, const QString &anchor)
{
    line(QStringLiteral(R"(<h1 align="center"><font face="Tahoma" color="#800080">)") +
         kProductName + QStringLiteral("</font></h1>"));
    line(QStringLiteral(R"(<h3 align="center"><a name=")") + anchor +
         QStringLiteral(R"("><font face="Tahoma" font color="#000080">)") + title +
         QStringLiteral("</font></a></h3>"));
}

void EvaluationReport::WriteSubHeading(const QString &text)
{
    line(QStringLiteral(R"(<h5 align="center"><font face="Tahoma" font color="#000080">)") + text +
         QStringLiteral("</font></h5>"));
}

void EvaluationReport::WriteValueRow(const QString &label, const QString &value)
{
    valueRow(toCp1252Html(label), toCp1252Html(value));
}

void EvaluationReport::WriteErrorRow(const QString &label, const QString &value)
{
    errorRow(toCp1252Html(label), toCp1252Html(value));
}

void EvaluationReport::WriteGlossaryRow(const QString &label, const QString &explanation)
{
    line(QStringLiteral("<tr>"));
    line(
        QStringLiteral(
            R"(<th width="30%" valign="top" align="left" colspan="2"><font face="Tahoma" size="2">)") +
        label + QStringLiteral("</font></th>"));
    line(QStringLiteral(
             R"(<td width="70%" valign="top" align="right"><font face="Tahoma" size="2">)") +
         explanation + QStringLiteral("</font></td>"));
    line(QStringLiteral("</tr>"));
}

void EvaluationReport::grouped(QByteArray &out, double v) const
{
    // Written as a negation so that NaN also takes the general way, together with negative, broken
    // and very large values. Below 1e15 a whole double converts to int64_t exactly.
    if (!(v >= 0 && v < 1e15 && v == std::floor(v))) {
        out += toCp1252Html(Format(v, QStringLiteral("#,##0")));
        return;
    }
    char digits[24];
    const qsizetype n = std::to_chars(digits, digits + sizeof digits, int64_t(v)).ptr - digits;
    for (qsizetype i = 0; i < n; ++i) {
        out += digits[i];
        // The number of digits still to come. In 1234567 six follow the 1 and three follow the 4,
        // so a separator goes after each of them; after the last digit none follows.
        const qsizetype position = n - 1 - i;
        if (position > 0 && position % 3 == 0)
            out += m_marks->group;
    }
}

// Shortens a byte count to two decimals with a unit. With the factor 1024, 1536 becomes 1.50kB,
// with the point taken from the locale.
void EvaluationReport::bytesText(QByteArray &out, double count) const
{
    if (!std::isfinite(count) || !(count >= 0)) {
        out += toCp1252Html(FormatBytes(count));
        return;
    }
    // The limit is 1000 even when the factor is 1024, so 1000 bytes already show as 0.98kB. Halves
    // round to the even number here.
    if (count < 1000) {
        if (!m_marks->asciiDigits) {
            out += toCp1252Html(FormatBytes(count));
            return;
        }
        appendNumber(out, int64_t(roundHalfEven(count)));
        out += " Byte";
        return;
    }
    static const char *const units[] = {"", "kB", "MB", "GB"};
    const double factor = m_marks->mod1000 ? 1000.0 : 1024.0;
    double v = count / factor;
    int steps = 1;
    // Moves up a unit as long as the number has four digits before the point; 1024000 bytes are
    // 1000 kB and thus become 0.98MB. GB is the last unit, so larger volumes just get longer
    // numbers.
    while (v >= 1000 && steps < 3) {
        v /= factor;
        ++steps;
    }
    twoDecimals(out, v, m_marks->point, units[steps]);
}

void EvaluationReport::timeOfDay(QByteArray &out, double dayNumber) const
{
    int64_t day = 0, second = 0;
    // A day number that cannot be split into day and second is left to Format. Otherwise the
    // seconds are laid out with the locale's separator: 64800 gives 18, 00 and 00.
    if (!DateValue::toDayAndSecond(dayNumber, day, second)) {
        out += toCp1252Html(Format(wallTime(dayNumber), QStringLiteral("hh:mm:ss")));
        return;
    }
    appendTwoDigits(out, second / 3600);
    out += m_marks->timeSep;
    appendTwoDigits(out, second / 60 % 60);
    out += m_marks->timeSep;
    appendTwoDigits(out, second % 60);
}

// Expects 0 to 86399. Beyond that the two ways would differ, as QTime wraps at midnight and
// TimeForm does not.
void EvaluationReport::longTime(QByteArray &out, int secondOfDay) const
{
    if (m_marks->timeForm.usable)
        m_marks->timeForm.write(out, secondOfDay);
    else
        out += toCp1252Html(DefaultText(QTime(0, 0).addSecs(secondOfDay)));
}

// Writes the short form and below it the exact count in brackets, directly into m_bytes and
// without using m_value. month only selects the coloured look of the month's total.
void EvaluationReport::volumeValue(double bytes, bool month)
{
    put(month ? kMonthValueCell : kValueCell);
    bytesText(m_bytes, bytes);
    put(month ? QByteArrayView(R"(<br> </strong><font  color="#000000" >)")
              : QByteArrayView("<br> </strong>"));
    put("(");
    grouped(m_bytes, bytes);
    put(" Byte)</font></td>");
    endLine();
}

// Opens no row of its own but uses the <tr> at the end of kTableOpen, so it has to come straight
// after tableOpen.
void EvaluationReport::volumeRow(double bytes, bool month)
{
    put(kLabelCell);
    put(textBytes(408));
    put(kLabelEnd);
    endLine();
    volumeValue(bytes, month);
    put("</tr>\r\n");
}

void EvaluationReport::volumeRows(double total, double received, double sent, bool month)
{
    // Only the total takes the month's colours; the two parts below it look alike in all sections.
    volumeRow(total, month);
    indentedVolumeRow(m_receivedBytes, received);
    indentedVolumeRow(m_sentBytes, sent);
}

void EvaluationReport::errorTable(const LogTotalsRow &row)
{
    // Closes the table the caller still has open and ends with its own table closed. The caller
    // therefore opens a table before the call and does not close one after it.
    tableClose(false);
    WriteSubHeading(text(414));
    tableOpen();
    m_value.clear();
    appendNumber(m_value, row.ErrorsTotal);
    valueRow(textBytes(415), m_value);
    errorRows(row, false);
    tableClose(true);
}

void EvaluationReport::indentedVolumeRow(QByteArrayView label, double bytes)
{
    put(R"(<tr><th width="50%" valign="top" align="left" colspan="2"><blockquote><font face="Tahoma" size="2">)");
    put(label);
    put("</font></blockquote></th>\r\n");
    volumeValue(bytes, false);
    put("</tr>\r\n");
}

QString EvaluationReport::duration(double seconds)
{
    // Durations under a day, and NaN, which no comparison would catch, take the normal long time
    // form.
    if (std::isnan(seconds) || std::fabs(seconds) < 86400)
        return FormatSeconds(seconds);
    // Past a day the long time form would start again from 0: the hours run on instead.
    const int64_t whole = int64_t(std::llround(std::fabs(seconds)));
    const QString sep =
        QLocale().timeFormat(QLocale::LongFormat).contains(QLatin1Char('.')) &&
                !QLocale().timeFormat(QLocale::LongFormat).contains(QLatin1Char(':'))
            ? QStringLiteral(".")
            : QStringLiteral(":");
    // 90061 seconds give 25 hours, 1 minute and 1 second, shown as 25:01:01 where the separator is
    // a colon.
    const QString text = QString::number(whole / 3600) + sep +
                         QStringLiteral("%1").arg(whole / 60 % 60, 2, 10, QLatin1Char('0')) + sep +
                         QStringLiteral("%1").arg(whole % 60, 2, 10, QLatin1Char('0'));
    // The digits come from the absolute value, so the sign is added at the end.
    return seconds < 0 ? QStringLiteral("-") + text : text;
}

// The counterpart of duration that appends page bytes; a change to the form of one has to be made
// in the other too.
void EvaluationReport::durationText(QByteArray &out, double seconds) const
{
    if (!std::isfinite(seconds)) {
        out += toCp1252Html(duration(seconds));
        return;
    }
    if (seconds < 0)
        out += '-';
    // The test looks at the value before rounding: 86399.7 still counts as less than a day, rounds
    // to 86400 and is brought back to 0 by fmod, which stays in the range longTime accepts.
    if (std::fabs(seconds) < 86400) {
        // FormatSeconds: whole seconds, halves to even, a day starting again from 0.
        longTime(out, int(std::fmod(roundHalfEven(std::fabs(seconds)), 86400.0)));
        return;
    }
    const int64_t whole = int64_t(std::llround(std::fabs(seconds)));
    appendNumber(out, whole / 3600);
    out += m_marks->longSep;
    appendTwoDigits(out, whole / 60 % 60);
    out += m_marks->longSep;
    appendTwoDigits(out, whole % 60);
}

double EvaluationReport::shownIdle(double online, double idle)
{
    // An idle time that reaches the online time is cut by one second, so a session of 60 seconds
    // with 60 idle shows 59. With both at 0 the result would be -1, which the limit below raises
    // to 0.
    if (online - idle <= 0)
        idle -= 1;
    return std::max(idle, 0.0);
}

// The divisor of all rates. 100 seconds online with 40 idle give 60; where idle time equals or
// exceeds online time the result is at least 1, so a rate does not divide by zero.
double EvaluationReport::activeSeconds(double online, double idle)
{
    if (online - idle <= 0)
        idle -= 1;
    return std::max(online - idle, 1.0);
}

QString EvaluationReport::idleShare(double online, double idle)
{
    // A session without online time has the share 0 instead of a division by zero.
    const double share = online > 0 ? shownIdle(online, idle) / online : 0.0;
    return Format(share, QStringLiteral("0.00%"));
}

QString EvaluationReport::rate(double bytes, double online, double idle)
{
    return FormatBytes(bytes / activeSeconds(online, idle)) + QStringLiteral("/s");
}

QString EvaluationReport::lineRate(double bytes, double online, double idle)
{
    // Eight bits to a byte: 7000 bytes in 100 seconds with 30 idle are 100 bytes a second, thus
    // 800 bits a second.
    return Format(bytes / activeSeconds(online, idle) * 8, QStringLiteral("0.00")) +
           QStringLiteral(" bps");
}

void EvaluationReport::shareText(QByteArray &out, double online, double idle) const
{
    const double share = online > 0 ? shownIdle(online, idle) / online : 0.0;
    // Tests the product as well, since a finite share can still overflow when multiplied by 100.
    // Ordinary shares go on: 59 of 60 seconds give 98.33%.
    if (!(share >= 0) || !std::isfinite(share * 100.0)) {
        out += toCp1252Html(Format(share, QStringLiteral("0.00%")));
        return;
    }
    twoDecimals(out, share * 100.0, m_marks->point, "%");
}

void EvaluationReport::rateText(QByteArray &out, double bytes, double online, double idle) const
{
    bytesText(out, bytes / activeSeconds(online, idle));
    out += "/s";
}

void EvaluationReport::lineRateText(QByteArray &out, double bytes, double online,
                                    double idle) const
{
    const double v = bytes / activeSeconds(online, idle) * 8;
    // NaN and negative or infinite rates are left to Format, as twoDecimals cannot show them.
    if (!(v >= 0) || !std::isfinite(v)) {
        out += toCp1252Html(Format(v, QStringLiteral("0.00")) + QStringLiteral(" bps"));
        return;
    }
    twoDecimals(out, v, m_marks->point, " bps");
}

// Each row is written before the scratch buffers are cleared for the next one; moving a clear
// above the row that still uses the buffer would change that row's text.
void EvaluationReport::idleAndRateRows(double online, double idle, double bytes, bool withLineRate)
{
    valueRow(textBytes(412), value(&EvaluationReport::durationText, shownIdle(online, idle)));
    m_value.clear();
    shareText(m_value, online, idle);
    // The longer label needs its own buffer, because m_value holds the value of the same row.
    m_label.clear();
    m_label += textBytes(412);
    m_label += " ( % )";
    valueRow(m_label, m_value);
    m_value.clear();
    rateText(m_value, bytes, online, idle);
    valueRow(textBytes(413), m_value);
    if (withLineRate) {
        m_value.clear();
        lineRateText(m_value, bytes, online, idle);
        m_label.clear();
        m_label += textBytes(413);
        m_label += "(BPS)";
        valueRow(m_label, m_value);
    }
}

// Totals show counters at zero too, while the list of sessions passes onlyAboveZero to keep its
// many tables short.
void EvaluationReport::errorRows(const LogTotalsRow &row, bool onlyAboveZero)
{
    for (const ErrorCounter &c : kErrorCounters) {
        if (c.only9x && !family9x())
            continue;
        const int64_t n = row.*c.count;
        if (onlyAboveZero && n <= 0)
            continue;
        m_value.clear();
        appendNumber(m_value, n);
        errorRow(textBytes(c.label), m_value);
    }
}

void EvaluationReport::WriteContents(const Boxes &boxes)
{
    // Indexed by box number and used as link targets, so the entries have to match the anchors
    // that the section writers pass to WriteSectionHeading.
    static const char *const anchors[] = {"letzte_Sitzung", "monat", "verbindungen",
                                          "Einzelaufstellung"};
    // With one section or none there is nothing to choose between, so the directory is left out.
    if (std::count(boxes.begin(), boxes.end(), true) <= 1)
        return;
    const QString title = m_languageIndex == 1   ? QStringLiteral("Directory")
                          : m_languageIndex == 2 ? QStringLiteral("Inhaltsverzeichnis")
                                                 : QStringLiteral("???");
    WriteSectionHeading(title, QStringLiteral("Inhaltsverzeichnis"));
    line(QStringLiteral("<hr><ul>"));
    for (int box = 0; box < 4; ++box)
        if (boxes[size_t(box)])
            line(QStringLiteral(R"(<li><h4 align="left"><a href="#)") +
                 QLatin1String(anchors[box]) +
                 QStringLiteral(R"("><font face="Tahoma" color="#0000FF">)") + sectionTitle(box) +
                 QStringLiteral("</font></a></h4> </li>"));
    line(QStringLiteral("</ul><hr>"));
}

void EvaluationReport::WriteSection(int box)
{
    switch (box) {
    case 0:
        WriteLastSession();
        break;
    case 1:
        WriteMonthSummary();
        break;
    case 2:
        WriteConnectionSummary();
        break;
    case 3:
        WriteAllSessions();
        break;
    default:
        break;
    }
}

void EvaluationReport::WriteLastSession()
{
    // Without a session nothing is written, not even the heading, and last() below is not called
    // on an empty list.
    if (m_data.Sessions.isEmpty())
        return;
    // Entry numbers in Sessions count from 1, while Entries counts from 0.
    const MonthLogEntry &e = m_data.Entries.at(m_data.Sessions.last().entry - 1);
    const double online = double(MonthLogReader::sessionSeconds(e));
    WriteSectionHeading(text(401), QStringLiteral("letzte_Sitzung"));
    line(QStringLiteral(R"(<p align="left">)") +
         QStringLiteral(R"(<font face="Tahoma" color="#000080">)") +
         Format(wallTime(e.Start), QStringLiteral("dddd d.mmm.yyyy hh:mm")) +
         QStringLiteral(" - ") + escaped(e.ConnectionName) + QStringLiteral("</font>") +
         QStringLiteral("</p>"));
    tableOpen();
    volumeRows(sessionBytes(e), e.BytesReceived, e.BytesTransmitted, false);
    valueRow(textBytes(409), value(&EvaluationReport::timeOfDay, e.Start));
    valueRow(textBytes(410), value(&EvaluationReport::timeOfDay, e.End));
    valueRow(textBytes(411), value(&EvaluationReport::durationText, online));
    idleAndRateRows(online, e.IdleSeconds, sessionBytes(e), true);
    tableClose(false);
    WriteSubHeading(text(414));
    tableOpen();
    const LogTotalsRow errors = errorsOf(e);
    WriteValueRow(text(415), QString::number(errors.ErrorsTotal));
    // Here the repeated hardware overrun count shows on every family, last.
    for (const ErrorCounter &c : kErrorCounters) {
        // Label 430 is held back even for the 9x family, as the same count follows after the loop
        // and would otherwise appear twice.
        if ((c.only9x && !family9x()) || c.label == 430)
            continue;
        WriteErrorRow(text(c.label), QString::number(errors.*c.count));
    }
    // The count is the same in both cases; only its label depends on the system family.
    WriteErrorRow(family9x() ? text(430) : text(434),
                  QString::number(errors.HardwareOverrunErrors2));
    tableClose(true);
}

// Expects an open table with the volumes already in it, and leaves it open for further rows or for
// errorTable.
void EvaluationReport::totalsBlock(const LogTotalsRow &row)
{
    valueRow(textBytes(417), value(&EvaluationReport::durationText, row.TotalSeconds));
    idleAndRateRows(row.TotalSeconds, row.TotalIdleSeconds, row.BytesTotal, false);
    m_value.clear();
    appendNumber(m_value, row.Sessions);
    valueRow(textBytes(418), m_value);
}

void EvaluationReport::WriteMonthSummary()
{
    if (m_data.LogTotals.isEmpty())
        return;
    // Row 0 holds the totals of the whole month. Row r from 1 on belongs to the connection at
    // index r - 1.
    const LogTotalsRow &row = m_data.LogTotals.at(0);
    WriteSectionHeading(text(402), QStringLiteral("monat"));
    paragraph(text(416) + QStringLiteral(" : ") + escaped(m_data.Period), "</font></p>");
    tableOpen();
    volumeRows(row.BytesTotal, row.BytesReceived, row.BytesTransmitted, true);
    totalsBlock(row);
    const qsizetype n = m_data.Connections.size();
    WriteValueRow(text(419), QString::number(n));
    // Stops at the shorter of the two lists: three connections with only three totals rows show
    // connections 1 and 2, as row 0 is the month.
    for (qsizetype r = 1; r <= n && r < m_data.LogTotals.size(); ++r) {
        put(kErrorLead);
        endLine();
        put(kErrorLabel);
        putNumber(r);
        put(". ");
        put(escaped(m_data.Connections.at(r - 1)));
        put(kLabelEnd);
        endLine();
        put(kValueCell);
        putNumber(m_data.LogTotals.at(r).Sessions);
        put(" Sitzungen");
        put(kValueEnd);
        put("\r\n</tr>\r\n");
    }
    // Also closes the table opened above.
    errorTable(row);
}

void EvaluationReport::WriteConnectionSummary()
{
    WriteSectionHeading(text(403), QStringLiteral("verbindungen"));
    paragraph(text(416) + QStringLiteral(" : ") + escaped(m_data.Period), "</font><hr></p>");
    // Starts at 1 to pass over the month's totals; the number shown is the same as in the list of
    // the month section.
    for (qsizetype r = 1; r <= m_data.Connections.size() && r < m_data.LogTotals.size(); ++r) {
        const LogTotalsRow &row = m_data.LogTotals.at(r);
        paragraph(QStringLiteral("( #") + QString::number(r) + QStringLiteral(" ) -- ") +
                      escaped(m_data.Connections.at(r - 1)),
                  "</font></p>");
        tableOpen();
        volumeRows(row.BytesTotal, row.BytesReceived, row.BytesTransmitted, false);
        totalsBlock(row);
        errorTable(row);
    }
}

void EvaluationReport::sessionParagraph(int64_t number, const MonthLogEntry &e)
{
    put(kParagraph);
    put("# ");
    putNumber(number);
    put(" - ");
    int64_t day = 0, second = 0;
    // The normal way formats the date only when the day changes. m_longDate is null before the
    // first session, which forces the first formatting whatever m_longDateDay holds.
    if (DateValue::toDayAndSecond(e.Start, day, second)) {
        // Sessions come in time order: most share the day of the one before.
        if (day != m_longDateDay || m_longDate.isNull()) {
            m_longDate = toCp1252Html(QLocale().toString(DateValue::epoch().addDays(day),
                                                     QLocale::LongFormat));
            m_longDateDay = day;
        }
        put(m_longDate);
        put(" - ");
        longTime(m_bytes, int(second));
    } else {
        // dddddd and ttttt ask Format for the long date and long time, the forms that the other
        // branch builds itself.
        put(Format(wallTime(e.Start), QStringLiteral("dddddd")));
        put(" - ");
        put(Format(wallTime(e.Start), QStringLiteral("ttttt")));
    }
    put(" -> ");
    // The same few connection names return in many sessions, so each is escaped and converted once
    // and then taken from this table.
    auto name = m_escapedNames.constFind(e.ConnectionName);
    if (name == m_escapedNames.cend())
        name = m_escapedNames.insert(e.ConnectionName, toCp1252Html(escaped(e.ConnectionName)));
    put(*name);
    put("</font></p>\r\n");
}

void EvaluationReport::WriteAllSessions()
{
    WriteSectionHeading(text(404), QStringLiteral("Einzelaufstellung"));
    paragraph(text(416) + QStringLiteral(" : ") + escaped(m_data.Period), "</font><hr></p>");
    // The number shown counts the sessions of this list from 1; it is not the entry number in the
    // log.
    int64_t k = 0;
    for (const LogSession &s : m_data.Sessions) {
        const MonthLogEntry &e = m_data.Entries.at(s.entry - 1);
        const double online = double(MonthLogReader::sessionSeconds(e));
        sessionParagraph(++k, e);
        tableOpen();
        volumeRows(sessionBytes(e), e.BytesReceived, e.BytesTransmitted, false);
        valueRow(textBytes(409), value(&EvaluationReport::timeOfDay, e.Start));
        valueRow(textBytes(410), value(&EvaluationReport::timeOfDay, e.End));
        valueRow(textBytes(411), value(&EvaluationReport::durationText, online));
        idleAndRateRows(online, e.IdleSeconds, sessionBytes(e), false);
        const LogTotalsRow errors = errorsOf(e);
        m_value.clear();
        appendNumber(m_value, errors.ErrorsTotal);
        valueRow(textBytes(415), m_value);
        // Shows only counters above zero, so a session without errors has just the total row, with
        // 0.
        errorRows(errors, true);
        tableClose(true);
    }
}

void EvaluationReport::WriteGlossary()
{
    WriteSubHeading(QStringLiteral("Glossar"));
    tableOpen();
    // Uses the same system test as errorRows, so the glossary does not explain counters that the
    // tables leave out.
    for (const ErrorCounter &c : kErrorCounters) {
        if (c.only9x && !family9x())
            continue;
        WriteGlossaryRow(text(c.label), text(c.label + 1));
    }
    tableClose(false);
}

void EvaluationReport::WriteRule()
{
    line(QStringLiteral("<hr>"));
}

// Must come last, as it closes the body and the page that WriteReportHead opened. The log path is
// escaped because a file name may contain an ampersand.
void EvaluationReport::WriteReportFooter(const QString &logPath)
{
    line(QStringLiteral(R"(<p align="center"><font face="Tahoma" size="1">)") + kProductName +
         QStringLiteral(" - ") + kCopyright + QStringLiteral("<br>") + escaped(logPath) +
         QStringLiteral("</font></p>"));
    line(QStringLiteral("</body></html>"));
}
