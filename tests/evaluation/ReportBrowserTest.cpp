// The report in a real browser: headless Chromium parses a German report and dumps its
// document; with BRONTEL_SCREENSHOT_DIR set it also photographs the rendered page.
#include "MonthLogFile.h"
#include "TestEnv.h"

#include "evaluation/EvaluationReport.h"
#include "evaluation/lade_ZLLog.h"
#include "services/DateValue.h"
#include "services/Resources.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QString chromium()
{
    for (const char *name : {"chromium-headless-shell", "chromium", "chromium-browser"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    for (const char *path :
         {"/usr/lib/chromium/chromium-headless-shell", "/usr/lib/chromium/headless_shell"})
        if (QFileInfo(QString::fromLatin1(path)).isExecutable())
            return QString::fromLatin1(path);
    return {};
}

MonthLogEntry entry(const QString &name, int day, int64_t seconds, int32_t rx, int32_t tx)
{
    MonthLogEntry e;
    e.Start = DateValue::fromDateTime(QDateTime(QDate(2000, 6, day), QTime(9, 30)));
    e.End = DateValue::addSeconds(e.Start, double(seconds));
    e.IdleSeconds = 12;
    e.ConnectionName = name;
    e.BytesReceived = rx;
    e.BytesTransmitted = tx;
    e.CRCErrors = 1;
    return e;
}

class ReportBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_browser = chromium();
        if (m_browser.isEmpty())
            GTEST_SKIP() << "no headless Chromium (scripts/setup installs chromium-headless-shell)";
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        AppResources().Load(appDir() + "/BR_German.rcc");
    }
    void TearDown() override { AppResources().Unload(); }

    // Runs the browser on the page with the extra arguments; its standard output.
    QByteArray run(const QString &page, const QStringList &args)
    {
        QProcess p;
        p.setProgram(m_browser);
        p.setArguments(QStringList{"--headless", "--no-sandbox", "--disable-gpu",
                                   "--disable-background-networking", "--no-first-run",
                                   "--user-data-dir=" + env.path("chromium-profile")} +
                       args + QStringList{QUrl::fromLocalFile(page).toString()});
        p.start();
        EXPECT_TRUE(p.waitForFinished(120000)) << "the browser did not finish";
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    }

    TestEnv env;
    QString m_browser;
};

TEST_F(ReportBrowserTest, GermanReportParsesWithItsTablesRowsAndUmlauts)
{
    const QString log = env.path("Protokolle/ZLLog200006.kws");
    ASSERT_TRUE(
        writeMonthLog(log, {entry(QStringLiteral("Büro <b>Netz</b>"), 3, 3600, 90000, 8000),
                            entry("T-Online", 12, 600, 4000, 900),
                            entry(QStringLiteral("Büro <b>Netz</b>"), 20, 7200, 120000, 9000)}));
    ZLLogData data;
    ASSERT_EQ(lade_ZLLog(log, data), 0);
    const QByteArray report =
        EvaluationReport::write(data, {true, true, true, true},
                                QStringLiteral("/home/jörg/Protokolle €/ZLLog200006.kws"), 5, 2);
    const QString page = env.path("tmp_Brontel.htm");
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(report);
    f.close();

    const QString dom = QString::fromUtf8(run(page, {"--dump-dom"}));
    ASSERT_FALSE(dom.isEmpty());
    // Every table and row of the file is one of the document; the rows a table opening
    // starts stay empty rows.
    EXPECT_EQ(dom.count("<table"), report.count("<table"));
    EXPECT_EQ(dom.count(QRegularExpression("<tr[ >]")), report.count("<tr>"));
    EXPECT_EQ(dom.count("<a name="), 5); // the contents list and the four sections
    // Read in the declared code page: umlauts and the euro sign are themselves.
    EXPECT_TRUE(dom.contains(QStringLiteral(">Monatsübersicht</font>")));
    EXPECT_TRUE(dom.contains(QStringLiteral(">Übersicht je Verbindung</font>")));
    EXPECT_TRUE(dom.contains(QStringLiteral("/home/jörg/Protokolle €/ZLLog200006.kws")));
    EXPECT_TRUE(dom.contains(QStringLiteral("Pufferüberläufe")));
    // A connection name is text, never markup.
    EXPECT_TRUE(dom.contains(QStringLiteral("Büro &lt;b&gt;Netz&lt;/b&gt;")));
    EXPECT_FALSE(dom.contains("<b>"));
    EXPECT_EQ(dom.count(" Sitzungen</strong>"), 2);

    const QString shots = qEnvironmentVariable("BRONTEL_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        const QString png = QDir(shots).filePath("evaluation-report.png");
        run(page, {"--screenshot=" + png, "--window-size=1000,1400", "--hide-scrollbars"});
        EXPECT_TRUE(QFileInfo(png).size() > 0);
    }
}

} // namespace
