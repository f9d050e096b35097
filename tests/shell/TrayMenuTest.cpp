#include "../dialup/SimLine.h"

#include "dialup/Connection.h"
#include "dialup/ConnectionEvents.h"
#include "dialup/Connections.h"
#include "dialup/cRAS_Data.h"
#include "platform/desktop/HtmlHelp.h"
#include "platform/desktop/SessionEnd.h"
#include "platform/desktop/Shell.h"
#include "platform/screen/FakeWindowManager.h"
#include "platform/screen/ScreenList.h"
#include "platform/store/RegistryValue.h"
#include "services/AppState.h"
#include "services/Base64.h"
#include "services/ProgramVersion.h"
#include "services/Resources.h"
#include "services/cRegistry.h"
#include "shell/TrayMenu.h"
#include "status/FormAnzeige1.h"
#include "status/FormDetails1.h"
#include "status/ShellWindows.h"
#include "status/cLogo.h"
#include "ui/AbSplash.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// Two entries; X and Y are up from 1 s on, X drops at 10 s and is gone at 10.5 s.
const char *kScenario = "entry \"A\" number 1\n"
                        "entry \"B\" number 2\n"
                        "dial \"A\" ok connect 2s\n"
                        "line \"X\" linger 500ms\n"
                        "external \"X\" at 0 connect 1s\n"
                        "external \"Y\" at 100ms connect 1s\n"
                        "drop \"X\" at 10s\n";

class TrayMenuTest : public SimLine {
protected:
    void SetUp() override
    {
        AppResources().Load(appDir() + "/BR_English.rcc");
        install(kScenario);
        scripted = new ScriptedMenuPresenter;
        PopupMenu::setPresenter(std::unique_ptr<PopupMenuPresenter>(scripted));
    }
    void TearDown() override
    {
        delete status;
        delete FormDetails1::current();
        PopupMenu::setPresenter(nullptr);
        PopupMenu::clearStore();
        ShellWindows::reset();
        ProcessInstance<AppState>::reset();
        ProcessInstance<ConnectionEvents>::reset();
        AppResources().Unload();
        SimLine::TearDown();
    }

    // Installs every window hook; each records its name.
    void installWindows()
    {
        ShellWindows &w = shellWindows();
        auto rec = [this](const char *name) {
            return [this, name] {
                calls.append(QString::fromLatin1(name) + ":" + appState().MarkerOption);
            };
        };
        w.showFormAuswertung = rec("log");
        w.showFormPing = rec("ping");
        w.showFormIPtool = rec("iptool");
        w.showFormTime = rec("time");
        w.showFormOption = rec("option");
        w.EMailMenuAbfrage1 = [this](bool &mute, QString &) {
            calls.append(QStringLiteral("mail:") + (mute ? "mute" : "loud"));
            return mailResult;
        };
    }

    int32_t indexOfKey(const PopupMenu &m, const QString &key) const
    {
        for (int32_t i = 1; i <= m.count(); ++i)
            if (m.key(i) == key)
                return i;
        return 0;
    }

    // A status window that is there, shown or hidden.
    void setStatusVisible(bool on)
    {
        if (!status)
            status = FormAnzeige1::Show(nullptr);
        status->setVisible(on);
    }

    ScriptedMenuPresenter *scripted = nullptr;
    QStringList calls;
    int32_t mailResult = 0;
    QPointer<FormAnzeige1> status;
};

} // namespace

// Also with Qt's scaling off on a screen of 192 dpi (the dpi192 run of this test): the
// caption written up the bar keeps to the bar's 16 pixels.
TEST_F(TrayMenuTest, TheSideBarsCaptionKeepsToTheBarAtEveryFontResolution)
{
    if (qEnvironmentVariableIsSet("QT_FONT_DPI")) {
        ASSERT_EQ(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()),
                  qEnvironmentVariableIntValue("QT_FONT_DPI"));
    }
    TrayMenu tray;
    tray.createMainMenu();
    ASSERT_TRUE(tray.menu());
    const QImage &bar = tray.sideBar().Picture;
    ASSERT_EQ(bar.width(), TrayMenu::sideBarWidth());
    // The letters' tops face the left edge; their feet stay off the right one.
    int letters = 0, atTheRightEdge = 0;
    for (int y = 0; y < bar.height() - 20; ++y)
        for (int x = 0; x < bar.width(); ++x)
            if (QColor(bar.pixel(x, y)).lightness() > 200) {
                ++letters;
                atTheRightEdge += x == bar.width() - 1;
            }
    EXPECT_GT(letters, 100) << "no caption";
    EXPECT_EQ(atTheRightEdge, 0) << "the caption is cut at the bar's edge";
    EXPECT_LE(QFontMetrics(cLogo::captionFont(tray.sideBar().Font)).height(), bar.width());
}

TEST_F(TrayMenuTest, BuildStoresTheMenuAndDrawsTheBarAsHighAsTheTopLevel)
{
    advance(2000);
    TrayMenu tray;
    tray.createMainMenu();
    auto m = tray.menu();
    ASSERT_TRUE(m);
    auto other = PopupMenu::create();
    ASSERT_TRUE(other->restore("MainMenu"));
    EXPECT_EQ(other->count(), m->count());
    EXPECT_EQ(m->imageList().size(), 15);

    int topHeight = 0;
    for (int32_t i = 1; i <= m->count(); ++i) {
        if (m->parentOf(i) == 0) {
            topHeight += m->heightOf(i);
            EXPECT_TRUE(m->item(i)->ownerDraw) << i;
            // Every top-level item is as wide as measured plus the bar and its gap.
            EXPECT_EQ(m->widthOf(i), m->naturalSize(i).width() + 17) << i;
        } else {
            EXPECT_FALSE(m->item(i)->ownerDraw) << i;
            EXPECT_EQ(m->widthOf(i), m->naturalSize(i).width()) << i;
        }
    }
    const QImage &bar = tray.sideBar().Picture;
    EXPECT_EQ(bar.width(), 16);
    EXPECT_EQ(bar.height(), topHeight);
    // Black at the bottom, blue towards the top; icon 9 at the foot.
    const QImage icon9 = m->imageList()[9].toImage();
    EXPECT_EQ(QColor(bar.pixel(0, topHeight - 1)), QColor(Qt::black));
    EXPECT_GT(QColor(bar.pixel(0, 0)).blue(), 240);
    EXPECT_EQ(QColor(bar.pixel(0, 0)).red(), 0);
    int iconPixels = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (qAlpha(icon9.pixel(x, y)) == 255 &&
                bar.pixel(x, topHeight - 18 + y) == icon9.pixel(x, y))
                ++iconPixels;
    EXPECT_GT(iconPixels, 100);

    // The hang-up submenu lists X and Y by name; the status item is off while offline.
    const int32_t x = indexOfKey(*m, "X"), y = indexOfKey(*m, "Y");
    ASSERT_GT(x, 0);
    ASSERT_GT(y, 0);
    EXPECT_EQ(m->itemData(x), 1002);
    EXPECT_EQ(m->parentOf(x), m->parentOf(y));
    EXPECT_FALSE(m->item(indexOfKey(*m, "Status"))->enabled);
}

TEST_F(TrayMenuTest, StatusItemFollowsTheStateAtTheBuild)
{
    installWindows();
    TrayMenu tray;
    struct Case {
        bool online, visible, enabled;
    } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
    for (const Case &c : cases) {
        appState().OnlineFlag = c.online;
        setStatusVisible(c.visible);
        tray.createMainMenu();
        // The menu is laid out when first wanted, from the state at the build.
        EXPECT_FALSE(PopupMenu::create()->restore("MainMenu"));
        appState().OnlineFlag = !c.online;
        setStatusVisible(!c.visible);
        auto m = tray.menu();
        EXPECT_TRUE(PopupMenu::create()->restore("MainMenu"));
        PopupMenu::clearStore();
        EXPECT_EQ(m->item(indexOfKey(*m, "Status"))->enabled, c.enabled) << c.online << c.visible;
    }
}

TEST_F(TrayMenuTest, HangUpActsOnTheConnectionByNameAfterTheListChanged)
{
    advance(2000);
    TrayMenu tray;
    tray.createMainMenu(); // X is connection 0, Y connection 1
    ASSERT_EQ(rasEngine().Connections().Count(), 2);
    const uint32_t handleY = rasEngine().Connections(1)->hRasConn();

    advance(9000); // X has dropped and is gone: Y is connection 0 now
    ASSERT_EQ(rasEngine().Connections().Count(), 1);
    scripted->chooseKey("Y");
    tray.showMenu();
    EXPECT_EQ(m_line->hungUp(), QList<uint32_t>{handleY});

    // A connection that has gone meanwhile is not replaced by another one.
    advance(5000);
    scripted->chooseKey("X");
    tray.showMenu();
    EXPECT_EQ(m_line->hungUp(), QList<uint32_t>{handleY});
}

TEST_F(TrayMenuTest, RebuildWhileTheMenuIsOpenKeepsThePickedItem)
{
    advance(2000);
    TrayMenu tray;
    tray.createMainMenu();
    scripted->chooseKey("B"); // first B: the dial submenu
    scripted->whileOpen = [&] {
        advance(9000);
        tray.createMainMenu(); // a disconnect rebuilds the menu while it is open
    };
    tray.showMenu();
    // B was dialled: it is up next to Y.
    QStringList names;
    for (int n = 0, c = rasEngine().Connections().Count(); n < c; ++n)
        names.append(rasEngine().Connections(n)->Entryname());
    EXPECT_TRUE(names.contains("B")) << names.join(',').toStdString();
    EXPECT_NE(tray.menu()->count(), scripted->shown[0].items.size());
}

TEST_F(TrayMenuTest, EditActsOnTheEntryByName)
{
    TrayMenu tray;
    tray.createMainMenu();
    auto m = tray.menu();
    // The edit submenu's B carries the name, not its position.
    int32_t editB = 0;
    for (int32_t i = 1; i <= m->count(); ++i)
        if (m->key(i) == "B" && m->itemData(i) == 1001)
            editB = i;
    ASSERT_GT(editB, 0);
    scripted->chooseIndex(editB);
    tray.showMenu();
    EXPECT_EQ(m_line->editedEntries(), QStringList{"B"});
    tray.dispatch(1001, "gone");
    EXPECT_EQ(m_line->editedEntries(), QStringList{"B"});
}

TEST_F(TrayMenuTest, KeysReachTheirWindowsWithTheirPage)
{
    installWindows();
    TrayMenu tray;
    int closed = 0;
    tray.closeMainWindow = [&] { ++closed; };
    struct Case {
        const char *key;
        const char *call; // "" for none
    } cases[] = {
        {"Log", "log:0"},
        {"IT0", "ping:0"},
        {"IT3", "ping:3"},
        {"AT2", "iptool:2"},
        {"TT1", "time:1"},
        {"TT3", "time:3"},
        {"Optionen", "option:7"},
        {"eMail", "mail:loud"},
        {"IT4", ""},
        {"status", ""},
        {"", ""},
        {"Exit_BR", ""},
    };
    for (const Case &c : cases) {
        calls.clear();
        appState().MarkerOption = "0";
        tray.dispatch(0, c.key);
        EXPECT_EQ(calls.join(' '), QString(c.call)) << c.key;
    }
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(m_boxes.boxes.isEmpty());

    // A mail check with no account to check answers with a notice that closes itself.
    mailResult = -1;
    tray.dispatch(0, "eMail");
    ASSERT_EQ(m_boxes.boxes.size(), 1);
    EXPECT_EQ(m_boxes.boxes[0].text, AppResources().LoadResString(711));
    EXPECT_EQ(m_boxes.boxes[0].style, 64);
    EXPECT_EQ(m_boxes.boxes[0].timeout, 10);
}

TEST_F(TrayMenuTest, StatusAndDetailItemsOpenTheirWindows)
{
    TrayMenu tray;
    tray.dispatch(0, "Status");
    status = FormAnzeige1::current();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isVisible());
    // The window follows the program's ticks.
    TickReading reading;
    reading.sample.ConnectionName = "X";
    emit ConnectionEvents::instance().ticked(reading);
    EXPECT_EQ(status->WERTE[0]->text(), "X");

    cRegistry saved(RegRoot::CurrentUser, cRAS_Data::RegSaveKey(), "SaveArray");
    saved.setValueType(RegType::Text);
    QFile f(fixturePath("details/record.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    saved.setValue(Base64().Encode(QString::fromLatin1(f.readAll()).trimmed()));
    appState().OnlineFlag = true;
    tray.dispatch(0, "Detail");
    ASSERT_TRUE(FormDetails1::current());
    EXPECT_TRUE(FormDetails1::current()->isVisible());
}

TEST_F(TrayMenuTest, NoChoiceDoesNothingAndTheMenuOpensAtTheCursor)
{
    auto fake = std::make_unique<FakeWindowManager>();
    fake->setCursorPos(QPoint(640, 470));
    ScopedInstance<WindowManager> wm(std::move(fake));
    installWindows();
    TrayMenu tray;
    tray.showMenu(); // builds on first use; nothing scripted: closed without a choice
    ASSERT_EQ(scripted->shown.size(), 1);
    EXPECT_EQ(scripted->shown[0].at, QPoint(640, 470));
    EXPECT_TRUE(calls.isEmpty());
    // Headings and submenus carry no key.
    scripted->chooseIndex(1);
    tray.showMenu();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(TrayMenuTest, TheMenuLiesInThePartOfTheScreenThePanelsLeaveFree)
{
    auto fake = std::make_unique<FakeWindowManager>();
    fake->setCursorPos(QPoint(1000, 754));
    ScopedInstance<WindowManager> wm(std::move(fake));
    // A panel along the bottom.
    ScopedInstance<ScreenList> screens(std::make_unique<FakeScreenList>(
        QList<ScreenInfo>{{1, QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740)}}, 1));
    installWindows();
    TrayMenu tray;
    tray.showMenu();                  // at the cursor, on the panel's icon
    tray.showMenu(QPoint(1000, 754)); // at the point of a desktop's click
    ASSERT_EQ(scripted->shown.size(), 2);
    for (const ScriptedMenuPresenter::Shown &s : scripted->shown) {
        EXPECT_EQ(s.at, QPoint(1000, 754));
        EXPECT_EQ(s.area, QRect(0, 0, 1024, 740));
    }
}

TEST_F(TrayMenuTest, ShownMenuJoinsTheBarStripsIntoOneBar)
{
    PopupMenu::setPresenter(nullptr); // the real popup
    advance(2000);
    TrayMenu tray;
    tray.createMainMenu();
    const QImage bar = tray.sideBar().Picture;
    QImage shot;
    auto *timer = new QTimer;
    QElapsedTimer since;
    since.start();
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if ((!popup || !popup->isVisible()) && since.elapsed() < 5000)
            return;
        timer->stop();
        timer->deleteLater();
        if (popup) {
            shot = popup->grab().toImage();
            QTest::keyClick(popup, Qt::Key_Escape);
        }
    });
    timer->start(5);
    tray.showMenu();
    ASSERT_FALSE(shot.isNull());
    // Inside the 2-pixel frame: the bar's rows one to one, then the 1-pixel gap.
    ASSERT_EQ(shot.height(), bar.height() + 4);
    for (int y = 0; y < bar.height(); ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(shot.pixel(2 + x, 2 + y), bar.pixel(x, y)) << x << "," << y;
    EXPECT_NE(shot.pixel(2 + 16, 2 + bar.height() / 2), bar.pixel(15, bar.height() / 2));
}

namespace {

// Answers every box with the next scripted answer (OK when none is left) and records it.
struct ScriptedBoxes : MsgBoxSink {
    QList<int16_t> answers;
    QList<BoxRecorder::Box> boxes;
    int16_t answer(const QString &text, int32_t style, const QString &title,
                   int32_t timeout) override
    {
        boxes.append({text, style, title, timeout});
        return answers.isEmpty() ? 1 : answers.takeFirst();
    }
};

} // namespace

TEST_F(TrayMenuTest, HelpLinksAndTheSessionItems)
{
    auto *shell = new RecordingShell;
    ProcessInstance<Shell>::set(std::unique_ptr<Shell>(shell));
    auto *help = new RecordingHtmlHelp;
    ProcessInstance<HtmlHelp>::set(std::unique_ptr<HtmlHelp>(help));
    auto *session = new RecordingSessionEnd;
    ProcessInstance<SessionEnd>::set(std::unique_ptr<SessionEnd>(session));
    ScriptedBoxes boxes;
    setMsgBoxSink(&boxes);

    TrayMenu tray;
    tray.dispatch(0, "wwwBR");
    tray.dispatch(0, "wwwVN");
    tray.dispatch(0, "wwwKO");
    ASSERT_EQ(shell->opens.size(), 3);
    EXPECT_EQ(shell->opens[0].target, AppResources().LoadResString(30));
    EXPECT_EQ(shell->opens[1].target, AppResources().LoadResString(31));
    EXPECT_EQ(shell->opens[2].target, AppResources().LoadResString(32));

    tray.dispatch(0, "help"); // no help file beside the test: nothing opens, nothing fails
    EXPECT_TRUE(boxes.boxes.isEmpty());

    // Shut down and restart: asked first (OK and Cancel, question icon, 10 s that answer
    // OK), then the request and the same forced; Cancel ends nothing.
    boxes.answers = {1, 2, 1, 2};
    tray.dispatch(0, "Exit_rbShutDown");
    tray.dispatch(0, "Exit_rbShutDown");
    tray.dispatch(0, "Exit_rbReBoot");
    tray.dispatch(0, "Exit_rbReBoot");
    ASSERT_EQ(boxes.boxes.size(), 4);
    EXPECT_EQ(boxes.boxes[0].text, AppResources().LoadResString(147));
    EXPECT_EQ(boxes.boxes[2].text, AppResources().LoadResString(148));
    for (const auto &b : boxes.boxes) {
        EXPECT_EQ(b.style, 33);
        EXPECT_EQ(b.timeout, 10);
    }
    EXPECT_EQ(session->requests, (QList<int32_t>{9, 13, 2, 6}));

    // Log off: no question, forced.
    tray.dispatch(0, "Exit_rbLogOff");
    EXPECT_EQ(boxes.boxes.size(), 4);
    EXPECT_EQ(session->requests, (QList<int32_t>{9, 13, 2, 6, 4}));

    setMsgBoxSink(&m_boxes);
    ProcessInstance<SessionEnd>::reset();
    ProcessInstance<HtmlHelp>::reset();
    ProcessInstance<Shell>::reset();
}

TEST_F(TrayMenuTest, InfoOpensTheAboutBoxOwnedByTheMainWindow)
{
    QWidget main;
    TrayMenu tray;
    tray.owner = &main;
    tray.dispatch(0, "Info");
    AbSplash *about = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *a = qobject_cast<AbSplash *>(w); a && a->isVisible())
            about = a;
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->parentWidget(), &main);
    delete about;
}

TEST_F(TrayMenuTest, NoTwoItemsOfOneMenuShareAnAccessLetter)
{
    advance(2000);
    for (const char *library : {"BR_English.rcc", "BR_German.rcc"}) {
        SCOPED_TRACE(library);
        AppResources().Load(appDir() + '/' + library);
        TrayMenu tray;
        tray.createMainMenu();
        auto m = tray.menu();
        ASSERT_TRUE(m);
        // Each menu level: the item that owns its letter first.
        QMap<QPair<int32_t, int>, QString> owner;
        int letters = 0;
        for (int32_t i = 1; i <= m->count(); ++i) {
            if (m->isHeading(i))
                continue;
            const QString caption = m->item(i)->caption;
            const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
            if (mnemonic.isEmpty())
                continue;
            ++letters;
            const QPair<int32_t, int> key(m->parentOf(i), mnemonic[0].key());
            EXPECT_FALSE(owner.contains(key))
                << caption.toStdString() << " has the letter of " << owner[key].toStdString();
            owner.insert(key, caption);
        }
        EXPECT_GT(letters, 25);
    }
}
