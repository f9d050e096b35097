/*
 * Checks the month report written as HTML, from the whole document down to the form of single
 * values. Sessions built in memory are written to a month log file and loaded again, so the report
 * gets its data the way a log on disk gives them; the result is then split into lines and
 * searched. The default locale and the loaded language resources are global to the process and
 * both shape the text, so the fixture sets them before each test, and a test that needs others
 * switches before it makes its text.
 */
#include "MonthLogFile.h"
#include "TestEnv.h"

#include "dialup/MonthLogEntry.h"
#include "evaluation/EvaluationReport.h"
#include "evaluation/lade_ZLLog.h"
#include "services/CodePage1252.h"
#include "services/DateValue.h"
#include "services/FormatPattern.h"
#include "services/Resources.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using Boxes = EvaluationReport::Boxes;

// The end is computed from the start and the length, so the two cannot disagree. The error
// counters are left as MonthLogEntry sets them, and a test fills in those it needs.
MonthLogEntry entry(const QString &name, QDateTime start, int64_t seconds, double idle, int32_t rx,
                    int32_t tx)
{
    MonthLogEntry e;
    e.Start = DateValue::fromDateTime(start);
    e.End = DateValue::addSeconds(e.Start, double(seconds));
    e.IdleSeconds = idle;
    e.ConnectionName = name;
    e.BytesReceived = rx;
    e.BytesTransmitted = tx;
    return e;
}

// Every session starts in June 2000, the month that the log's file name (200006) stands for.
QDateTime at(int day, int hh, int mm)
{
    return QDateTime(QDate(2000, 6, day), QTime(hh, mm));
}

// Three sessions of two connections: an hour with a few errors, a minute that was idle all
// through (and a name a browser must not read as markup), a 25-hour session.
QList<MonthLogEntry> threeSessions()
{
    MonthLogEntry a = entry("T-Online", at(3, 8, 0), 3725, 25, 150000, 20000);
    a.CRCErrors = 2;
    a.TimeoutErrors = 1;
    MonthLogEntry b = entry(QStringLiteral("Büro <Net>"), at(12, 20, 15), 60, 60, 512, 100);
    MonthLogEntry c = entry("T-Online", at(20, 23, 30), 90000, 0, 5000000, 300000);
    c.FramingErrors = 4;
    c.HardwareOverrunErrors = 1;
    c.HardwareOverrunErrors2 = 1;
    c.AlignmentErrors = 3;
    c.BufferOverrunErrors = 2;
    return {c, a, b}; // not in time order: the last session is the latest, not the last line
}

// Splitting at CR LF leaves an empty string after the final line end; it is checked and dropped,
// so indexes and counts from the end refer to real lines. A lone LF does not split and would stay
// inside a line.
QStringList lines(const QByteArray &cp1252)
{
    QStringList out = fromCp1252(cp1252).split(QStringLiteral("\r\n"));
    EXPECT_EQ(out.takeLast(), QString()); // the last line has its CR LF too
    return out;
}

class EvaluationReportTest : public ::testing::Test {
protected:
    // A test may leave a German or Arabic locale behind, so the default is set again here and not
    // once for the whole program.
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        language("English");
    }
    void TearDown() override { AppResources().Unload(); }

    // ASSERT_TRUE returns from this helper alone: after a failed load the calling test still goes
    // on, with the failure recorded.
    void language(const char *name)
    {
        AppResources().Load(appDir() + "/BR_" + name + ".rcc");
        ASSERT_TRUE(AppResources().isLoaded());
    }

    // EXPECT and not ASSERT, because gtest's fatal assertions can only be used in functions that
    // return void.
    ZLLogData read(const QList<MonthLogEntry> &entries)
    {
        const QString path = env.path("ZLLog200006.kws");
        EXPECT_TRUE(writeMonthLog(path, entries));
        ZLLogData data;
        EXPECT_EQ(lade_ZLLog(path, data), 0);
        return data;
    }

    QStringList report(const ZLLogData &data, const Boxes &boxes, int32_t winVersion = 5,
                       int32_t languageIndex = 1)
    {
        // The path is text for the report to show; the data were read from the file in env, so
        // nothing has to exist at this one.
        return lines(EvaluationReport::write(data, boxes, QStringLiteral("/logs/ZLLog200006.kws"),
                                             winVersion, languageIndex));
    }

    TestEnv env;
};

TEST_F(EvaluationReportTest, WholeReportOfThreeSessions)
{
    QFile f(fixturePath("report/three_sessions.htm"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray expected = toCp1252(QString::fromUtf8(f.readAll()));
    // The fixture is kept in UTF-8 with plain LF ends. Saved with CR LF it would end up with CR CR
    // LF here, and every line would differ.
    expected.replace("\n", "\r\n");

    const QByteArray written =
        EvaluationReport::write(read(threeSessions()), {true, true, true, true},
                                QStringLiteral("/var/log/brontel & co/ZLLog200006.kws"), 5, 1);
    // Line by line first, for a readable failure; then every byte.
    const QStringList want = lines(expected), got = lines(written);
    // The shorter length bounds the loop, so a missing or extra line is reported by the size check
    // below and not by an index out of range.
    for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i)
        ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
    EXPECT_EQ(got.size(), want.size());
    EXPECT_EQ(written, expected);
    EXPECT_FALSE(written.contains("\n\n"));
    EXPECT_EQ(written.count("\n"), written.count("\r\n"));
    EXPECT_TRUE(written.contains("B\xFCro &lt;Net&gt;")); // Windows-1252, escaped
}

TEST_F(EvaluationReportTest, RowsOfTheWindowsFamilies)
{
    const ZLLogData data = read(threeSessions());
    struct Case {
        int32_t winVersion;
        int glossaryRows;
        int monthErrorRows;
        QString lastSessionLast;
    };
    // The families part at version 4: 1 and 3 get the long list of errors, 4 and 5 the short one
    // that ends in "Other errors".
    for (const Case &c : {Case{1, 7, 7, "Serial overruns"}, Case{3, 7, 7, "Serial overruns"},
                          Case{4, 5, 5, "Other errors"}, Case{5, 5, 5, "Other errors"}}) {
        SCOPED_TRACE(c.winVersion);
        // One report object writes the four sections in turn. The counts below hold only if take()
        // hands out the text and leaves nothing of it for the next section.
        EvaluationReport r(data, c.winVersion, 1);
        r.WriteGlossary();
        EXPECT_EQ(lines(r.take()).count("<tr>"), c.glossaryRows);

        r.WriteMonthSummary();
        const QStringList month = lines(r.take());
        // The connection rows use the error row's lead too: two of them here.
        EXPECT_EQ(month.count(R"(<tr><th width="5%" valign="top" align="left"></th>)"),
                  c.monthErrorRows + 2);
        EXPECT_EQ(month.filter("Framing errors").size(), c.winVersion < 4 ? 1 : 0);

        r.WriteLastSession();
        const QStringList last = lines(r.take());
        EXPECT_EQ(last.filter(R"(<th width="45%")").size(), c.winVersion < 4 ? 7 : 6);
        // The row of the last error counter is the fourth line from the end; a change to the
        // section's closing lines moves it.
        EXPECT_TRUE(last[last.size() - 4].contains(">" + c.lastSessionLast + "<"));

        // Per session only the counters above 0; framing (4) shows on the 9x family only.
        r.WriteAllSessions();
        const QStringList all = lines(r.take());
        EXPECT_EQ(all.filter("Framing errors").size(), c.winVersion < 4 ? 1 : 0);
        EXPECT_EQ(all.filter("Serial overruns").size(), c.winVersion < 4 ? 1 : 0);
        // Only the first session has a timeout, so one row is expected on either family.
        EXPECT_EQ(all.filter("Timeouts").size(), 1);
    }
}

TEST_F(EvaluationReportTest, ContentsListOnlyForMoreThanOneSection)
{
    const ZLLogData data = read(threeSessions());
    // The order of the boxes shows in the anchors: the first stands for the last session, the
    // second for the month, the fourth for the list of all sessions.
    const QStringList one = report(data, {false, true, false, false});
    EXPECT_FALSE(one.contains("<hr><ul>"));
    EXPECT_EQ(
        one[8],
        R"(<h1 align="center"><font face="Tahoma" color="#800080">VANTORIS AG - BRONTEL</font></h1>)");
    EXPECT_TRUE(one[9].contains(R"(<a name="monat">)"));

    struct Case {
        int32_t languageIndex;
        QString title;
    };
    for (const Case &c : {Case{1, "Directory"}, Case{2, "Inhaltsverzeichnis"}, Case{3, "???"}}) {
        const QStringList two = report(data, {true, false, false, true}, 5, c.languageIndex);
        EXPECT_TRUE(two[9].contains(">" + c.title + "</font></a></h3>")) << two[9].toStdString();
        ASSERT_EQ(two[10], "<hr><ul>");
        EXPECT_TRUE(two[11].contains(R"(href="#letzte_Sitzung")"));
        EXPECT_TRUE(two[12].contains(R"(href="#Einzelaufstellung")"));
        EXPECT_EQ(two[13], "</ul><hr>");
        // indexOf with a regular expression matches a list entry as a whole, hence the .* on both
        // sides.
        const qsizetype last = two.indexOf(QRegularExpression(".*name=\"letzte_Sitzung\".*"));
        const qsizetype all = two.indexOf(QRegularExpression(".*name=\"Einzelaufstellung\".*"));
        EXPECT_TRUE(last > 13 && all > last);
        // Three headings: the contents list's own and one for each of the two sections.
        EXPECT_EQ(two.filter(R"(<h3 align="center"><a name=")").size(), 3);
    }
}

TEST_F(EvaluationReportTest, ThreeConnectionsInTheSummaries)
{
    // Four sessions but three connections: A comes back on the fourth day and must join its first
    // entry, so the numbers stay A 1, B 2, C 3.
    const ZLLogData data =
        read({entry("A", at(1, 1, 0), 10, 0, 1, 1), entry("B", at(2, 1, 0), 10, 0, 1, 1),
              entry("C", at(3, 1, 0), 10, 0, 1, 1), entry("A", at(4, 1, 0), 10, 0, 1, 1)});
    const QStringList doc = report(data, {false, true, true, false});
    EXPECT_EQ(doc.filter(" Sitzungen</strong>").size(), 3);
    EXPECT_TRUE(doc.contains(
        R"(<th width="45%" valign="top" align="left"><font face="Tahoma" size="2">3. C</font></th>)"));
    for (const char *block :
         {"( #1 ) -- A</font></p>", "( #2 ) -- B</font></p>", "( #3 ) -- C</font></p>"})
        EXPECT_EQ(doc.filter(block).size(), 1) << block;
}

TEST_F(EvaluationReportTest, SessionOfNoLength)
{
    // Zero online seconds: no share of nothing, no negative idle time, the bytes per second.
    const ZLLogData data = read({entry("Z", at(5, 10, 0), 0, 0, 300, 200)});
    const QStringList doc = report(data, {true, true, true, true});
    const QString text = doc.join("\n");
    EXPECT_FALSE(text.contains("-00:00")) << text.toStdString();
    EXPECT_FALSE(text.contains("nan", Qt::CaseInsensitive));
    EXPECT_FALSE(text.contains("inf", Qt::CaseInsensitive));
    EXPECT_EQ(doc.filter("<strong>0.00%</strong>").size(), 4);
    // 300 + 200 bytes count as sent within one second, the least a rate is divided by; as bits
    // that is 500 * 8 = 4000.
    EXPECT_EQ(doc.filter("<strong>500 Byte/s</strong>").size(), 4);
    EXPECT_EQ(doc.filter("<strong>4000.00 bps</strong>").size(), 1);
}

TEST_F(EvaluationReportTest, ValueForms)
{
    EXPECT_EQ(EvaluationReport::duration(59), "00:00:59");
    EXPECT_EQ(EvaluationReport::duration(86399), "23:59:59");
    // Hours run on past a day and are not cut to two digits.
    EXPECT_EQ(EvaluationReport::duration(86400), "24:00:00");
    EXPECT_EQ(EvaluationReport::duration(30 * 3600 + 61), "30:01:01");
    EXPECT_EQ(EvaluationReport::duration(1000 * 3600), "1000:00:00");
    // Length equal to idle: one second less idle, the rate per one second.
    EXPECT_EQ(EvaluationReport::shownIdle(60, 60), 59);
    EXPECT_EQ(EvaluationReport::activeSeconds(60, 60), 1);
    // The share uses the shortened idle time: 59 of 60 seconds is 98.33%.
    EXPECT_EQ(EvaluationReport::idleShare(60, 60), "98.33%");
    EXPECT_EQ(EvaluationReport::rate(2048, 60, 60), "2.00kB/s");
    // 100 bytes are 800 bits, over the 20 - 10 = 10 seconds that were not idle.
    EXPECT_EQ(EvaluationReport::lineRate(100, 20, 10), "80.00 bps");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(EvaluationReport::idleShare(60, 60), "98,33%");
    EXPECT_EQ(EvaluationReport::lineRate(100, 20, 10), "80,00 bps");
    EXPECT_EQ(EvaluationReport::duration(30 * 3600 + 61), "30:01:01");
}

TEST_F(EvaluationReportTest, GermanReportInItsCodePage)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    language("German");
    const QByteArray doc = EvaluationReport::write(read(threeSessions()), {true, true, true, true},
                                                   QStringLiteral("/logs/Ä€.kws"), 5, 2);
    EXPECT_TRUE(doc.contains("<title>VANTORIS AG - BRONTEL</title>"));
    EXPECT_TRUE(doc.contains("charset=windows-1252"));
    // The literal is split because b is a hexadecimal digit and would otherwise be read as part of
    // the \xFC escape.
    EXPECT_TRUE(doc.contains(">Monats\xFC"
                             "bersicht</font></a></h3>"));
    EXPECT_TRUE(doc.contains(">Inhaltsverzeichnis</font></a></h3>"));
    EXPECT_TRUE(doc.contains("/logs/\xC4\x80.kws")); // the euro sign's own byte
    // The sum of both directions over the three sessions: 170000 + 612 + 5300000, with German
    // group separators.
    EXPECT_TRUE(doc.contains("(5.470.612 Byte)"));
    // In UTF-8 both Ä and ü start with the byte C3, so one left unconverted would show here.
    EXPECT_FALSE(doc.contains("\xC3")); // no UTF-8
}

TEST_F(EvaluationReportTest, ANameOutsideTheCodePageIsWrittenAsCharacterReferences)
{
    const QList<MonthLogEntry> entries = {
        entry(QString::fromUtf8("Москва <1>"), at(3, 0, 5), 600, 3, 1500, 100)};
    const QByteArray doc =
        EvaluationReport::write(read(entries), {true, true, true, true},
                                QString::fromUtf8("/logs/Журнал.kws"), 5, 1);
    // М is U+041C, 1052 in decimal. The name's own < is escaped too, while the & of the references
    // must stay as it is, or a browser would show the number and not the letter.
    EXPECT_TRUE(doc.contains("&#1052;&#1086;&#1089;&#1082;&#1074;&#1072; &lt;1&gt;"));
    EXPECT_TRUE(doc.contains("/logs/&#1046;&#1091;&#1088;&#1085;&#1072;&#1083;.kws"));
    EXPECT_FALSE(doc.contains("??"));
}

TEST_F(EvaluationReportTest, SessionDatesTimesAndDurationsInTheLocalesForms)
{
    // The list of all sessions lays out dates, times and durations itself: they are the
    // locale's forms (AM/PM, "." between the hours and minutes, digits of another script).
    // Two sessions a day apart, one of a second short of a day, one past midnight of 25 h.
    const QList<MonthLogEntry> entries = {entry("Büro", at(3, 0, 5), 86399, 3, 1500, 100),
                                          entry("Büro", at(4, 13, 7), 90061, 25.5, 10, 10)};
    for (const char *name : {"en_US", "fi_FI", "de_DE", "ar_EG", "ja_JP"}) {
        SCOPED_TRACE(name);
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        const ZLLogData data = read(entries);
        const QStringList doc = report(data, {false, false, false, true});
        const QLocale locale;
        for (int k = 0; k < 2; ++k) {
            // UTC has no clock changes, so no start can fall into an hour that is skipped.
            const QDateTime start = DateValue::toDateTime(entries[k].Start, Qt::UTC);
            const QString paragraph =
                QStringLiteral(R"(<p align="left"><font face="Tahoma" color="#000080"># %1 - )")
                    .arg(k + 1) +
                locale.toString(start.date(), QLocale::LongFormat) + " - " +
                DefaultText(start.time()) + " -> Büro</font></p>";
            // The expected text goes through the same conversion as the report and back, so that
            // letters the code page lacks are character references on both sides of the
            // comparison.
            EXPECT_TRUE(doc.contains(fromCp1252(toCp1252Html(paragraph))))
                << paragraph.toStdString();
        }
        // The two lengths and the two idle times of the sessions. Each has to be found exactly
        // once, so the four values must differ in their printed form too.
        for (double seconds : {86399.0, 90061.0, 3.0, 25.5}) {
            // Digits outside the code page are character references: every duration reads
            // as itself.
            const QString value = fromCp1252(toCp1252Html(EvaluationReport::duration(seconds)));
            EXPECT_EQ(doc.filter("<strong>" + value + "</strong>").size(), 1) << seconds;
        }
        // A question mark is what a character lost in the conversion would leave; the text
        // expected here has none of its own.
        EXPECT_TRUE(doc.filter(QRegularExpression(QStringLiteral("[?]"))).isEmpty());
    }
}

} // namespace
