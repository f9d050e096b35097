#pragma once

#include "lade_ZLLog.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

// The HTML report of one month read by lade_ZLLog: the head, a contents list when more than
// one section is chosen, the chosen sections, the glossary and the footer. Every line ends
// in CR LF; the bytes are Windows-1252. Names, the period and the log path are escaped for
// HTML where they enter the document.
//
// The writers append to the document; take() hands out what was written since the last
// take, so that a caller can write the file section by section.
class EvaluationReport {
public:
    // Sections in document order: last session, month summary, summary per connection,
    // all sessions.
    using Boxes = std::array<bool, 4>;

    // winVersion decides the rows of the Windows 95/98/ME family (below 4); languageIndex
    // the contents title. Texts come from the loaded language library.
    EvaluationReport(const ZLLogData &data, int32_t winVersion, int32_t languageIndex);

    // The whole document.
    static QByteArray write(const ZLLogData &data, const Boxes &boxes, const QString &logPath,
                            int32_t winVersion, int32_t languageIndex);

    void WriteReportHead();
    void WriteContents(const Boxes &boxes);
    // Box 0 to 3.
    void WriteSection(int box);
    void WriteSectionHeading(const QString &title, const QString &anchor);
    void WriteSubHeading(const QString &text);
    void WriteValueRow(const QString &label, const QString &value);
    void WriteErrorRow(const QString &label, const QString &value);
    void WriteGlossaryRow(const QString &label, const QString &explanation);
    void WriteLastSession();
    void WriteMonthSummary();
    void WriteConnectionSummary();
    void WriteAllSessions();
    void WriteGlossary();
    void WriteRule();
    void WriteReportFooter(const QString &logPath);

    // The title text of a section box (401 to 404).
    QString sectionTitle(int box) const;

    // The bytes written since the last take.
    QByteArray take();

    // The value forms of the rows.
    // A duration in the long time form; 24 hours and more keep all their hours.
    static QString duration(double seconds);
    // The idle seconds lowered by one when nothing of the online time is left active, as
    // the idle row, the idle share and the rates use them; never below 0.
    static double shownIdle(double online, double idle);
    // The active seconds the rates divide by: online minus the lowered idle seconds; at
    // least one second, so that a session of no length gives its bytes per second.
    static double activeSeconds(double online, double idle);
    // Idle share in percent with two decimals; 0 % for no online time.
    static QString idleShare(double online, double idle);
    static QString rate(double bytes, double online, double idle);
    static QString lineRate(double bytes, double online, double idle);

    // The producer lines of the head and the footer.
    static const QString kProductName;
    static const QString kAuthor;
    static const QString kCopyright;

    // The file name of the report in the log folder.
    static const QString kFileName;

private:
    // The document is built as bytes: the fixed pieces of a line go in as they stand, texts
    // in Windows-1252, numbers as their digits.
    void put(QByteArrayView ascii) { m_bytes.append(ascii); }
    void put(QStringView text);
    void putNumber(int64_t n);
    void endLine() { m_bytes.append("\r\n", 2); }
    void line(const QString &text);
    // A row of a label and a value: its lead, the label's cell, the value's cell.
    void row(QByteArrayView lead, QByteArrayView labelCell, QByteArrayView label,
             QByteArrayView value);
    void valueRow(QByteArrayView label, QByteArrayView value);
    void errorRow(QByteArrayView label, QByteArrayView value);
    void tableOpen();
    void tableClose(bool rule);
    void paragraph(QStringView text, QByteArrayView end);
    void volumeRow(double bytes, bool month);
    void indentedVolumeRow(QByteArrayView label, double bytes);
    void volumeValue(double bytes, bool month);
    // The volume row and its two indented rows, received and sent.
    void volumeRows(double total, double received, double sent, bool month);
    // Closes the value table and writes the error table of a totals row.
    void errorTable(const LogTotalsRow &row);
    // Rows 417 (or 409 to 411 for a session) come from the caller; these are the idle and
    // rate rows shared by every block.
    void idleAndRateRows(double online, double idle, double bytes, bool withLineRate);
    void errorRows(const LogTotalsRow &row, bool onlyAboveZero);
    void totalsBlock(const LogTotalsRow &row);
    // A session's paragraph: its number, date, time and name.
    void sessionParagraph(int64_t number, const MonthLogEntry &e);

    // The value forms, appended to out with the locale's marks looked up once; each gives
    // the bytes its counterpart in Format's forms gives.
    void grouped(QByteArray &out, double v) const;          // "#,##0"
    void bytesText(QByteArray &out, double count) const;    // FormatBytes
    void timeOfDay(QByteArray &out, double dayNumber) const; // "hh:mm:ss"
    void longTime(QByteArray &out, int secondOfDay) const;  // the long time form
    void durationText(QByteArray &out, double seconds) const; // duration()
    void shareText(QByteArray &out, double online, double idle) const;
    void rateText(QByteArray &out, double bytes, double online, double idle) const;
    void lineRateText(QByteArray &out, double bytes, double online, double idle) const;
    // The value in m_value, which each row's value is built in.
    QByteArrayView value(void (EvaluationReport::*form)(QByteArray &, double) const, double v);

    QString text(int32_t number) const;
    QByteArrayView textBytes(int32_t number) const;
    bool family9x() const { return m_winVersion < 4; }

    const ZLLogData &m_data;
    int32_t m_winVersion;
    int32_t m_languageIndex;
    std::array<QString, 39> m_texts;       // 400 to 438
    std::array<QByteArray, 39> m_textBytes; // the same in Windows-1252
    QString m_sent, m_received;
    QByteArray m_sentBytes, m_receivedBytes;
    QByteArray m_bytes;
    QByteArray m_value, m_label; // a row's value and label while it is written
    // The long date of the session paragraph last written, and the names as they stand in
    // the document.
    int64_t m_longDateDay = 0;
    QByteArray m_longDate;
    QHash<QString, QByteArray> m_escapedNames;
    struct Marks;
    std::shared_ptr<const Marks> m_marks;
};
