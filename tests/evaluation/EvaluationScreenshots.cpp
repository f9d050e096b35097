// The evaluation window on a real display: run by scripts/screenshots. Skipped without
// BRONTEL_SCREENSHOT_DIR.
#include "../status/StatusTestSupport.h"
#include "MonthLogFile.h"

#include "evaluation/FormAuswertung.h"
#include "services/DateValue.h"

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

// One run per entry of kShotLanguages: the parameter supplies the locale, the resource library and
// the name of the picture.
class Screenshots : public StatusTest, public ::testing::WithParamInterface<ShotLanguage> {
protected:
    void SetUp() override
    {
        m_dir = qEnvironmentVariable("BRONTEL_SCREENSHOT_DIR");
        // The offscreen platform has no real display to photograph, so it is skipped like a
        // missing folder.
        if (m_dir.isEmpty() || QGuiApplication::platformName() == "offscreen")
            GTEST_SKIP() << "only under scripts/screenshots";
        StatusTest::SetUp();
        QLocale::setDefault(GetParam().locale());
        AppResources().Load(appDir() + "/" + GetParam().library);
        // Taken from the resources just loaded, so it has to follow Load.
        LanguageIndex() = LanguageNumber(AppResources());
    }
    QString m_dir;
};

TEST_P(Screenshots, EvaluationWindow)
{
    const QString logs = m_env.path("logs") + "/";
    appState().LogDirectory = logs;
    // One session of 900 seconds per month, January to June 2000; month 6 is padded to two digits
    // and gives ZLLog200006.kws.
    for (int month = 1; month <= 6; ++month) {
        MonthLogEntry e;
        e.Start = DateValue::fromDateTime(QDateTime(QDate(2000, month, 3), QTime(20, 0)));
        e.End = DateValue::addSeconds(e.Start, 900);
        e.ConnectionName = "T-Online";
        ASSERT_TRUE(writeMonthLog(
            logs + QStringLiteral("ZLLog2000%1.kws").arg(month, 2, 10, QChar('0')), {e}));
    }
    FormAuswertung *w = FormAuswertung::Show(nullptr);
    w->Check_Protokoll[1]->click();
    w->Check_Protokoll[3]->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // Exposed does not yet mean fully painted; the wait keeps events running, so pending painting
    // gets done before the picture.
    QTest::qWait(600);
    ASSERT_TRUE(saveWindowShot(w, QDir(m_dir).filePath(GetParam().file("evaluation-window.png"))));
}

INSTANTIATE_TEST_SUITE_P(, Screenshots, ::testing::ValuesIn(kShotLanguages), shotLanguageName);

} // namespace
