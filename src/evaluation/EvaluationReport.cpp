#include "EvaluationReport.h"

#include "dialup/MonthLogReader.h"
#include "services/CodePage1252.h"
#include "services/DateValue.h"
#include "services/FormatPattern.h"
#include "services/Resources.h"
#include "services/ServiceHooks.h"
#include "services/TextHelpers.h"
#include "services/TextNumbers.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr TextRun kReportTexts{400, 438};

const QString kTableOpen = QStringLiteral(
    R"(<div align="center"><center> <table border="1" width="90%" cellpadding="3"> <tr>)");
const QString kTableClose = QStringLiteral("</table></center></div>");
const QString kParagraph =
    QStringLiteral(R"(<p align="left"><font face="Tahoma" color="#000080">)");
const QString kLabelCell = QStringLiteral(
    R"(<th width="50%" valign="top" align="left" colspan="2"><font face="Tahoma" size="2">)");
const QString kValueCell = QStringLiteral(
    R"(<td width="50%" valign="top" align="right"><font face="Tahoma" size="2"><strong>)");
const QString kMonthValueCell = QStringLiteral(
    R"(<td width="50%" valign="top" align="right"><font face="Tahoma" color="#000080"  size="2"><strong>)");
const QString kErrorLead = QStringLiteral(R"(<tr><th width="5%" valign="top" align="left"></th>)");
const QString kErrorLabel =
    QStringLiteral(R"(<th width="45%" valign="top" align="left"><font face="Tahoma" size="2">)");
const QString kValueEnd = QStringLiteral("</strong></font></td>");

// The error counters with their labels; explanation = label + 1.
struct ErrorCounter {
    int32_t label;
    int64_t LogTotalsRow::*count;
    bool only9x;
};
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
    r.ErrorsTotal = r.AlignmentErrors + r.BufferOverrunErrors + r.CRCErrors + r.FramingErrors +
                    r.HardwareOverrunErrors + r.HardwareOverrunErrors2 + r.TimeoutErrors;
    return r;
}

double sessionBytes(const MonthLogEntry &e)
{
    return double(e.BytesReceived) + double(e.BytesTransmitted);
}

QString escaped(const QString &text)
{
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
    fraction.assign(size_t(frac), '0');
    if (a == 0)
        return;
    char buf[40];
    const auto end = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14).ptr;
    std::string digits(1, buf[0]);
    const char *p = buf + 2;
    for (; p < end && *p != 'e'; ++p)
        digits += *p;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    const int keep = exponent + 1 + frac;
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
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++exponent;
            }
        }
    }
    const int intCount = exponent + 1;
    if (intCount > 0) {
        whole = digits.substr(0, size_t(intCount));
        whole.resize(size_t(intCount), '0');
        fraction = size_t(intCount) < digits.size() ? digits.substr(size_t(intCount)) : std::string();
    } else {
        fraction = std::string(size_t(-intCount), '0') + digits;
    }
    fraction.resize(size_t(frac), '0');
    const size_t nonZero = whole.find_first_not_of('0');
    whole.erase(0, nonZero == std::string::npos ? whole.size() : nonZero);
}

} // namespace

// The locale's marks, looked up once per report.
struct EvaluationReport::Marks {
    QString point = QLocale().decimalPoint();
    QString group = QLocale().groupSeparator();
    QChar timeSep = Format(wallTime(0), QStringLiteral("hh:mm")).at(2);
    bool mod1000 = runningMod1000();
};

namespace {

QString twoDecimals(double v, const QString &point, const char *suffix)
{
    std::string whole, fraction;
    fixedDigits(v, 2, whole, fraction);
    QString out = whole.empty() ? QStringLiteral("0") : QString::fromLatin1(whole);
    out += point;
    out += QLatin1StringView(fraction);
    out += QLatin1StringView(suffix);
    return out;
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
    for (int32_t i = 0; i < kReportTexts.count(); ++i)
        m_texts[size_t(i)] = r.LoadResString(kReportTexts.at(i));
    m_sent = r.LoadResString(302);
    m_received = r.LoadResString(303);
}

QByteArray EvaluationReport::write(const ZLLogData &data, const Boxes &boxes,
                                   const QString &logPath, int32_t winVersion,
                                   int32_t languageIndex)
{
    EvaluationReport report(data, winVersion, languageIndex);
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

QString EvaluationReport::sectionTitle(int box) const
{
    return text(401 + box);
}

QByteArray EvaluationReport::take()
{
    QByteArray bytes;
    bytes.swap(m_bytes);
    return bytes;
}

void EvaluationReport::line(const QString &text)
{
    // A month of many sessions makes a document of many megabytes: the bytes go straight
    // into one buffer that grows by doubling.
    const qsizetype n = text.size(), at = m_bytes.size();
    if (m_bytes.capacity() < at + n + 2)
        m_bytes.reserve(std::max<qsizetype>(at + n + 2, 2 * m_bytes.capacity()));
    const char16_t *src = reinterpret_cast<const char16_t *>(text.constData());
    qsizetype ascii = 0;
    while (ascii < n && src[ascii] < 0x80)
        ++ascii;
    if (ascii == n) {
        m_bytes.resize(at + n + 2);
        char *dst = m_bytes.data() + at;
        for (qsizetype i = 0; i < n; ++i)
            dst[i] = char(src[i]);
        dst[n] = '\r';
        dst[n + 1] = '\n';
        return;
    }
    m_bytes += toCp1252(text);
    m_bytes += "\r\n";
}

void EvaluationReport::tableOpen()
{
    line(kTableOpen);
}

void EvaluationReport::tableClose(bool rule)
{
    line(rule ? kTableClose + QStringLiteral("<hr>") : kTableClose);
}

void EvaluationReport::paragraph(const QString &text, const QString &end)
{
    line(kParagraph + text + end);
}

void EvaluationReport::WriteReportHead()
{
    line(QStringLiteral("<html>"));
    line(QStringLiteral(
        R"(<head><meta http-equiv="Content-Type" content="text/html; charset=windows-1252">)"));
    line(QStringLiteral("<title>VANTORIS AG - BRONTEL</title>"));
    line(QStringLiteral(R"(<META NAME="GENERATOR" CONTENT="BRONTEL">)"));
    line(QStringLiteral(R"(<META NAME="AUTHOR" CONTENT=")") + kAuthor + QStringLiteral(R"(">)"));
    line(QStringLiteral(R"(<META NAME="SUMMARY" CONTENT="BRONTEL Auswertung, Evaluation">)"));
    line(QStringLiteral(R"(<META NAME="DESCRIPTION" CONTENT="BRONTEL Auswertung, Evaluation">)"));
    line(QStringLiteral(R"(</head><body bgcolor="#C0C0C0">)"));
}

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
    line(QStringLiteral("<tr>"));
    line(kLabelCell + label + QStringLiteral("</font></th>"));
    line(kValueCell + value + kValueEnd);
    line(QStringLiteral("</tr>"));
}

void EvaluationReport::WriteErrorRow(const QString &label, const QString &value)
{
    line(kErrorLead);
    line(kErrorLabel + label + QStringLiteral("</font></th>"));
    line(kValueCell + value + kValueEnd);
    line(QStringLiteral("</tr>"));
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

QString EvaluationReport::grouped(double v) const
{
    if (!(v >= 0 && v < 1e15 && v == std::floor(v)))
        return Format(v, QStringLiteral("#,##0"));
    const QByteArray digits = QByteArray::number(int64_t(v));
    QString out;
    out.reserve(digits.size() * 2);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        out += QLatin1Char(digits[i]);
        const qsizetype position = digits.size() - 1 - i;
        if (position > 0 && position % 3 == 0)
            out += m_marks->group;
    }
    return out;
}

QString EvaluationReport::bytesText(double count) const
{
    if (!(count >= 1000) || !std::isfinite(count))
        return FormatBytes(count);
    static const char *const units[] = {"", "kB", "MB", "GB"};
    const double factor = m_marks->mod1000 ? 1000.0 : 1024.0;
    double v = count / factor;
    int steps = 1;
    while (v >= 1000 && steps < 3) {
        v /= factor;
        ++steps;
    }
    return twoDecimals(v, m_marks->point, units[steps]);
}

QString EvaluationReport::timeOfDay(double dayNumber) const
{
    const QTime t = DateValue::toTime(dayNumber);
    if (!t.isValid())
        return Format(wallTime(dayNumber), QStringLiteral("hh:mm:ss"));
    QString out(8, Qt::Uninitialized);
    QChar *o = out.data();
    for (int part : {t.hour(), t.minute(), t.second()}) {
        *o++ = QLatin1Char(char('0' + part / 10));
        *o++ = QLatin1Char(char('0' + part % 10));
        if (o - out.data() < 8)
            *o++ = m_marks->timeSep;
    }
    return out;
}

QString EvaluationReport::volumeValue(double bytes, bool month) const
{
    return (month ? kMonthValueCell : kValueCell) + bytesText(bytes) +
           (month ? QStringLiteral(R"(<br> </strong><font  color="#000000" >)")
                  : QStringLiteral("<br> </strong>")) +
           QStringLiteral("(") + grouped(bytes) +
           QStringLiteral(" Byte)</font></td>");
}

void EvaluationReport::volumeRow(double bytes, bool month)
{
    line(kLabelCell + text(408) + QStringLiteral("</font></th>"));
    line(volumeValue(bytes, month));
    line(QStringLiteral("</tr>"));
}

void EvaluationReport::volumeRows(double total, double received, double sent, bool month)
{
    volumeRow(total, month);
    indentedVolumeRow(m_received, received);
    indentedVolumeRow(m_sent, sent);
}

void EvaluationReport::errorTable(const LogTotalsRow &row)
{
    tableClose(false);
    WriteSubHeading(text(414));
    tableOpen();
    WriteValueRow(text(415), QString::number(row.ErrorsTotal));
    errorRows(row, false);
    tableClose(true);
}

void EvaluationReport::indentedVolumeRow(const QString &label, double bytes)
{
    line(
        QStringLiteral(
            R"(<tr><th width="50%" valign="top" align="left" colspan="2"><blockquote><font face="Tahoma" size="2">)") +
        label + QStringLiteral("</font></blockquote></th>"));
    line(volumeValue(bytes, false));
    line(QStringLiteral("</tr>"));
}

QString EvaluationReport::duration(double seconds)
{
    if (std::isnan(seconds) || std::fabs(seconds) < 86400)
        return FormatSeconds(seconds);
    // Past a day the long time form would start again from 0: the hours run on instead.
    const int64_t whole = int64_t(std::llround(std::fabs(seconds)));
    const QString sep =
        QLocale().timeFormat(QLocale::LongFormat).contains(QLatin1Char('.')) &&
                !QLocale().timeFormat(QLocale::LongFormat).contains(QLatin1Char(':'))
            ? QStringLiteral(".")
            : QStringLiteral(":");
    const QString text = QString::number(whole / 3600) + sep +
                         QStringLiteral("%1").arg(whole / 60 % 60, 2, 10, QLatin1Char('0')) + sep +
                         QStringLiteral("%1").arg(whole % 60, 2, 10, QLatin1Char('0'));
    return seconds < 0 ? QStringLiteral("-") + text : text;
}

double EvaluationReport::shownIdle(double online, double idle)
{
    if (online - idle <= 0)
        idle -= 1;
    return std::max(idle, 0.0);
}

double EvaluationReport::activeSeconds(double online, double idle)
{
    if (online - idle <= 0)
        idle -= 1;
    return std::max(online - idle, 1.0);
}

QString EvaluationReport::idleShare(double online, double idle)
{
    const double share = online > 0 ? shownIdle(online, idle) / online : 0.0;
    return Format(share, QStringLiteral("0.00%"));
}

QString EvaluationReport::rate(double bytes, double online, double idle)
{
    return FormatBytes(bytes / activeSeconds(online, idle)) + QStringLiteral("/s");
}

QString EvaluationReport::lineRate(double bytes, double online, double idle)
{
    return Format(bytes / activeSeconds(online, idle) * 8, QStringLiteral("0.00")) +
           QStringLiteral(" bps");
}

QString EvaluationReport::shareText(double online, double idle) const
{
    const double share = online > 0 ? shownIdle(online, idle) / online : 0.0;
    if (!(share >= 0) || !std::isfinite(share * 100.0))
        return Format(share, QStringLiteral("0.00%"));
    return twoDecimals(share * 100.0, m_marks->point, "%");
}

QString EvaluationReport::rateText(double bytes, double online, double idle) const
{
    return bytesText(bytes / activeSeconds(online, idle)) + QStringLiteral("/s");
}

QString EvaluationReport::lineRateText(double bytes, double online, double idle) const
{
    const double v = bytes / activeSeconds(online, idle) * 8;
    if (!(v >= 0) || !std::isfinite(v))
        return Format(v, QStringLiteral("0.00")) + QStringLiteral(" bps");
    return twoDecimals(v, m_marks->point, " bps");
}

void EvaluationReport::idleAndRateRows(double online, double idle, double bytes, bool withLineRate)
{
    WriteValueRow(text(412), duration(shownIdle(online, idle)));
    WriteValueRow(text(412) + QStringLiteral(" ( % )"), shareText(online, idle));
    WriteValueRow(text(413), rateText(bytes, online, idle));
    if (withLineRate)
        WriteValueRow(text(413) + QStringLiteral("(BPS)"), lineRateText(bytes, online, idle));
}

void EvaluationReport::errorRows(const LogTotalsRow &row, bool onlyAboveZero)
{
    for (const ErrorCounter &c : kErrorCounters) {
        if (c.only9x && !family9x())
            continue;
        const int64_t n = row.*c.count;
        if (onlyAboveZero && n <= 0)
            continue;
        WriteErrorRow(text(c.label), QString::number(n));
    }
}

void EvaluationReport::WriteContents(const Boxes &boxes)
{
    static const char *const anchors[] = {"letzte_Sitzung", "monat", "verbindungen",
                                          "Einzelaufstellung"};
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
    if (m_data.Sessions.isEmpty())
        return;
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
    WriteValueRow(text(409), timeOfDay(e.Start));
    WriteValueRow(text(410), timeOfDay(e.End));
    WriteValueRow(text(411), duration(online));
    idleAndRateRows(online, e.IdleSeconds, sessionBytes(e), true);
    tableClose(false);
    WriteSubHeading(text(414));
    tableOpen();
    const LogTotalsRow errors = errorsOf(e);
    WriteValueRow(text(415), QString::number(errors.ErrorsTotal));
    // Here the repeated hardware overrun count shows on every family, last.
    for (const ErrorCounter &c : kErrorCounters) {
        if ((c.only9x && !family9x()) || c.label == 430)
            continue;
        WriteErrorRow(text(c.label), QString::number(errors.*c.count));
    }
    WriteErrorRow(family9x() ? text(430) : text(434),
                  QString::number(errors.HardwareOverrunErrors2));
    tableClose(true);
}

void EvaluationReport::totalsBlock(const LogTotalsRow &row)
{
    WriteValueRow(text(417), duration(row.TotalSeconds));
    idleAndRateRows(row.TotalSeconds, row.TotalIdleSeconds, row.BytesTotal, false);
    WriteValueRow(text(418), QString::number(row.Sessions));
}

void EvaluationReport::WriteMonthSummary()
{
    if (m_data.LogTotals.isEmpty())
        return;
    const LogTotalsRow &row = m_data.LogTotals.at(0);
    WriteSectionHeading(text(402), QStringLiteral("monat"));
    paragraph(text(416) + QStringLiteral(" : ") + escaped(m_data.Period),
              QStringLiteral("</font></p>"));
    tableOpen();
    volumeRows(row.BytesTotal, row.BytesReceived, row.BytesTransmitted, true);
    totalsBlock(row);
    const qsizetype n = m_data.Connections.size();
    WriteValueRow(text(419), QString::number(n));
    for (qsizetype r = 1; r <= n && r < m_data.LogTotals.size(); ++r) {
        line(kErrorLead);
        line(kErrorLabel + QString::number(r) + QStringLiteral(". ") +
             escaped(m_data.Connections.at(r - 1)) + QStringLiteral("</font></th>"));
        line(kValueCell + QString::number(m_data.LogTotals.at(r).Sessions) +
             QStringLiteral(" Sitzungen") + kValueEnd);
        line(QStringLiteral("</tr>"));
    }
    errorTable(row);
}

void EvaluationReport::WriteConnectionSummary()
{
    WriteSectionHeading(text(403), QStringLiteral("verbindungen"));
    paragraph(text(416) + QStringLiteral(" : ") + escaped(m_data.Period),
              QStringLiteral("</font><hr></p>"));
    for (qsizetype r = 1; r <= m_data.Connections.size() && r < m_data.LogTotals.size(); ++r) {
        const LogTotalsRow &row = m_data.LogTotals.at(r);
        paragraph(QStringLiteral("( #") + QString::number(r) + QStringLiteral(" ) -- ") +
                      escaped(m_data.Connections.at(r - 1)),
                  QStringLiteral("</font></p>"));
        tableOpen();
        volumeRows(row.BytesTotal, row.BytesReceived, row.BytesTransmitted, false);
        totalsBlock(row);
        errorTable(row);
    }
}

void EvaluationReport::WriteAllSessions()
{
    WriteSectionHeading(text(404), QStringLiteral("Einzelaufstellung"));
    paragraph(text(416) + QStringLiteral(" : ") + escaped(m_data.Period),
              QStringLiteral("</font><hr></p>"));
    int64_t k = 0;
    for (const LogSession &s : m_data.Sessions) {
        const MonthLogEntry &e = m_data.Entries.at(s.entry - 1);
        const double online = double(MonthLogReader::sessionSeconds(e));
        paragraph(QStringLiteral("# ") + QString::number(++k) + QStringLiteral(" - ") +
                      Format(wallTime(e.Start), QStringLiteral("dddddd")) + QStringLiteral(" - ") +
                      Format(wallTime(e.Start), QStringLiteral("ttttt")) + QStringLiteral(" -> ") +
                      escaped(e.ConnectionName),
                  QStringLiteral("</font></p>"));
        tableOpen();
        volumeRows(sessionBytes(e), e.BytesReceived, e.BytesTransmitted, false);
        WriteValueRow(text(409), timeOfDay(e.Start));
        WriteValueRow(text(410), timeOfDay(e.End));
        WriteValueRow(text(411), duration(online));
        idleAndRateRows(online, e.IdleSeconds, sessionBytes(e), false);
        const LogTotalsRow errors = errorsOf(e);
        WriteValueRow(text(415), QString::number(errors.ErrorsTotal));
        errorRows(errors, true);
        tableClose(true);
    }
}

void EvaluationReport::WriteGlossary()
{
    WriteSubHeading(QStringLiteral("Glossar"));
    tableOpen();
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

void EvaluationReport::WriteReportFooter(const QString &logPath)
{
    line(QStringLiteral(R"(<p align="center"><font face="Tahoma" size="1">)") + kProductName +
         QStringLiteral(" - ") + kCopyright + QStringLiteral("<br>") + escaped(logPath) +
         QStringLiteral("</font></p>"));
    line(QStringLiteral("</body></html>"));
}
