// Every window whose handler shows a box, closed behind the box while it waits (Esc, Alt+F4,
// the close image or the frame's close), then the box answered or timed out: the window is
// destroyed only after the handler has returned, and the program goes on.
#include "../nettools/NetToolsTestSupport.h"
#include "../ui/UiTestSupport.h"
#include "DetailsRecord.h"
#include "SimDialupSupport.h"

#include "dialup/RASEngine.h"
#include "evaluation/FormAuswertung.h"
#include "mail/FormKontoEigenschaften.h"
#include "mail/FormMail.h"
#include "nettools/FormIPtool.h"
#include "nettools/FormPing.h"
#include "nettools/HostsList.h"
#include "nettools/ToolDial.h"
#include "platform/tray/NotificationArea.h"
#include "services/Resources.h"
#include "services/SettingsStore.h"
#include "settings/FormOption.h"
#include "settings/MailPage.h"
#include "settings/NewLauncherDialog.h"
#include "status/FormDetails1.h"
#include "timetools/FormTime.h"
#include "ui/AbSplash.h"
#include "ui/BoxWait.h"
#include "ui/CaptionImage.h"
#include "ui/ManualMsgBoxTimer.h"
#include "ui/MsgBox.h"
#include "ui/frmMsgBox1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Offline: a tool asks whether to dial before it goes on.
class OfflineLine : public OnlineLine {
public:
    bool online() override { return false; }
};

// The ways a window is closed behind its box. Unload is no input to a window but a direct call
// that only the mail notifier's case uses.
enum class Close { Escape, AltF4, CloseImage, Frame, Unload };
enum class Answer { Enter, Escape, TimeOut };

const char *name(Close c)
{
    switch (c) {
    case Close::Escape:
        return "Esc";
    case Close::AltF4:
        return "Alt+F4";
    case Close::CloseImage:
        return "close image";
    case Close::Frame:
        return "frame's close";
    case Close::Unload:
        return "unloaded";
    }
    return "";
}

// The assertion for the close image leaves only this function when it fails; closeBehindTheBox
// goes on and still answers the box, so the handler can return.
void closeWindow(QWidget *w, Close how)
{
    switch (how) {
    case Close::Escape:
        QTest::keyClick(w, Qt::Key_Escape);
        break;
    case Close::AltF4:
        QTest::keyClick(w, Qt::Key_F4, Qt::AltModifier);
        break;
    case Close::CloseImage: {
        auto *window = qobject_cast<SkinnedWindow *>(w);
        ASSERT_TRUE(window);
        QTest::mousePress(window->imgClose, Qt::LeftButton, {}, {5, 5});
        QTest::mouseRelease(window->imgClose, Qt::LeftButton, {}, {5, 5});
        break;
    }
    case Close::Frame:
        // What the window manager's close asks of a window with the system's frame.
        w->close();
        break;
    case Close::Unload:
        // Takes no notice of w: the notifier is unloaded through its class.
        FormMail::Unload();
        break;
    }
}

class BoxBehindTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        AppResources().Load(appDir() + "/BR_English.rcc");
        ASSERT_TRUE(AppResources().isLoaded());
        auto timer = std::make_unique<ManualMsgBoxTimer>();
        // The raw pointer is taken before the ownership moves away. It stays good until TearDown
        // resets the timer instance.
        m_ticks = timer.get();
        ProcessInstance<MsgBoxTimer>::set(std::move(timer));
        ProcessInstance<ToolDialLine>::set(std::make_unique<OnlineLine>());
        NotificationArea::set(std::make_unique<RecordingNotificationArea>());
        ASSERT_NO_FATAL_FAILURE(useSimDialup("entry \"T-Online\" number 0191011\n"));
    }
    void TearDown() override
    {
        // Windows go first, while the line, the tray and the dial-up services they may use are
        // still in place; the replacements are reset after that.
        FormMail::Unload();
        flushDeletes();
        UiHooks::reset();
        NotificationArea::reset();
        ProcessInstance<ToolDialLine>::reset();
        ProcessInstance<MsgBoxTimer>::reset();
        ProcessInstance<RASEngine>::reset();
        ProcessInstance<DialupService>::reset();
        AppResources().Unload();
        UiTest::TearDown();
    }

    // Runs the handler (it shows a box and returns when the box is answered); while the box
    // waits, closes the window behind it, lets the box's loop run, then answers the box.
    void closeBehindTheBox(QWidget *window, Close how, Answer answer,
                           const std::function<void()> &handler)
    {
        QPointer<QWidget> w(window);
        bool boxSeen = false, closed = false, aliveAtAnswer = false;
        // Runs when the box is answered, which is before the handler gets control back. The window
        // must still exist at this moment, since the handler may go on to use it.
        UiHooks::instance().msgBoxAnswered = [&](const QString &, int16_t, bool) {
            aliveAtAnswer = !w.isNull();
        };
        // The handler blocks in the box's own loop, so the rest of the test runs from timer ticks,
        // one step a tick. With the box up at the first tick, that tick only notes it, the second
        // closes the window and the third answers.
        enum { WaitingForBox, Closing, Answering, Done } step = WaitingForBox;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            frmMsgBox1 *box = frmMsgBox1::current();
            switch (step) {
            case WaitingForBox:
                if (box && box->isVisible())
                    step = Closing;
                return;
            case Closing:
                boxSeen = true;
                if (w)
                    closeWindow(w, how);
                // Hidden counts as closed, because the window's destruction has to wait for the
                // handler. Whether it really goes is checked at the end.
                closed = w.isNull() || !w->isVisible();
                step = Answering; // the box's loop runs once more first
                return;
            case Answering:
                // Set before the answer is given, so that a tick arriving while the answer is
                // being handled cannot answer twice.
                step = Done;
                if (!box)
                    return;
                // The time-out is passed by firing one more than the box's own value, for example
                // 11 for a time-out of 10, so no real time has to go by.
                if (answer == Answer::TimeOut)
                    m_ticks->fire(box->varTimeOut.toInt() + 1);
                else
                    QTest::keyClick(box, answer == Answer::Enter ? Qt::Key_Return
                                                                 : Qt::Key_Escape);
                return;
            case Done:
                return;
            }
        });
        // Must run before the handler is called, as the call does not return until a tick has
        // answered the box.
        driver.start(5);
        handler();
        driver.stop();
        EXPECT_TRUE(boxSeen) << "no box";
        EXPECT_TRUE(closed) << "the window stayed open";
        EXPECT_EQ(step, Done);
        EXPECT_TRUE(aliveAtAnswer) << "the window was destroyed while its handler waited";
        EXPECT_FALSE(frmMsgBox1::current());
        // Only now may the window go: the handler has returned, so carrying out the pending
        // deletions must leave the pointer null.
        flushDeletes();
        EXPECT_TRUE(w.isNull()) << "the closed window was not destroyed after its handler";
    }

    ManualMsgBoxTimer *m_ticks = nullptr;
};

// One row of the test's table. The window's text only labels a failure; open is called afresh for
// each entry in closes, because every run ends with the window destroyed.
struct Case {
    const char *window;
    // Opens the window and returns it.
    std::function<QWidget *()> open;
    // The handler that shows the box, run by the input that starts it.
    std::function<void(QWidget *)> handler;
    QList<Close> closes;
    Answer answer;
};

// CloseImage needs a SkinnedWindow, as closeWindow casts to it, so this list suits only windows of
// that class.
const QList<Close> kSkinned = {Close::Escape, Close::AltF4, Close::CloseImage};
// A window with the system's frame: its close button and, with the window manager's keys,
// Alt+F4 ask it to close.
const QList<Close> kFramed = {Close::Escape, Close::AltF4, Close::Frame};

} // namespace

TEST_F(BoxBehindTest, AWindowClosedBehindItsBoxGoesOnlyAfterItsHandler)
{
    const QString hosts = HostsList::HostsListFile();
    const QByteArray hostsText = "# created by 01 Jan 2026 by Brontel\r\n10.0.0.2 host2\r\n";
    {
        QFile f(hosts);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(hostsText);
    }
    // The record a details window shows.
    storeDetailsRecord();
    // The account dialog's account number.
    QLabel mailIndex(QStringLiteral("1"));
    const Case cases[] = {
        {"diagnostics, Echoes 0 typed (the box's own time-out)",
         [] {
             appState().MarkerOption = "0";
             FormPing::Show(nullptr);
             return static_cast<QWidget *>(FormPing::current());
         },
         [](QWidget *w) {
             QLineEdit *loops = static_cast<FormPing *>(w)->ComboPingLoops->lineEdit();
             // Selects what the box holds, so that the typed 0 replaces the old count instead of
             // being added to it.
             loops->selectAll();
             QTest::keyClicks(loops, "0");
         },
         kSkinned, Answer::TimeOut},
        {"address tools, the hosts list's delete question answered Yes",
         [] {
             appState().MarkerOption = "2";
             return static_cast<QWidget *>(FormIPtool::Show(nullptr));
         },
         [](QWidget *window) {
             auto *w = static_cast<FormIPtool *>(window);
             const QRect line = w->ListHosts->visualItemRect(w->ListHosts->item(1));
             // Picks the list's second row through a real click at its centre; the menu entry
             // pressed next then asks about that row.
             QTest::mouseClick(w->ListHosts->viewport(), Qt::LeftButton, {}, line.center());
             w->mnu_Activ[3]->click();
         },
         kSkinned, Answer::Enter},
        {"address tools, the dial question before a name's look-up answered No",
         [] {
             appState().MarkerOption = "0";
             auto *w = FormIPtool::Show(nullptr);
             w->TextDNS->setText(QStringLiteral("localhost"));
             return static_cast<QWidget *>(w);
         },
         [](QWidget *w) {
             // Offline only for the length of this call. It returns after the question is
             // answered, and the online line is put back for the cases that follow.
             ProcessInstance<ToolDialLine>::set(std::make_unique<OfflineLine>());
             static_cast<FormIPtool *>(w)->NameToAddressLookup();
             ProcessInstance<ToolDialLine>::set(std::make_unique<OnlineLine>());
         },
         kSkinned, Answer::Escape},
        {"time tools, a synchronisation that fails",
         [] {
             appState().MarkerOption = "0";
             FormTime::Show(nullptr);
             return static_cast<QWidget *>(FormTime::current());
         },
         [](QWidget *w) { static_cast<FormTime *>(w)->SyncNow(); }, kSkinned, Answer::TimeOut},
        {"settings, the mail check switched off",
         [] {
             appState().MarkerOption = "0";
             FormOption::Show(nullptr);
             FormOption *w = FormOption::current();
             // The handler's click has to switch the check off. If an earlier run left it off, the
             // same click would switch it on, so it is set here first.
             if (w && !w->mailPage().CheckEMail->isChecked())
                 w->mailPage().CheckEMail->click();
             return static_cast<QWidget *>(w);
         },
         [](QWidget *w) { static_cast<FormOption *>(w)->mailPage().CheckEMail->click(); }, kSkinned,
         Answer::Enter},
        {"account dialog, a name that is no key",
         [&mailIndex] {
             auto *w = FormKontoEigenschaften::Show(&mailIndex, nullptr);
             // The backslash parts the levels of a settings path, so a name holding one cannot be
             // a single key.
             w->Text1->setText(QStringLiteral("Home\\Work"));
             return static_cast<QWidget *>(w);
         },
         [](QWidget *w) { static_cast<FormKontoEigenschaften *>(w)->Bef_Edit_Click(0); },
         kSkinned, Answer::Enter},
        {"log evaluation, no month to evaluate",
         [] { return static_cast<QWidget *>(FormAuswertung::Show(nullptr)); },
         [](QWidget *w) { static_cast<FormAuswertung *>(w)->Command1_Click(0); }, kSkinned,
         Answer::Escape},
        {"details window, asked for again while offline",
         [] {
             // Online just long enough to open the window. The handler then asks for the details
             // with the flag off, which brings up the box.
             appState().OnlineFlag = true;
             Details_Aktualisieren(true);
             appState().OnlineFlag = false;
             return static_cast<QWidget *>(FormDetails1::current());
         },
         [](QWidget *) { Details_Aktualisieren(false); }, kSkinned, Answer::Enter},
        {"about box, no system information program",
         [] {
             QString user, info;
             return static_cast<QWidget *>(AbSplash::About(nullptr, user, info));
         },
         [](QWidget *w) { static_cast<AbSplash *>(w)->cmdSysInfo->click(); }, kFramed,
         Answer::Enter},
        {"mail notifier, its envelope clicked",
         [] { return static_cast<QWidget *>(FormMail::Load()); },
         [](QWidget *w) {
             // Hands the notifier the message of a released left button directly, so the case
             // needs no real tray icon.
             static_cast<FormMail *>(w)->notifyIconMessage(WM_MOUSEMOVE,
                                                           WM_LBUTTONUP, std::nullopt);
         },
         {Close::Unload}, Answer::Enter},
        {"new start-list entry, no name",
         [this] {
             auto *w = new NewLauncherDialog(m_env.path(QStringLiteral("launchers")), nullptr);
             // Without this, closing would only hide the dialog, and the check that it is
             // destroyed after its handler would fail.
             w->setAttribute(Qt::WA_DeleteOnClose);
             w->show();
             return static_cast<QWidget *>(w);
         },
         [](QWidget *w) { static_cast<NewLauncherDialog *>(w)->Ok->click(); },
         {Close::Escape, Close::Frame}, Answer::Enter},
    };
    // Eight cases with three ways to close, the about box with three, the notifier with one and
    // the new entry with two make 30 runs.
    for (const Case &c : cases) {
        for (const Close how : c.closes) {
            SCOPED_TRACE(std::string(c.window) + ", closed by " + name(how));
            QWidget *w = c.open();
            ASSERT_TRUE(w);
            // Clears deletions still pending from the run before, so that they do not fall into
            // the time the box waits.
            flushDeletes();
            closeBehindTheBox(w, how, c.answer, [&] { c.handler(w); });
        }
    }
    // The delete question answered after its window had closed deleted nothing.
    QFile file(hosts);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Enter answered the question with Yes each time, yet the window was closed by then, so the
    // entry must still be there.
    EXPECT_EQ(file.readAll(), hostsText);
}

TEST_F(BoxBehindTest, TheSettingsDialogClosedBehindTheNewEntrysBox)
{
    // The settings dialog waits for its new-entry dialog, whose box waits in turn; the
    // settings dialog closed meanwhile takes the entry dialog with it, after both waits.
    for (const Close how : kSkinned) {
        SCOPED_TRACE(name(how));
        appState().MarkerOption = "6";
        FormOption::Show(nullptr);
        QPointer<FormOption> w = FormOption::current();
        ASSERT_TRUE(w);
        QPointer<NewLauncherDialog> entry;
        QTimer press;
        // A second timer beside the one in closeBehindTheBox: this one brings up the box by
        // pressing Ok in the entry dialog, the other then closes the settings dialog and answers.
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (entry)
                return;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<NewLauncherDialog *>(top); d && d->isVisible()) {
                    // Noted before the click, because the click does not return while the box
                    // waits and this timer keeps ticking; the check at the top then stops a second
                    // press.
                    entry = d;
                    d->Ok->click(); // no name: the box
                }
        });
        // Started first, since the next call returns only when the box and the entry dialog have
        // both finished waiting.
        press.start(5);
        closeBehindTheBox(w, how, Answer::Enter, [&] { w->StartListEntry_Add(0); });
        press.stop();
        // The entry dialog was never closed by the test itself; it must have gone together with
        // the settings dialog.
        EXPECT_TRUE(entry.isNull());
    }
}
