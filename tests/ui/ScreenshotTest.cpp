// Screenshots of the window framework on a real display: run by scripts/screenshots, which
// starts a virtual X display with a window manager. Skipped without BRONTEL_SCREENSHOT_DIR.
#include "UiTestSupport.h"

#include "ui/ManualMsgBoxTimer.h"

#include "services/MsgBoxCodes.h"
#include "services/Resources.h"
#include "ui/AbSplash.h"
#include "ui/frmBusy.h"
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

    // Shows a message box, photographs it (a counting one two seconds into a time-out longer
    // than that)
    // and closes it.
    void shootBox(const QString &text, int32_t style, int32_t timeout, const QString &file)
    {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            frmMsgBox1 *box = frmMsgBox1::current();
            EXPECT_TRUE(box) << file.toStdString();
            if (!box)
                return;
            if (timeout > 2)
                m_timer->fire(2);
            shoot(box, file);
            seen = true;
            box->close();
        });
        ShowMsgBox(text, style, QStringLiteral("BRONTEL"), timeout);
        EXPECT_TRUE(seen) << file.toStdString();
    }

    static QString text(int32_t n) { return AppResources().LoadResString(n); }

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

TEST_P(Screenshots, MessageBoxOfEveryButtonSetAndBusyPanel)
{
    using namespace MsgBoxCode;
    // Each button set with the program's own text for it where it has one.
    const QString aside = QStringLiteral("/home/jane/Documents/Brontel/ZLLog202612.def");
    shootBox(AppResources().sprintf(141, {aside}), OkOnly | Critical, 10,
             QStringLiteral("message-box-0.png"));
    shootBox(text(147), OkCancel | Question, 10, QStringLiteral("message-box-1.png"));
    shootBox(text(726), AbortRetryIgnore | Critical, 0, QStringLiteral("message-box-2.png"));
    shootBox(text(751), YesNoCancel | Question | DefaultButton3, 0,
             QStringLiteral("message-box-3.png"));
    shootBox(text(101), YesNo | Question, 10, QStringLiteral("message-box-4.png"));
    shootBox(text(1211), RetryCancel | Exclamation, 0, QStringLiteral("message-box-5.png"));
    shootBox(text(730), CancelHiddenOk | Information, 5, QStringLiteral("message-box-6.png"));

    // The busy panel with the log evaluation's longest step.
    frmBusy *busy = frmBusy::Show();
    busy->Label1->setText(text(435));
    busy->Label2->setText(text(438));
    busy->refresh();
    shoot(busy, QStringLiteral("busy.png"));
    frmBusy::Unload();
}

INSTANTIATE_TEST_SUITE_P(, Screenshots, ::testing::ValuesIn(kShotLanguages), shotLanguageName);

} // namespace
