// Screenshots of the window framework on a real display: run by scripts/screenshots, which
// starts a virtual X display with a window manager. Skipped without BRONTEL_SCREENSHOT_DIR.
#include "UiTestSupport.h"

#include "ui/ManualMsgBoxTimer.h"

#include "services/Resources.h"
#include "ui/AbSplash.h"
#include "ui/MsgBox.h"
#include "ui/SkinnedWindow.h"
#include "ui/TabStrip.h"
#include "ui/frmMsgBox1.h"
#include "ui/frmTip.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

class Screenshots : public ::testing::TestWithParam<ShotLanguage> {
protected:
    void SetUp() override
    {
        m_dir = qEnvironmentVariable("BRONTEL_SCREENSHOT_DIR");
        if (m_dir.isEmpty() || QGuiApplication::platformName() == "offscreen")
            GTEST_SKIP() << "only under scripts/screenshots";
        AppResources().Load(appDir() + "/" + GetParam().library);
        QLocale::setDefault(GetParam().locale());
        // Silent; the sound backend would also outlive the application at exit.
        ProcessInstance<SoundOutput>::set(std::make_unique<RecordingSoundOutput>());
        auto timer = std::make_unique<ManualMsgBoxTimer>();
        m_timer = timer.get();
        ProcessInstance<MsgBoxTimer>::set(std::move(timer));
    }
    void TearDown() override
    {
        ProcessInstance<MsgBoxTimer>::reset();
        ProcessInstance<SoundOutput>::reset();
        AppResources().Unload();
        QLocale::setDefault(QLocale::c());
    }

    // Lets the window manager map and frame the window, then photographs its frame.
    void shoot(QWidget *w, const QString &file)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        QTest::qWait(600);
        ASSERT_TRUE(saveWindowShot(w, QDir(m_dir).filePath(GetParam().file(file))));
    }

    TestEnv m_env;
    QString m_dir;
    ManualMsgBoxTimer *m_timer = nullptr;
};

TEST_P(Screenshots, SkinnedWindowMessageBoxAboutBox)
{
    // A skinned window with a tab strip, its texts the same in every language.
    if (*GetParam().suffix == '\0') {
        auto *w = new SkinnedWindow(QStringLiteral("FormDetails1"));
        w->setWindowTitle(QStringLiteral("Connection details"));
        w->resize(420, 260);
        auto *top = new RegisterHeader(w->picBody);
        top->setGeometry(8, 8, 404, 21);
        QList<RegisterPage *> pages;
        for (int i = 0; i < 3; ++i) {
            auto *p = new RegisterPage(w->picBody, i);
            p->resize(404, 190);
            pages << p;
        }
        auto *text = new QLabel(QStringLiteral("Bytes received: 1,204,311\nBytes sent: 96,110\n"
                                               "Online: 00:42:17"),
                                pages[0]);
        text->move(16, 16);
        RegisterInit(w, 0, QStringLiteral("&General,&Traffic,&Errors"));
        w->open();
        RegisterPaint(w);
        shoot(w, "skinned-window.png");
        w->close();
    }

    // A message box three seconds into its countdown.
    QTimer::singleShot(0, [this] {
        for (int i = 0; i < 3; ++i)
            m_timer->fire();
        shoot(frmMsgBox1::current(), "message-box.png");
        m_timer->fire(8);
    });
    ShowMsgBox(AppResources().LoadResString(730), 49, QStringLiteral("BRONTEL"), 10);

    // The tip of the day.
    auto *tip = new frmTip;
    tip->open();
    shoot(tip, "tip.png");
    tip->close();

    // The about box, with the program's title.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("Brontel");
    QString user = QStringLiteral("Jane Doe"), info = QStringLiteral("Example Ltd.");
    AbSplash *about = AbSplash::About(nullptr, user, info);
    shoot(about, "about-box.png");
    about->close();
    QCoreApplication::setApplicationName(name);
}

INSTANTIATE_TEST_SUITE_P(, Screenshots, ::testing::ValuesIn(kShotLanguages), shotLanguageName);

} // namespace
