// Every window and page in English and German: each text fits the room its control gives it,
// and no two controls of a page overlap unless one holds the other; no two access keys share
// a letter; Tab follows the layout.
#include "../nettools/NetToolsTestSupport.h"
#include "../settings/SettingsTestSupport.h"
#include "DetailsRecord.h"
#include "SimDialupSupport.h"
#include "KeyCheck.h"
#include "TestEnv.h"
#include "TextFit.h"

#include "dialup/RASEngine.h"
#include "evaluation/FormAuswertung.h"
#include "mail/FormKontoEigenschaften.h"
#include "nettools/FormIPtool.h"
#include "nettools/FormPing.h"
#include "nettools/TcpipTuningPage.h"
#include "nettools/ToolDial.h"
#include "nettools/WhoisPage.h"
#include "platform/media/SoundOutput.h"
#include "platform/screen/FakeWindowManager.h"
#include "platform/screen/ScreenList.h"
#include "platform/system/TimeZoneInformation.h"
#include "platform/tray/NotificationArea.h"
#include "services/AppState.h"
#include "services/ListImport.h"
#include "services/Resources.h"
#include "services/ScramblePassword.h"
#include "services/SettingsStore.h"
#include "services/frmSprachen.h"
#include "settings/FormOption.h"
#include "settings/MailPage.h"
#include "settings/NewLauncherDialog.h"
#include "settings/StartListPage.h"
#include "shell/StartList.h"
#include "status/FormAlert.h"
#include "status/FormAnzeige1.h"
#include "status/FormDetails1.h"
#include "status/RateLeds.h"
#include "timetools/FormTime.h"
#include "ui/AbSplash.h"
#include "ui/FormList.h"
#include "ui/ManualMsgBoxTimer.h"
#include "ui/MsgBox.h"
#include "ui/RecordingZoomAnimator.h"
#include "ui/TabStrip.h"
#include "ui/UiFont.h"
#include "ui/UiHooks.h"
#include "ui/frmBusy.h"
#include "ui/frmMsgBox1.h"
#include "ui/frmTip.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

class NoWaitRateLeds : public RateLedsHost {
public:
    void pause(int) override {}
};

class EveryTextFits : public ::testing::TestWithParam<ShotLanguage> {
protected:
    void SetUp() override
    {
        const ShotLanguage &lang = GetParam();
        // A desktop font none of the windows' designs name: whatever shows in it depends on
        // the desktop.
        m_desktopFont = QApplication::font();
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
        QLocale::setDefault(lang.locale());
        ProcessInstance<AppState>::reset();
        UiHooks::reset();
        ProcessInstance<WindowManager>::set(std::make_unique<FakeWindowManager>());
        ProcessInstance<ZoomAnimator>::set(std::make_unique<RecordingZoomAnimator>());
        ProcessInstance<ScreenList>::set(std::make_unique<FakeScreenList>(
            QList<ScreenInfo>{{1, QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 738)}}, 1));
        ProcessInstance<SoundOutput>::set(std::make_unique<RecordingSoundOutput>());
        ProcessInstance<RateLedsHost>::set(std::make_unique<NoWaitRateLeds>());
        auto timer = std::make_unique<ManualMsgBoxTimer>();
        m_boxTimer = timer.get();
        ProcessInstance<MsgBoxTimer>::set(std::move(timer));
        ProcessInstance<ToolDialLine>::set(std::make_unique<OnlineLine>());
        NotificationArea::set(std::make_unique<RecordingNotificationArea>());
        ASSERT_NO_FATAL_FAILURE(useSimDialup("entry \"T-Online\" number 0191011\n"
                                             "entry \"Arcor\" number 01070 password geheim\n"));
        AppResources().Load(appDir() + QLatin1Char('/') + QLatin1String(lang.library));
        ASSERT_TRUE(AppResources().isLoaded());
        LanguageIndex() = LanguageNumber(AppResources());
        // The lists the program imports from its list file at the first start: every city,
        // every time server.
        int32_t all = 0;
        QString file = appDir() + QStringLiteral("/BRRES.VNR");
        ASSERT_GT(CreateRegistryList(all, file), 0);
    }

    void TearDown() override
    {
        closeAll();
        setFormPingPage(2, {});
        setFormPingPage(3, {});
        setMsgBoxSink(nullptr);
        AppResources().Unload();
        NotificationArea::reset();
        ProcessInstance<ToolDialLine>::reset();
        ProcessInstance<MsgBoxTimer>::reset();
        ProcessInstance<RASEngine>::reset();
        ProcessInstance<DialupService>::reset();
        ProcessInstance<RateLedsHost>::reset();
        ProcessInstance<SoundOutput>::reset();
        ProcessInstance<ScreenList>::reset();
        ProcessInstance<ZoomAnimator>::reset();
        ProcessInstance<WindowManager>::reset();
        UiHooks::reset();
        ProcessInstance<AppState>::reset();
        QLocale::setDefault(QLocale::c());
        QApplication::setFont(m_desktopFont);
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    static void closeAll()
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            windows << w;
        for (const QPointer<QWidget> &w : windows)
            delete w.data(); // an owned window may have gone with its owner
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Looks at what the window shows now.
    void look(QWidget *window, const QString &name, const QString &page = QString())
    {
        ASSERT_TRUE(window);
        settle();
        for (const QString &f : m_check(window, name, page.isEmpty() ? QStringLiteral("-") : page))
            if (!m_findings.contains(f))
                m_findings << f;
        ++m_looks;
    }

    // Brings page i of the window's tab strip to the front as a person does: Alt with the
    // tab's access key, else a click on the tab.
    static void selectByItsTab(QWidget *window, const RegisterPage *page)
    {
        const TabStrip::Caption cap = TabStrip::pageCaption(page);
        QWidget *focus = window->focusWidget() ? window->focusWidget() : window;
        if (cap.accessKey > 0 && cap.accessKey <= cap.text.size()) {
            QTest::keyClick(focus, Qt::Key(cap.text[cap.accessKey - 1].toUpper().unicode()),
                            Qt::AltModifier);
        } else {
            auto *header = window->findChild<RegisterHeader *>();
            const double cell = TabStrip::cellWidth(header->width(), RegisterCount(window));
            QTest::mouseClick(header, Qt::LeftButton, {},
                              QPoint(int(cell * (page->index() + 0.5)), header->height() / 2));
        }
    }

    // Looks at every page of a window with a tab strip, each reached by its tab.
    void lookAtPages(QWidget *window, const QString &name,
                     const std::function<void(int)> &onPage = {})
    {
        ASSERT_TRUE(window);
        const int n = RegisterCount(window);
        ASSERT_GT(n, 0) << name.toStdString();
        const QList<RegisterPage *> pages = window->findChildren<RegisterPage *>();
        window->activateWindow();
        settle();
        auto pageOf = [&](int i) -> const RegisterPage * {
            for (const RegisterPage *p : pages)
                if (p->index() == i && p->isEnabled())
                    return p;
            return nullptr;
        };
        for (int i = 0; i < n; ++i) {
            // The page that shows first is reached by its tab from another one.
            if (const RegisterPage *other = pageOf((i + 1) % n);
                i == RegisterSelected(window) && other)
                selectByItsTab(window, other);
            if (const RegisterPage *p = pageOf(i)) {
                selectByItsTab(window, p);
                EXPECT_EQ(RegisterSelected(window), i) << name.toStdString() << ": its tab " << i;
            }
            RegisterSelect(window, i);
            if (onPage)
                onPage(i);
            QString caption;
            for (const RegisterPage *p : pages)
                if (p->index() == i)
                    caption = TabStrip::pageCaption(p).text;
            look(window, name, caption);
        }
    }

    // Looks at the details of a saved connection record.
    void lookAtDetails()
    {
        storeDetailsRecord();
        appState().OnlineFlag = true;
        Details_Aktualisieren(true);
        appState().OnlineFlag = false;
        look(FormDetails1::current(), QStringLiteral("FormDetails1"));
        closeAll();
    }

    // Runs while a modal message box of the program waits, then answers it.
    void lookAtBox(const QString &text, int32_t style, int32_t timeout, const QString &name)
    {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            frmMsgBox1 *box = frmMsgBox1::current();
            EXPECT_TRUE(box) << name.toStdString();
            if (!box)
                return;
            // The first second shows the widest count.
            if (timeout > 0)
                m_boxTimer->fire(1);
            look(box, QStringLiteral("frmMsgBox1"), name);
            seen = true;
            box->close();
        });
        ShowMsgBox(text, style, QStringLiteral("BRONTEL"), timeout);
        EXPECT_TRUE(seen) << name.toStdString();
    }

    static QString text(int32_t n) { return AppResources().LoadResString(n); }

    // Opens every window and page in turn and looks at each with check.
    void lookAtEveryWindow(
        const std::function<QStringList(QWidget *, const QString &, const QString &)> &check);

    void expectNoFindings()
    {
        EXPECT_GT(m_looks, 30);
        EXPECT_TRUE(m_findings.isEmpty()) << m_findings.size() << " findings:\n"
                                          << m_findings.join(QLatin1Char('\n')).toStdString();
    }

    QFont m_desktopFont;
    TestEnv m_env;
    ManualMsgBoxTimer *m_boxTimer = nullptr;
    std::function<QStringList(QWidget *, const QString &, const QString &)> m_check;
    QStringList m_findings;
    int m_looks = 0;
};

TEST_P(EveryTextFits, InEveryWindowAndPage)
{
    for (const char *face : {"Tahoma", "MS Sans Serif", "Arial", "Courier New"}) {
        const QString family = QFontInfo(designFont(QString::fromLatin1(face), 8.25)).family();
        EXPECT_TRUE(family.startsWith(QLatin1String("Liberation")))
            << face << " comes out as " << family.toStdString()
            << ": the check measures with the Liberation fonts (fonts-liberation, scripts/setup)";
    }
    lookAtEveryWindow(&TextFit::check);
    expectNoFindings();
}

// A tab, a control of the page showing or a control of the whole window: no two of them
// answer one Alt+letter, where the program's language library gives either text.
TEST_P(EveryTextFits, NoTwoAccessKeysOfAPageShareALetter)
{
    lookAtEveryWindow(&KeyCheck::accessKeys);
    expectNoFindings();
}

// Tab goes through the controls of every window and page in reading order.
TEST_P(EveryTextFits, TabFollowsTheLayout)
{
    lookAtEveryWindow(&KeyCheck::tabOrder);
    expectNoFindings();
}

// Where the header's tabs draw a caption's letters: each within its tab, none at its edges
// or at the header's foot (where a caption too large for its tab shows cut).
QStringList tabCaptionsOutside(const RegisterHeader *h, const QString &windowName)
{
    QStringList findings;
    const QImage &img = h->picture();
    const int n = RegisterCount(h->window());
    const double c = TabStrip::cellWidth(h->width(), n);
    for (int i = 0; i < n; ++i) {
        const int x0 = qRound(c * i), x1 = qRound(c * (i + 1));
        for (int y = 4; y < img.height(); ++y)
            for (int x = x0 + 2; x <= x1 - 2; ++x) {
                const bool edge = x == x0 + 2 || x == x1 - 2 || y == img.height() - 1;
                if (edge && qGray(img.pixel(x, y)) < 160) {
                    findings << QStringLiteral("%1: tab %2's caption reaches %3,%4")
                                    .arg(windowName)
                                    .arg(i)
                                    .arg(x)
                                    .arg(y);
                    x = x1;
                    y = img.height();
                }
            }
    }
    return findings;
}

// With Qt's scaling off on a screen of 192 dpi (the dpi192 run of this test), the windows
// keep their design sizes, and their texts keep to them as at 96 dpi: every text of the
// details window, the about box and a settings page, and the tab captions.
TEST_P(EveryTextFits, TextsKeepToTheirWindowsAtEveryFontResolution)
{
    if (qEnvironmentVariableIsSet("QT_FONT_DPI")) {
        ASSERT_EQ(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()),
                  qEnvironmentVariableIntValue("QT_FONT_DPI"));
    }
    m_check = &TextFit::check;
    lookAtDetails();
    {
        QString user = QStringLiteral("Jane Doe"), info = QStringLiteral("Example Ltd.");
        look(AbSplash::About(nullptr, user, info), QStringLiteral("AbSplash"));
        closeAll();
    }
    appState().MarkerOption = "4";
    FormOption::Show(nullptr);
    FormOption *w = FormOption::current();
    ASSERT_TRUE(w);
    look(w, QStringLiteral("FormOption"), QStringLiteral("display"));
    for (const RegisterHeader *h : w->findChildren<RegisterHeader *>())
        m_findings << tabCaptionsOutside(h, QStringLiteral("FormOption"));
    EXPECT_EQ(m_looks, 3);
    EXPECT_TRUE(m_findings.isEmpty()) << m_findings.join(QLatin1Char('\n')).toStdString();
}

void EveryTextFits::lookAtEveryWindow(
    const std::function<QStringList(QWidget *, const QString &, const QString &)> &check)
{
    m_check = check;
    // The window framework's boxes: every button set and icon (6: the offline exit question's
    // Cancel and hidden OK, style 70), each button as the default counting down, with a month
    // log's file name, and a text too tall for the label while Cancel counts down.
    const int icons[] = {0, 16, 32, 48, 64, 48, 64};
    const QString aside = AppResources().sprintf(
        141, {QStringLiteral("/home/jane.doe/Documents/Brontel/ZLLog202612.def")});
    for (int buttons = 0; buttons <= 6; ++buttons)
        for (int defaultButton : {0, 256, 512})
            lookAtBox(aside, buttons | icons[buttons] | defaultButton, 10,
                      QStringLiteral("buttons %1, default %2").arg(buttons).arg(defaultButton));
    QStringList lines;
    for (int n = 1200; n <= 1212; ++n)
        lines << text(n);
    lookAtBox(lines.join(QStringLiteral("\r\n")), 16 | 1 | 256, 10,
              QStringLiteral("long text, Cancel counting down"));
    // The mail notifier's offer to start the mail program with the last summary.
    const QString summary = text(155) + QStringLiteral("2") + text(152) + QStringLiteral("\r\n") +
                            QStringLiteral("01.Hello") + text(153) + QStringLiteral("Bernd Kurz") +
                            QStringLiteral("\r\n") + text(154) + QStringLiteral("\r\n(") +
                            text(1211) + QLatin1Char(')');
    lookAtBox(text(751) + QStringLiteral("\r\n") + summary, 4 | 256, 0,
              QStringLiteral("mail summary"));

    // The language choice, over the libraries beside the program.
    {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *choice = qobject_cast<frmSprachen *>(w); choice && choice->isVisible()) {
                    look(choice, QStringLiteral("frmSprachen"));
                    seen = true;
                    choice->Command1(1)->click();
                }
        });
        frmSprachen choice;
        choice.setFolder(appDir());
        choice.SelectLanguage(true);
        EXPECT_TRUE(seen);
    }

    {
        auto *tip = new frmTip;
        tip->open();
        for (int i = 0; i < tip->tips().size(); ++i) {
            look(tip, QStringLiteral("frmTip"), QStringLiteral("tip %1").arg(tip->currentTip()));
            tip->cmdNextTip->click();
        }
        closeAll();
    }
    {
        QString user = QStringLiteral("Jane Doe"), info = QStringLiteral("Example Ltd.");
        look(AbSplash::About(nullptr, user, info), QStringLiteral("AbSplash"));
        closeAll();
    }
    {
        // The busy panel with the titles and steps of the log evaluation, the settings
        // dialog and the mail check.
        frmBusy *busy = frmBusy::Show();
        const QString account = QStringLiteral("Arbeit (GMX)");
        const QList<QPair<int32_t, QString>> steps = {
            {435, text(436)},
            {435, text(438)},
            {435, text(404)},
            {437, QString()},
            {437, AppResources().sprintf(150, {account})},
            {437, AppResources().sprintf(151, {account})},
        };
        for (const auto &[title, step] : steps) {
            busy->Label1->setText(text(title));
            busy->Label2->setText(step);
            look(busy, QStringLiteral("frmBusy"), step.isEmpty() ? text(title) : step);
        }
        frmBusy::Unload();
        closeAll();
    }

    // The status displays.
    {
        FormAnzeige1 *status = FormAnzeige1::Show(nullptr);
        for (int page = 0; page < 3; ++page) {
            status->selectPage(page);
            look(status, QStringLiteral("FormAnzeige1"), QStringLiteral("page %1").arg(page + 1));
        }
        closeAll();
        appState().IdleSeconds = 330;
        FormAlert *alert = FormAlert::Show(nullptr);
        alert->Timer1_ThatTime();
        look(alert, QStringLiteral("FormAlert"));
        closeAll();
        lookAtDetails();
    }

    // The log evaluation.
    look(FormAuswertung::Show(nullptr), QStringLiteral("FormAuswertung"));
    closeAll();

    // The settings dialog with two mail accounts and a limit.
    {
        WriteSetting("AlarmLimit\\T-Online", "AlarmActiv", "True");
        WriteSetting("AlarmLimit\\T-Online", "VolActiv", "True");
        WriteSetting("AlarmLimit\\T-Online", "vol", "524288000");
        addShownAccount("Work", true, true);
        addShownAccount("Home", false, false);
        for (const char *name : {"Mail", "News"}) {
            QDir().mkpath(StartListFolder(1));
            QFile f(StartListFolder(1) + QLatin1Char('/') + QLatin1String(name) +
                    QStringLiteral(".desktop"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("[Desktop Entry]\nType=Application\nName=") + name +
                    "\nExec=true\n");
        }
        appState().MarkerOption = "0";
        FormOption::Show(nullptr);
        FormOption *w = FormOption::current();
        lookAtPages(w, QStringLiteral("FormOption"), [w](int page) {
            if (page == 1)
                w->mailPage().List1->setCurrentRow(0);
        });
        // The start lists in their details view.
        RegisterSelect(w, 6);
        w->startListPage().chkDetails->setChecked(true);
        look(w, QStringLiteral("FormOption"), QStringLiteral("start lists, details"));
        closeAll();
    }

    // The new launcher of the start lists.
    {
        auto *launcher = new NewLauncherDialog(m_env.path(QStringLiteral("launchers")), nullptr);
        launcher->show();
        look(launcher, QStringLiteral("NewLauncherDialog"));
        closeAll();
    }

    // The account dialog.
    {
        auto *mailIndex = new QLabel(QStringLiteral("1")); // closeAll deletes it
        look(FormKontoEigenschaften::Show(mailIndex, nullptr),
             QStringLiteral("FormKontoEigenschaften"));
        closeAll();
    }

    // The diagnostics window with its whois and TCP/IP pages.
    {
        setFormPingPage(2, [](FormPing &w, RegisterPage &page) {
            return std::make_unique<WhoisPage>(w, page);
        });
        setFormPingPage(3, [](FormPing &, RegisterPage &page) {
            return std::make_unique<TcpipTuningPage>(5, &page);
        });
        appState().MarkerOption = "0";
        FormPing::Show(nullptr);
        lookAtPages(FormPing::current(), QStringLiteral("FormPing"));
        closeAll();
    }

    // The address tools.
    {
        appState().MarkerOption = "0";
        lookAtPages(FormIPtool::Show(nullptr), QStringLiteral("FormIPtool"));
        closeAll();
    }

    // The time tools, offline.
    {
        appState().MarkerOption = "0";
        FormTime::Show(nullptr);
        lookAtPages(FormTime::current(), QStringLiteral("FormTime"));
        closeAll();
    }
}

// Every page reached by its tab has the focus on one of its controls, not on a button of the
// window's frame.
TEST_P(EveryTextFits, EveryPageReachedByItsTabHasTheFocus)
{
    lookAtEveryWindow(&KeyCheck::focusOnPage);
    expectNoFindings();
}

INSTANTIATE_TEST_SUITE_P(, EveryTextFits, ::testing::ValuesIn(kShotLanguages), shotLanguageName);

} // namespace
