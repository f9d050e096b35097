// Every window by the keyboard alone, in English and German: a tab's key takes the focus into
// its page, the number boxes let the window's keys through, lists are chosen with the arrow
// keys, and a question that deletes keeps what it asks about when Esc answers it.
#include "../nettools/NetToolsTestSupport.h"
#include "../settings/SettingsTestSupport.h"
#include "DetailsRecord.h"
#include "KeyCheck.h"

#include "mail/FormKontoEigenschaften.h"
#include "nettools/FormIPtool.h"
#include "nettools/FormPing.h"
#include "platform/net/IcmpEcho.h"
#include "platform/net/NameResolver.h"
#include "platform/tray/NotificationArea.h"
#include "services/AlarmLimit.h"
#include "settings/StartListView.h"
#include "shell/StartList.h"
#include "status/FormDetails1.h"
#include "timetools/FormTime.h"
#include "ui/ManualMsgBoxTimer.h"
#include "ui/TabStrip.h"
#include "ui/frmMsgBox1.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// The access key of a caption as Qt names it (Qt::Key_A for "&Add").
Qt::Key accessKey(const QString &caption)
{
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    return mnemonic.isEmpty() ? Qt::Key_unknown : Qt::Key(mnemonic[0].key() & 0xffff);
}

// The text box a person types into at w: a text box, or the box of an editable combo box.
QLineEdit *textBox(QWidget *w)
{
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    auto *edit = qobject_cast<QLineEdit *>(w);
    return edit && !edit->isReadOnly() ? edit : nullptr;
}

class KeyboardAlone : public UiTest, public ::testing::WithParamInterface<ShotLanguage> {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        const ShotLanguage &lang = GetParam();
        QLocale::setDefault(lang.locale());
        ProcessInstance<MsgBoxTimer>::set(std::make_unique<ManualMsgBoxTimer>());
        ProcessInstance<ToolDialLine>::set(std::make_unique<OnlineLine>());
        // Nothing leaves the machine: no name is known, no echo is answered.
        ProcessInstance<NameResolver>::set(std::make_unique<FakeNameResolver>());
        ProcessInstance<IcmpEcho>::set(std::make_unique<FakeIcmpEcho>());
        NotificationArea::set(std::make_unique<RecordingNotificationArea>());
        ASSERT_NO_FATAL_FAILURE(useSimDialup("entry \"T-Online\" number 0191011\n"));
        AppResources().Load(appDir() + QLatin1Char('/') + QLatin1String(lang.library));
        ASSERT_TRUE(AppResources().isLoaded());
        LanguageIndex() = LanguageNumber(AppResources());
        setMsgBoxSink(&boxes);
        // An account dialog that a test before destroyed unclosed left its mark.
        AccountDialogOpen() = false;
    }

    void TearDown() override
    {
        setMsgBoxSink(nullptr);
        UiTest::TearDown();
        AppResources().Unload();
        NotificationArea::reset();
        ProcessInstance<IcmpEcho>::reset();
        ProcessInstance<NameResolver>::reset();
        ProcessInstance<ToolDialLine>::reset();
        ProcessInstance<MsgBoxTimer>::reset();
        ProcessInstance<RASEngine>::reset();
        ProcessInstance<DialupService>::reset();
        QLocale::setDefault(QLocale::c());
    }

    // The window active, as the one a person works in.
    static void activate(QWidget *window)
    {
        ASSERT_TRUE(window);
        window->activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), window) << "the platform gives no keyboard focus";
    }

    // Keys go where the keyboard's focus is.
    static QWidget *focus() { return QApplication::focusWidget(); }
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(focus() ? focus() : QApplication::activeWindow(), k, mods);
    }
    static void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(focus(), c.toLatin1());
    }
    // Alt with the access key of a caption; a button's click comes a moment later.
    static void altKey(const QString &caption)
    {
        key(accessKey(caption), Qt::AltModifier);
        QTest::qWait(150);
    }

    static QString pageCaption(QWidget *window, int index)
    {
        for (const RegisterPage *p : window->findChildren<RegisterPage *>())
            if (p->index() == index)
                return TabStrip::pageCaption(p).text;
        return QString();
    }
    // Alt with the tab's access key; false when the tab has none or its page is off.
    static bool tabKey(QWidget *window, int index)
    {
        for (const RegisterPage *p : window->findChildren<RegisterPage *>()) {
            if (p->index() != index)
                continue;
            const TabStrip::Caption cap = TabStrip::pageCaption(p);
            if (cap.accessKey <= 0 || cap.accessKey > cap.text.size() || !p->isEnabled())
                return false;
            key(Qt::Key(cap.text[cap.accessKey - 1].toUpper().unicode()), Qt::AltModifier);
            return true;
        }
        return false;
    }

    // Answers the next box of the program with a key, once it shows, and waits for it; the
    // title it showed in *title.
    static bool answerNextBox(Qt::Key answer, const std::function<void()> &ask,
                              QString *title = nullptr)
    {
        bool answered = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            frmMsgBox1 *box = frmMsgBox1::current();
            if (!box || !box->isVisible() || answered)
                return;
            answered = true;
            if (title)
                *title = box->windowTitle();
            QTest::keyClick(box, answer);
        });
        poll.start();
        QWidget *window = QApplication::activeWindow();
        ask();
        const bool done = QTest::qWaitFor([&] { return answered && !frmMsgBox1::current(); }, 3000);
        // The window manager's part: the window that asked has the keys again.
        if (window)
            window->activateWindow();
        QApplication::processEvents();
        return done;
    }

    static QString text(int32_t n) { return AppResources().LoadResString(n); }

    ScriptedBoxes boxes;
};

// A window with tabs, opened on its first page.
struct TabbedWindow {
    const char *name;
    std::function<QWidget *()> open;
};

QWidget *openPing()
{
    appState().MarkerOption = "0";
    FormPing::Show(nullptr);
    return FormPing::current();
}
QWidget *openAddressTools()
{
    appState().MarkerOption = "0";
    return FormIPtool::Show(nullptr);
}
QWidget *openTimeTools()
{
    appState().MarkerOption = "0";
    FormTime::Show(nullptr);
    return FormTime::current();
}
QWidget *openSettings(const char *page = "0")
{
    appState().MarkerOption = page;
    FormOption::Show(nullptr);
    return FormOption::current();
}

} // namespace

// Each tab's key, each page reached from another: the focus goes onto a control of the page,
// not onto a button of the window's frame; where that is a text box, a typed character lands
// in it and Enter leaves the window open (it does what it does in that box).
TEST_P(KeyboardAlone, ATabsKeyTakesTheFocusIntoItsPage)
{
    const TabbedWindow windows[] = {
        {"FormPing", openPing},
        {"FormIPtool", openAddressTools},
        {"FormTime", openTimeTools},
        {"FormOption", [] { return openSettings(); }},
    };
    int typedInto = 0;
    for (const TabbedWindow &tool : windows) {
        SCOPED_TRACE(tool.name);
        QWidget *window = tool.open();
        activate(window);
        const int n = RegisterCount(window);
        for (int step = 1; step <= n; ++step) {
            const int page = step % n;
            SCOPED_TRACE(pageCaption(window, page).toStdString());
            if (!tabKey(window, page))
                continue;
            ASSERT_EQ(RegisterSelected(window), page);
            EXPECT_EQ(KeyCheck::focusOnPage(window, tool.name, pageCaption(window, page)),
                      QStringList());
            QLineEdit *edit = textBox(focus());
            if (!edit)
                continue;
            type(QStringLiteral("7"));
            EXPECT_TRUE(edit->text().contains(u'7'))
                << "the box holds " << edit->text().toStdString();
            key(Qt::Key_Return);
            QApplication::processEvents();
            ASSERT_TRUE(window->isVisible()) << "Enter closed the window";
            ++typedInto;
        }
        window->close();
        flushDeletes();
    }
    EXPECT_GE(typedInto, 5);
}

// Back on a page, the focus is where it was when the page was left; a click on a tab takes
// it into the page too.
TEST_P(KeyboardAlone, APageGetsBackTheFocusItHadAndATabsClickTakesItThere)
{
    auto *w = static_cast<FormIPtool *>(openAddressTools());
    activate(w);
    ASSERT_TRUE(tabKey(w, 2));
    w->TextIP2[1]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tabKey(w, 0));
    EXPECT_EQ(focus(), w->TextIP[0]);
    ASSERT_TRUE(tabKey(w, 2));
    EXPECT_EQ(focus(), w->TextIP2[1]);
    const double cell = TabStrip::cellWidth(w->RegisterTop->width(), RegisterCount(w));
    QTest::mouseClick(w->RegisterTop, Qt::LeftButton, {}, QPoint(int(cell * 1.5), 10));
    ASSERT_EQ(RegisterSelected(w), 1);
    EXPECT_EQ(focus(), w->TextDNS);
}

// Every number box with a character filter: Enter presses the window's default button (OK
// in the settings dialog, none in the time tools), Tab goes on, Esc cancels the window, a
// letter goes not in (with the click where the filter has it).
TEST_P(KeyboardAlone, TheNumberBoxesFilterCharactersNotKeys)
{
    struct Box {
        const char *name;
        std::function<QWidget *(QWidget *&window)> open; // the box, focused
        bool savesOnEnter;
        bool letterClicks;
    };
    // A box of a page of the settings dialog; the limits page's with both limits on.
    auto settings = [](const char *page, std::function<QWidget *(FormOption &)> box) {
        return [page, box](QWidget *&window) -> QWidget * {
            auto *w = static_cast<FormOption *>(openSettings(page));
            window = w;
            w->limitsPage().OptionAlarmVol[1]->click();
            w->limitsPage().OptionAlarmTime[1]->click();
            return box(*w);
        };
    };
    const Box numberBoxes[] = {
        {"TextVol", settings("5", [](FormOption &w) { return w.limitsPage().TextVol; }), true,
         true},
        {"TimeEdit(0)", settings("5", [](FormOption &w) { return w.limitsPage().TimeEdit[0]; }),
         true, true},
        {"TimeEdit(1)", settings("5", [](FormOption &w) { return w.limitsPage().TimeEdit[1]; }),
         true, true},
        {"TimeEdit(2)", settings("5", [](FormOption &w) { return w.limitsPage().TimeEdit[2]; }),
         true, true},
        {"idle Text1(0)", settings("3", [](FormOption &w) { return w.idlePage().Text1[0]; }), true,
         false},
        {"idle Text1(1)", settings("3", [](FormOption &w) { return w.idlePage().Text1[1]; }), true,
         false},
        {"mail Text1(2)", settings("1", [](FormOption &w) { return w.mailPage().Text1; }), true,
         false},
        {"year Combo1",
         [](QWidget *&window) -> QWidget * {
             auto *w = static_cast<FormTime *>(openTimeTools());
             window = w;
             RegisterSelect(w, 3);
             return w->Combo1;
         },
         false, false},
    };
    const QString saved = AlarmLimitSection(QStringLiteral("T-Online"));
    auto savedOnce = [&] { return ReadSetting(saved, QStringLiteral("vol")) != NotSetMarker; };
    for (const Box &b : numberBoxes) {
        SCOPED_TRACE(b.name);
        auto open = [&]() -> QWidget * {
            QWidget *window = nullptr;
            QWidget *box = b.open(window);
            activate(window);
            box->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            // A locked box hands the focus to its spinner.
            EXPECT_TRUE(focus() == box || focus() == box->focusProxy()) << "focus not in the box";
            return window;
        };
        for (const Qt::Key k : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Tab, Qt::Key_X}) {
            SCOPED_TRACE(QKeySequence(k).toString().toStdString());
            QPointer<QWidget> window = open();
            QPointer<QWidget> box = focus();
            const QString before = box->property("text").toString();
            const qsizetype clicks = m_sound->events().size();
            key(k);
            QApplication::processEvents();
            switch (k) {
            case Qt::Key_Escape:
                EXPECT_TRUE(!window || !window->isVisible()) << "Esc did not close the window";
                EXPECT_FALSE(savedOnce()) << "Esc saved";
                break;
            case Qt::Key_Return:
                EXPECT_EQ(!window || !window->isVisible(), b.savesOnEnter);
                EXPECT_EQ(savedOnce(), b.savesOnEnter);
                break;
            case Qt::Key_Tab:
                EXPECT_TRUE(window && window->isVisible());
                EXPECT_TRUE(focus() && focus() != box) << "Tab stayed in the box";
                break;
            default:
                ASSERT_TRUE(window && box);
                if (b.letterClicks) {
                    EXPECT_EQ(box->property("text").toString(), before);
                    EXPECT_EQ(m_sound->events().mid(clicks).filter(QStringLiteral("play")).size(),
                              1);
                }
                break;
            }
            if (window)
                window->close();
            flushDeletes();
            // What OK saved goes, for the next key.
            if (cRegistry limit(RegRoot::CurrentUser, SettingsKey(saved)); limit.KeyExists())
                limit.DeleteKey();
        }
    }
}

// The hosts list: Down chooses a line and enables its buttons, the delete button by its key
// asks, Esc at the question keeps the line, Enter deletes it; Enter on a line edits it.
TEST_P(KeyboardAlone, TheHostsListByTheKeyboard)
{
    const QStringList lines = {"10.0.0.1 alpha", "#10.0.0.2 beta", "10.0.0.3 gamma"};
    QDir().mkpath(QFileInfo(HostsList::HostsListFile()).path());
    {
        QFile f(HostsList::HostsListFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    }
    auto fileLines = [] {
        QFile f(HostsList::HostsListFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll())
                                                 .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                                           : QStringList();
    };
    setMsgBoxSink(nullptr);
    appState().MarkerOption = "2";
    FormIPtool *w = FormIPtool::Show(nullptr);
    activate(w);
    w->ListHosts->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Down);
    QListWidgetItem *chosen = w->ListHosts->currentItem();
    ASSERT_TRUE(chosen && chosen->isSelected()) << "Down chose no line";
    const QString line = chosen->text();
    const bool inactive = line.startsWith(u'#');
    EXPECT_TRUE(w->mnu_Activ[0]->isEnabled());
    EXPECT_EQ(w->mnu_Activ[1]->isEnabled(), inactive);
    EXPECT_EQ(w->mnu_Activ[2]->isEnabled(), !inactive);
    EXPECT_TRUE(w->mnu_Activ[3]->isEnabled());

    const QString deleteButton = w->mnu_Activ[3]->text();
    ASSERT_NE(accessKey(deleteButton), Qt::Key_unknown) << deleteButton.toStdString();
    EXPECT_TRUE(answerNextBox(Qt::Key_Escape, [&] { altKey(deleteButton); }));
    EXPECT_TRUE(fileLines().contains(line)) << "Esc deleted the line";
    EXPECT_EQ(w->ListHosts->count(), 3);

    w->ListHosts->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(answerNextBox(Qt::Key_Return, [&] { altKey(deleteButton); }));
    EXPECT_FALSE(fileLines().contains(line)) << "Enter at the question kept the line";
    EXPECT_EQ(fileLines().size(), 2);

    // Down chooses a line again, and Enter is its click: the boxes get its name and address.
    w->ListHosts->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Down);
    ASSERT_TRUE(w->ListHosts->currentItem() && w->ListHosts->currentItem()->isSelected());
    const QStringList parts = w->ListHosts->currentItem()->text().remove(u'#').split(u' ');
    key(Qt::Key_Return);
    EXPECT_EQ(w->TextHost->text(), parts.value(1));
    EXPECT_EQ(FormIPtool::BoxesToDotted(w->TextIP2), parts.value(0));
    EXPECT_TRUE(w->isVisible());
}

// The mail accounts: Down chooses one (Space still switches it), the delete button asks with
// its caption as the title, Esc keeps the account, Enter (OK) deletes it.
TEST_P(KeyboardAlone, TheMailAccountsByTheKeyboard)
{
    addShownAccount("Work", true, true);
    addShownAccount("Home", true, false);
    setMsgBoxSink(nullptr);
    auto *w = static_cast<FormOption *>(openSettings("1"));
    activate(w);
    MailPage &page = w->mailPage();
    page.List1->setFocus(Qt::TabFocusReason);
    // Up on the first line, where the list does not move, chooses that line.
    key(Qt::Key_Up);
    ASSERT_TRUE(page.List1->item(0)->isSelected()) << "Up chose no account";
    key(Qt::Key_Down);
    QListWidgetItem *chosen = page.List1->currentItem();
    ASSERT_TRUE(chosen && chosen->isSelected() && page.List1->row(chosen) == 1)
        << "Down chose no account";
    const QString name = chosen->text();
    EXPECT_TRUE(page.Label5[3]->isVisible()) << "its state is not shown";
    key(Qt::Key_Space);
    EXPECT_EQ(chosen->checkState(), Qt::Unchecked);
    EXPECT_TRUE(chosen->isSelected());
    key(Qt::Key_Space);
    EXPECT_EQ(chosen->checkState(), Qt::Checked);

    const QString deleteButton = page.Bef_MailEdit[1]->text();
    QString title;
    EXPECT_TRUE(answerNextBox(
        Qt::Key_Escape, [&] { altKey(deleteButton); }, &title));
    EXPECT_EQ(title, QString(deleteButton).remove(u'&')) << "the title shows the access key";
    EXPECT_EQ(MailAccounts().Count(), 2) << "Esc deleted the account";

    page.List1->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(answerNextBox(Qt::Key_Return, [&] { altKey(deleteButton); }));
    ASSERT_EQ(MailAccounts().Count(), 1);
    EXPECT_NE(MailAccounts().Item(1).Bezeichnung, name);
    EXPECT_EQ(page.List1->count(), 1);
}

// The start lists: Down chooses an entry, the menu key and Shift+F10 open the context menu
// of that entry, at it.
TEST_P(KeyboardAlone, TheStartListsByTheKeyboard)
{
    QDir().mkpath(StartListFolder(1));
    for (const char *name : {"Mail", "News"}) {
        QFile f(StartListFolder(1) + QLatin1Char('/') + QLatin1String(name) +
                QStringLiteral(".desktop"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=true\n");
    }
    auto *w = static_cast<FormOption *>(openSettings("6"));
    activate(w);
    StartListPage &page = w->startListPage();
    struct Menu {
        QPoint at;
        int16_t list = -1;
        QString entry;
    };
    QList<Menu> menus;
    page.popupStartListMenu = [&](const QPoint &at, int16_t list) {
        menus.append({at, list, page.CurrentStartEntry});
    };
    for (bool details : {false, true}) {
        SCOPED_TRACE(details ? "details" : "icons");
        page.chkDetails->setChecked(details);
        QAbstractItemView *view = page.lvwIcons[1]->currentView();
        view->clearSelection();
        view->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Down);
        // The entries' names chosen (the report view chooses their dates too).
        QModelIndexList chosen;
        for (const QModelIndex &i : view->selectionModel()->selectedIndexes())
            if (i.column() == 0)
                chosen << i;
        ASSERT_EQ(chosen.size(), 1) << "Down chose no entry";
        EXPECT_EQ(view->currentIndex().row(), chosen[0].row()) << "the focus mark is elsewhere";
        const QString path = page.lvwIcons[1]->itemPath(chosen[0].row());
        const QRect entry(view->viewport()->mapToGlobal(view->visualRect(chosen[0]).topLeft()),
                          view->visualRect(chosen[0]).size());
        menus.clear();
        key(Qt::Key_Menu);
        key(Qt::Key_F10, Qt::ShiftModifier);
        ASSERT_EQ(menus.size(), 2);
        for (const Menu &m : menus) {
            EXPECT_EQ(m.list, 1);
            EXPECT_EQ(m.entry, path);
            EXPECT_TRUE(entry.contains(m.at)) << "the menu opens away from the entry";
        }
        EXPECT_EQ(page.ListStartIndex->text(), QStringLiteral("1"));
    }
}

// The connection details: the focus starts on Close, the default button, so Enter closes the
// window; Tab reaches help.
TEST_P(KeyboardAlone, EnterClosesTheDetails)
{
    ASSERT_NO_FATAL_FAILURE(storeDetailsRecord());
    appState().OnlineFlag = true;
    Details_Aktualisieren(true);
    QPointer<FormDetails1> w = FormDetails1::current();
    activate(w);
    EXPECT_EQ(focus(), w->Bef_exit);
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), w->Command1) << "Tab does not reach help";
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    key(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(!w || !w->isVisible()) << "Enter did not close the window";
}

INSTANTIATE_TEST_SUITE_P(, KeyboardAlone, ::testing::ValuesIn(kShotLanguages), shotLanguageName);
