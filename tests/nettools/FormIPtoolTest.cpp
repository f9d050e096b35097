/*
 * Drives the FormIPtool window through its widgets and compares what the widgets, the recorded
 * message boxes and the hosts file on disk show afterwards. The fixture puts a fake resolver and a
 * fake dial line into process-wide slots before a window opens, so lookups get fixed answers. A
 * test picks the starting page through the marker in the application state, which open() sets just
 * before showing the window. Answers to questions go into boxes.answers before the click that
 * asks, because the click returns only after the answer has been used.
 */
#include "nettools/FormIPtool.h"
#include "platform/net/InetAddress.h"
#include "platform/net/NameResolver.h"
#include "services/AppState.h"
#include "ui/TabStrip.h"

#include "NetToolsTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Reads without text mode, so the \r\n line ends arrive unchanged and contents can be compared
// byte for byte. A file that cannot be opened gives an empty array, just like an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fakes and the marker are process-wide, so whatever SetUp or open() puts there has to be
// undone in TearDown, or it reaches the next test.
class FormIPtoolTest : public NetToolsWindowTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the fakes come and go while its
        // environment stands.
        NetToolsWindowTest::SetUp();
        auto resolver = std::make_unique<FakeNameResolver>();
        // The raw pointer is taken before the move, since set() receives the ownership. It may be
        // used only until TearDown resets the slot.
        m_resolver = resolver.get();
        m_resolver->addName(Sockets::addressFromBytes(10, 0, 0, 1), "host1.example");
        m_resolver->addHost("host1", {Sockets::addressFromBytes(10, 0, 0, 1)});
        m_resolver->addHost("host2", {Sockets::addressFromBytes(10, 0, 0, 2)});
        ProcessInstance<NameResolver>::set(std::move(resolver));
        auto line = std::make_unique<OnlineLine>();
        // The lambda captures the fixture, so the line must leave its slot before the fixture is
        // destroyed; TearDown sees to that.
        line->onCheck = [this] { calls << "online"; };
        ProcessInstance<ToolDialLine>::set(std::move(line));
    }
    void TearDown() override
    {
        ProcessInstance<NameResolver>::reset();
        ProcessInstance<ToolDialLine>::reset();
        appState().MarkerOption = "0";
        NetToolsWindowTest::TearDown();
    }
    FormIPtool *open(const char *page)
    {
        // Set ahead of Show(), because the window picks its page from the marker when it opens.
        appState().MarkerOption = page;
        FormIPtool *w = FormIPtool::Show(nullptr);
        flushDeletes();
        return w;
    }
    // Uses setText(), so no key events occur: neither the key filter nor the jump to the next box
    // takes part, and values such as "300" get in. The list needs at least four entries.
    static void type(FormIPtool::Octets boxes, const QStringList &texts)
    {
        for (int i = 0; i < 4; ++i)
            boxes[i]->setText(texts.at(i));
    }
    void clickLine(FormIPtool *w, int row)
    {
        // visualItemRect() is in viewport coordinates, so the click has to go to the viewport and
        // not to the list widget. The row must lie in the visible part of the list.
        const QRect r = w->ListHosts->visualItemRect(w->ListHosts->item(row));
        QTest::mouseClick(w->ListHosts->viewport(), Qt::LeftButton, {}, r.center());
    }
    QString hostsFile() const { return HostsList::HostsListFile(); }

    FakeNameResolver *m_resolver = nullptr;
    // One "online" is added for each question put to the dial line, so the list also tells how
    // often it was asked.
    QStringList calls;
};

} // namespace

TEST_F(FormIPtoolTest, OpensOnTheMarkedPageAndCreatesTheHostsList)
{
    // The marker "3" opens page 0 although a page with index 3 exists, and so does text that is no
    // number.
    struct Case {
        const char *marker;
        int page;
    } cases[] = {{"2", 2}, {"1", 1}, {"0", 0}, {"3", 0}, {"x", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.marker);
        FormIPtool *w = open(c.marker);
        ASSERT_TRUE(w);
        EXPECT_EQ(RegisterSelected(w), c.page);
        EXPECT_TRUE(w->Register[c.page]->isVisible());
        for (QPushButton *b : w->mnu_Activ)
            EXPECT_FALSE(b->isEnabled());
        EXPECT_FALSE(w->Bef_IP2TXT->isEnabled());
        EXPECT_FALSE(w->Bef_OK->isEnabled());
        // Each case ends its window and flushes the deletion, so the next marker meets a newly
        // opened one.
        w->close();
        flushDeletes();
    }
    // After five openings the file still holds one line: the creation line is written once, and
    // opening an existing list adds nothing.
    HostsList list;
    ASSERT_TRUE(list.open(hostsFile()));
    ASSERT_EQ(list.count(), 1);
    EXPECT_TRUE(list.lines().at(0).startsWith("# created by "));
}

TEST_F(FormIPtoolTest, TabsAreDrawnAndNoControlsOverlap)
{
    FormIPtool *w = open("2");
    ASSERT_TRUE(w);
    const QImage tabs = w->RegisterTop->picture();
    EXPECT_EQ(tabs.size(), w->RegisterTop->size()) << "the tab strip is drawn when it opens";
    for (int page = 0; page < 4; ++page) {
        // Only direct children are compared, because geometry() is relative to the parent and
        // rectangles from different parents would not share an origin.
        const QList<QWidget *> controls =
            w->Register[page]->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (qsizetype a = 0; a < controls.size(); ++a)
            for (qsizetype b = a + 1; b < controls.size(); ++b)
                EXPECT_FALSE(controls[a]->geometry().intersects(controls[b]->geometry()))
                    << "page " << page << ": " << controls[a]->metaObject()->className() << " "
                    << qPrintable(controls[a]->property("text").toString()) << " and "
                    << controls[b]->metaObject()->className() << " "
                    << qPrintable(controls[b]->property("text").toString());
    }
    w->close();
    flushDeletes();
}

TEST_F(FormIPtoolTest, OctetBoxes)
{
    FormIPtool *w = open("0");
    struct Case {
        QStringList boxes;
        QString dotted;
        bool lookUp; // Bef_IP2TXT
    } cases[] = {
        {{"192", "168", "1", "1"}, "192.168.1.1", true},
        {{"255", "255", "255", "255"}, "255.255.255.255", false},
        {{"010", "0", "0", "1"}, "010.0.0.1", true},
        {{"", "", "", ""}, "...", false},
        {{"300", "1", "1", "1"}, "300.1.1.1", false},
        {{"1", "2", "3", ""}, "1.2.3.", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dotted.toStdString());
        type(w->TextIP, c.boxes);
        EXPECT_EQ(FormIPtool::BoxesToDotted(w->TextIP), c.dotted);
        EXPECT_EQ(w->Bef_IP2TXT->isEnabled(), c.lookUp);
    }
    // The first three dots split and the rest stays together in the last box: "1.2.3.4.5" ends
    // with "4.5". Missing parts must clear their boxes, since the same four boxes still hold the
    // previous case. An empty part keeps its place, so "1..2" puts 2 into the third box.
    struct Split {
        QString dotted;
        QStringList boxes;
    } splits[] = {
        {"10.0.0.1", {"10", "0", "0", "1"}},   {"abc", {"abc", "", "", ""}},
        {"1.2.3.4.5", {"1", "2", "3", "4.5"}}, {"", {"", "", "", ""}},
        {"1234.5", {"1234", "5", "", ""}},     {"1..2", {"1", "", "2", ""}},
    };
    for (const Split &s : splits) {
        SCOPED_TRACE(s.dotted.toStdString());
        FormIPtool::DottedToBoxes(s.dotted, w->TextIP2);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(w->TextIP2[i]->text(), s.boxes.at(i));
    }
}

TEST_F(FormIPtoolTest, OctetBoxKeysAndFocus)
{
    FormIPtool *w = open("0");
    w->activateWindow();
    w->TextIP[0]->setFocus();
    QApplication::processEvents();
    // Key handling and focus jumps can be observed only if the platform really hands out the
    // focus.
    if (QApplication::focusWidget() != w->TextIP[0])
        GTEST_SKIP() << "the platform gives no keyboard focus";
    // The letter is swallowed, which leaves "19". Two digits do not move the focus; the third one,
    // typed next, completes "192" and goes on to the second box.
    QTest::keyClicks(w->TextIP[0], "1a9");
    EXPECT_EQ(w->TextIP[0]->text(), "19");
    QTest::keyClicks(w->TextIP[0], "2");
    EXPECT_EQ(w->TextIP[0]->text(), "192");
    EXPECT_EQ(QApplication::focusWidget(), w->TextIP[1]);
    // Return in the last box wraps round to the first.
    w->TextIP[3]->setFocus();
    QTest::keyClick(w->TextIP[3], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->TextIP[0]);
    // A fourth typed digit does not go in; Backspace always does.
    w->TextIP[1]->setText("12");
    w->TextIP[1]->setFocus();
    QApplication::processEvents();
    // Taking the focus may leave the text selected, and Backspace would then empty the box. With
    // no selection and the cursor at the end it removes just the "2" of "12".
    w->TextIP[1]->deselect();
    w->TextIP[1]->end(false);
    QTest::keyClick(w->TextIP[1], Qt::Key_Backspace);
    EXPECT_EQ(w->TextIP[1]->text(), "1");
}

// An address typed as people type it, dots and all, into either group of boxes: a dot (or the
// keypad's decimal key) goes on to the next box, but not again right after the third digit has.
TEST_F(FormIPtoolTest, AnAddressTypedWithItsDotsFillsTheBoxes)
{
    FormIPtool *w = open("0");
    w->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), w) << "the platform gives no keyboard focus";
    struct Case {
        QString typed;
        QStringList boxes;
    } cases[] = {
        {"127.0.0.1", {"127", "0", "0", "1"}},
        {"10.1.2.3", {"10", "1", "2", "3"}},
        {"192.168.100.200", {"192", "168", "100", "200"}},
        {"10k0k0k1", {"10", "0", "0", "1"}}, // k: the keypad's decimal key (a comma in German)
        {"1a0.2.3.4", {"10", "2", "3", "4"}},
    };
    for (int page : {0, 2}) {
        // The page is brought to the front first, since a box on a hidden page cannot take the
        // focus.
        RegisterSelect(w, page);
        const FormIPtool::Octets &group = page == 0 ? w->TextIP : w->TextIP2;
        for (const Case &c : cases) {
            SCOPED_TRACE(QStringLiteral("page %1: %2").arg(page).arg(c.typed).toStdString());
            for (QLineEdit *b : group)
                b->clear();
            group[0]->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            for (const QChar ch : c.typed) {
                // The focus is asked for anew before each key because the boxes pass it on
                // themselves; keys sent to a fixed box would miss the jumps.
                QWidget *focus = QApplication::focusWidget();
                ASSERT_TRUE(focus);
                if (ch == u'k')
                    QTest::keyClick(focus, Qt::Key_Comma, Qt::KeypadModifier);
                else
                    QTest::keyClick(focus, ch.toLatin1());
                QApplication::processEvents();
            }
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(group[i]->text(), c.boxes.at(i)) << "box " << i;
        }
    }
}

TEST_F(FormIPtoolTest, LookupsAndTheirButtons)
{
    FormIPtool *w = open("0");
    type(w->TextIP, {"10", "0", "0", "1"});
    w->Bef_IP2TXT->click();
    EXPECT_EQ(w->Answer[0]->text(), "host1.example");
    EXPECT_TRUE(w->Bef_uebernahme[0]->isEnabled());
    EXPECT_EQ(calls, QStringList{"online"});
    EXPECT_EQ(m_resolver->askedReverse, QList<uint32_t>{Sockets::addressFromBytes(10, 0, 0, 1)});

    // The resolver does not know this address. The answer box then shows a message instead of a
    // name, and there is nothing to take over.
    type(w->TextIP, {"10", "0", "0", "9"});
    w->Bef_IP2TXT->click();
    EXPECT_EQ(w->Answer[0]->text(), text(609));
    EXPECT_FALSE(w->Bef_uebernahme[0]->isEnabled());

    // Emptied so that the count below covers only the next lookup.
    calls.clear();
    EXPECT_FALSE(w->Bef_TXT2IP->isEnabled());
    w->TextDNS->setText("10.1.2.3");
    w->Bef_TXT2IP->click();
    EXPECT_EQ(w->Answer[1]->text(), "10.1.2.3");
    // An address in the name box comes back as it is, without a question.
    EXPECT_EQ(calls, QStringList{"online"});
    EXPECT_TRUE(m_resolver->asked.isEmpty());

    // Page 2: an unknown name empties the boxes and the add button goes off.
    type(w->TextIP2, {"1", "2", "3", "4"});
    // The add button needs both a name and a complete address: the name turns it on here, and the
    // failed lookup turns it off by emptying the octets.
    w->TextHost->setText("unknown");
    EXPECT_TRUE(w->Bef_OK->isEnabled());
    w->Bef_ermitteln[1]->click();
    for (QLineEdit *b : w->TextIP2)
        EXPECT_TRUE(b->text().isEmpty());
    EXPECT_FALSE(w->Bef_OK->isEnabled());
    type(w->TextIP2, {"10", "0", "0", "1"});
    // Button 0 goes from the octets to the name, button 1 above from the name to the octets. The
    // found name replaces "unknown".
    w->Bef_ermitteln[0]->click();
    EXPECT_EQ(w->TextHost->text(), "host1.example");
}

// Take-over from page 1 adds the entry; a second one with the same name asks, No keeps the
// list and the file, Yes replaces the line in its place.
TEST_F(FormIPtoolTest, TakeOverAddsOrReplaces)
{
    FormIPtool *w = open("1");
    w->TextDNS->setText("host1");
    w->Bef_TXT2IP->click();
    ASSERT_TRUE(w->Bef_uebernahme[1]->isEnabled());
    // One click switches to page 2, fills its boxes and writes the entry, so the list holds the
    // creation line and the new one.
    w->Bef_uebernahme[1]->click();
    EXPECT_EQ(RegisterSelected(w), 2);
    EXPECT_EQ(FormIPtool::BoxesToDotted(w->TextIP2), "10.0.0.1");
    EXPECT_EQ(w->TextHost->text(), "host1");
    ASSERT_EQ(w->ListHosts->count(), 2);
    const QString added = HostsList::entryLine("10.0.0.1", "host1");
    EXPECT_EQ(w->ListHosts->item(1)->text(), added);
    EXPECT_TRUE(readAll(hostsFile()).endsWith(added.toLatin1() + "\r\n"));
    EXPECT_TRUE(boxes.boxes.isEmpty());

    // "host" is not the name "host1": a new line, no question.
    type(w->TextIP2, {"10", "0", "0", "3"});
    w->TextHost->setText("host");
    w->Bef_OK->click();
    EXPECT_TRUE(boxes.boxes.isEmpty());
    ASSERT_EQ(w->ListHosts->count(), 3);

    // Taken once all three lines are in. It serves twice: the file must still equal it after No,
    // and the backup must equal it after Yes.
    const QByteArray before = readAll(hostsFile());
    type(w->TextIP2, {"10", "0", "0", "7"});
    w->TextHost->setText("host1");
    boxes.answers = {7};
    w->Bef_OK->click();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, text(610));
    EXPECT_EQ(boxes.boxes[0].style, 4);
    EXPECT_EQ(readAll(hostsFile()), before);
    // No leaves the octets and the name in their boxes, so the second click asks the same question
    // without retyping.
    boxes.answers = {6};
    w->Bef_OK->click();
    EXPECT_EQ(w->hosts().lines().at(HostsList::findHostName(w->hosts().lines(), "host1")),
              HostsList::entryLine("10.0.0.7", "host1"));
    EXPECT_EQ(readAll(HostsList::backupPath(hostsFile())), before);

    // Names that would smuggle a line or a comment in are refused.
    boxes.boxes.clear();
    w->TextHost->setText("evil # x");
    w->Bef_OK->click();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, text(624));
    EXPECT_EQ(w->ListHosts->count(), 3);
}

TEST_F(FormIPtoolTest, HostsListEntryActions)
{
    {
        // The inner scope closes the file, so its content is on disk before the window reads it.
        // The rows are 0 for the creation line, 1 for an inactive entry and 2 for an active one.
        QFile f(hostsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("# created by 01 Jan 2026 by Brontel\r\n"
                "#10.0.0.2 host2 # added 01 Jan 2026 by Brontel\r\n10.0.0.1 host1\r\n");
    }
    FormIPtool *w = open("2");
    // clickLine() needs all three rows laid out and visible, and the last step needs free space
    // below them.
    w->resize(FormIPtool::kWidth, FormIPtool::kHeight);
    QApplication::processEvents();
    ASSERT_EQ(w->ListHosts->count(), 3);
    const QByteArray file = readAll(hostsFile());
    const QString backup = HostsList::backupPath(hostsFile());

    // A click on an active line: deactivate on, activate off, the line loaded for editing;
    // neither the file nor a backup is written.
    clickLine(w, 2);
    EXPECT_EQ(w->ListHosts->currentRow(), 2);
    // Of these buttons, 1 activates the selected line, 2 deactivates it and 3 deletes it.
    EXPECT_TRUE(w->mnu_Activ[0]->isEnabled());
    EXPECT_FALSE(w->mnu_Activ[1]->isEnabled());
    EXPECT_TRUE(w->mnu_Activ[2]->isEnabled());
    EXPECT_EQ(w->TextHost->text(), "host1");
    EXPECT_EQ(FormIPtool::BoxesToDotted(w->TextIP2), "10.0.0.1");
    EXPECT_EQ(readAll(hostsFile()), file);
    EXPECT_FALSE(QFile::exists(backup));

    // An inactive line loads like an active one.
    clickLine(w, 1);
    EXPECT_TRUE(w->mnu_Activ[1]->isEnabled());
    EXPECT_FALSE(w->mnu_Activ[2]->isEnabled());
    EXPECT_EQ(w->TextHost->text(), "host2");
    // The creation line is no entry: the boxes stay.
    clickLine(w, 0);
    EXPECT_EQ(w->TextHost->text(), "host2");
    EXPECT_FALSE(QFile::exists(backup));

    // Row 0 was clicked last, so the active line has to be selected again.
    clickLine(w, 2);
    w->mnu_Activ[2]->click();
    EXPECT_EQ(w->ListHosts->item(2)->text(), "#10.0.0.1 host1");
    EXPECT_TRUE(w->mnu_Activ[1]->isEnabled());
    EXPECT_FALSE(w->mnu_Activ[2]->isEnabled());
    // The change is saved at once, and the backup holds the file as it was before that save.
    EXPECT_EQ(readAll(backup), file);
    w->mnu_Activ[1]->click();
    EXPECT_EQ(w->ListHosts->item(2)->text(), "10.0.0.1 host1");
    // Activating takes off just the "#" that deactivating put in front, so the file returns to its
    // first bytes.
    EXPECT_EQ(readAll(hostsFile()), file);

    clickLine(w, 1);
    boxes.answers = {6};
    w->mnu_Activ[3]->click();
    ASSERT_EQ(boxes.boxes.size(), 1);
    // The question quotes the line only up to its remark: "# added 01 Jan 2026 by Brontel" is left
    // out, while the leading "#" and the space after host2 stay.
    EXPECT_EQ(boxes.boxes[0].text, AppResources().sprintf(623, {"#10.0.0.2 host2 "}));
    EXPECT_EQ(w->ListHosts->count(), 2);
    EXPECT_FALSE(readAll(hostsFile()).contains("host2"));
    // Actions with no line selected do nothing.
    w->mnu_Activ[1]->click();
    w->mnu_Activ[3]->click();
    EXPECT_EQ(w->ListHosts->count(), 2);

    // A press below the last line selects none and disables the four buttons.
    clickLine(w, 0);
    QTest::mouseClick(w->ListHosts->viewport(), Qt::LeftButton, {},
                      QPoint(5, w->ListHosts->viewport()->height() - 3));
    EXPECT_EQ(w->ListHosts->currentRow(), -1);
    for (QPushButton *b : w->mnu_Activ)
        EXPECT_FALSE(b->isEnabled());
}
