/*
 * Drives the ping window through its public widgets while fakes stand in for the network, the
 * dial-up line, the beep and the waiting, so a whole run finishes inside one mouse click. The
 * fixture installs the fakes as process-wide instances and keeps raw pointers to them; a test sets
 * what they answer, opens the window, acts on it and then reads the widgets and the fakes'
 * records. Settings, history entries and page factories that the window takes up while loading
 * have to be in place before it is opened. The later tests follow the result text into the log
 * file, the printed page and a PDF, and the last one takes pictures of the window on request.
 */
#include "NetToolsSupport.h"

#include "../ui/UiTestSupport.h"

#include "nettools/FormPing.h"
#include "nettools/IcmpPing.h"
#include "nettools/ResultBox.h"
#include "nettools/ResultLog.h"
#include "nettools/ToolDial.h"
#include "nettools/UrlHistory.h"
#include "nettools/WhoisPage.h"
#include "platform/media/MessageBeep.h"
#include "platform/media/PrintOutput.h"
#include "platform/net/InetAddress.h"
#include "platform/store/RegistryValue.h"
#include "services/AppState.h"
#include "services/SettingsStore.h"
#include "services/cRegistry.h"
#include "ui/TabStrip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextDocument>

namespace {

// Keeps the kind of each beep in the order played, so a test can count them without any sound.
class CountingBeep : public MessageBeep {
public:
    void play(int kind) override { beeps << kind; }
    QList<int> beeps;
};

// The dial-up line as the window's tools see it.
struct Line : ToolDialLine {
    // Set by hand or by dial() and hangUp(). Adding to connections directly leaves it as it is, so
    // the fake can hold a connection and still report being offline.
    bool isOnline = true;
    QStringList connections;
    // Calls in the order they came, which is how the tests check that asking comes before dialling
    // and dialling before hanging up. Tests may add entries of their own, such as "echo".
    QStringList log;
    // Returned by ask() to every question. With 6 the tests expect the window to go on and dial or
    // hang up; with 7 the question is expected to stay the only entry in the log.
    int16_t answer = 6;
    bool online() override { return isOnline; }
    int16_t dial(const QString &) override
    {
        log << "dial";
        connections << "Default";
        isOnline = true;
        return 0;
    }
    int16_t count() override { return int16_t(connections.size()); }
    // The index counts from 0 into connections and must be a valid position there. The line goes
    // offline only when the last connection is removed.
    void hangUp(int32_t index) override
    {
        log << "hangUp";
        connections.removeAt(index);
        isOnline = !connections.isEmpty();
    }
    // An index outside the list gives an empty string, unlike hangUp(), which needs a valid one.
    QString entryName(int32_t index) override { return connections.value(index); }
    bool onlineFlag() override { return false; }
    bool statusOn() override { return true; }
    bool bericht() override { return true; }
    void setStatusOn(bool) override {}
    void setBericht(bool) override {}
    // The question is logged before onAsk runs, and the answer is read after it, so the hook finds
    // its own question in the log and could still change the answer.
    int16_t ask(const QString &text, int32_t, const QString &) override
    {
        log << "ask " + text;
        if (onAsk)
            onAsk();
        return answer;
    }
    // Optional hook that runs at the moment of a question, for looking at the window's state just
    // then. Empty unless a test sets it.
    std::function<void()> onAsk;
    // Returns at once, and steadyMs() below stands still at 0, so no test spends real time on the
    // line.
    void wait(int32_t) override {}
    int64_t steadyMs() override { return 0; }
};

void writeText(const QString &key, const QString &name, const QString &value)
{
    cRegistry r(RegRoot::CurrentUser, key, name);
    r.setValueType(1);
    r.setValue(value);
}

class FormPingTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        AppResources().Load(appDir() + "/BR_English.rcc");
        // The kind decides which filter shows a domain. With only the generic filter on, the tests
        // expect com, org and tv; with only the country filter on, de and tv. So 0 is generic, 1
        // is country and 2 belongs to both.
        const struct {
            const char *name;
            int kind;
        } tlds[] = {{"com", 0}, {"org", 0}, {"de", 1}, {"tv", 2}};
        // Records are numbered from 1, which makes "com" record 1, the one selected when no other
        // choice has been stored.
        int n = 1;
        for (const auto &t : tlds) {
            const QString key = "Software\\Brontel\\Listen\\TLD\\" + QString::number(n++);
            writeText(key, "TopLevelName", t.name);
            writeText(key, "Descr", QString(t.name) + " domains");
            writeText(key, "Ripe", QString::number(t.kind));
        }
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        // The same pattern is used for the beep and the line below.
        auto icmp = std::make_unique<FakeIcmpEcho>();
        m_icmp = icmp.get();
        ProcessInstance<IcmpEcho>::set(std::move(icmp));
        auto names = std::make_unique<FakeNameResolver>();
        // The one name given to the resolver; the ping test expects its echoes to go to this
        // address.
        names->addHost("ftp.example.org", {Sockets::inet_addr("192.0.2.5")});
        ProcessInstance<NameResolver>::set(std::move(names));
        ProcessInstance<EventWait>::set(std::make_unique<InstantEventWait>());
        auto beep = std::make_unique<CountingBeep>();
        m_beep = beep.get();
        ProcessInstance<MessageBeep>::set(std::move(beep));
        // The trailing slash matters, since file names are appended directly to this string.
        appState().LogDirectory = m_env.path("logs") + "/";
        QDir().mkpath(appState().LogDirectory);
        appState().MarkerOption = "0";
        auto line = std::make_unique<Line>();
        m_line = line.get();
        ProcessInstance<ToolDialLine>::set(std::move(line));
    }
    void TearDown() override
    {
        // The base class is torn down while the fakes are still installed. After the resets below,
        // m_icmp, m_beep and m_line point to nothing valid.
        UiTest::TearDown();
        ProcessInstance<MessageBeep>::reset();
        ProcessInstance<EventWait>::reset();
        ProcessInstance<NameResolver>::reset();
        ProcessInstance<IcmpEcho>::reset();
        ProcessInstance<AppState>::reset();
        ProcessInstance<ToolDialLine>::reset();
    }
    // The caller does not own the window. A test that closes it and looks at it afterwards holds
    // it in a QPointer.
    FormPing *open()
    {
        FormPing::Show(nullptr);
        return FormPing::current();
    }
    // Reads the entries of the list, not the edit field. The two can differ: the host box lists
    // "www" while its field shows "WWW".
    static QStringList items(QComboBox *b)
    {
        QStringList out;
        for (int i = 0; i < b->count(); ++i)
            out << b->itemText(i);
        return out;
    }
    QString text(int n) const { return AppResources().LoadResString(n); }

    // Not owned. They stay valid only as long as the instances installed in SetUp() are neither
    // replaced nor reset.
    FakeIcmpEcho *m_icmp = nullptr;
    CountingBeep *m_beep = nullptr;
    Line *m_line = nullptr;
};

TEST_F(FormPingTest, LoadFillsThePagesAndTheAddressBar)
{
    // Has to come before open(): with "1" the window is expected to start on page 1 with that
    // page's button as the default.
    appState().MarkerOption = "1";
    FormPing *w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(RegisterSelected(w), 1);
    EXPECT_EQ(w->windowTitle(), text(800));
    for (int i = 0; i < 2; ++i) {
        // Each page starts with its own hint, string 840 on page 0 and 841 on page 1. There is no
        // result yet, so printing and saving are off.
        EXPECT_EQ(w->Text1[i]->text(), text(840 + i));
        EXPECT_FALSE(w->Bef_Print[i]->isEnabled());
        EXPECT_FALSE(w->Bef_SAVE[i]->isEnabled());
        EXPECT_EQ(w->Combo1[i]->currentText(), "32");
        EXPECT_TRUE(w->CheckGeneric[i]->isChecked());
        EXPECT_FALSE(w->CheckCountry[i]->isChecked());
    }
    EXPECT_EQ(w->ComboPingLoops->currentText(), "4");
    EXPECT_EQ(items(w->BoxHost), QStringList({"ftp", "mail", "mailout", "news", "pop", "www"}));
    EXPECT_EQ(items(w->BoxTopLevel), QStringList({"com", "org", "tv"}));
    EXPECT_EQ(w->BoxTopLevel->currentText(), "com") << "the record chosen last, 1 by default";
    EXPECT_EQ(w->BoxHost->currentText(), "WWW");
    EXPECT_TRUE(w->ConAdresse->isVisible());
    // The address bar is one widget shared by the pages and laid over a placeholder. The
    // placeholder's position is relative to its page, so the page's position is added to compare
    // both in the same coordinates.
    EXPECT_EQ(w->ConAdresse->geometry(),
              QRect(w->Register[1]->pos() + w->AdressDummy[1]->pos(), w->AdressDummy[1]->size()));
    EXPECT_TRUE(w->Bef_PING[1]->isDefault());
    EXPECT_FALSE(w->Register[3]->isEnabled()) << "no part installed for page 3";
}

TEST_F(FormPingTest, TheNewestHistoryEntryIsRestored)
{
    // Saved before the window opens, since the history is read on loading. The list keeps the
    // order of saving, and the entry saved last fills all three boxes.
    UrlHistorySave("older", "ftp", ".com");
    UrlHistorySave("newer", "news", ".tv");
    FormPing *w = open();
    EXPECT_EQ(items(w->BoxDomain), QStringList({"older", "newer"}));
    EXPECT_EQ(w->BoxDomain->currentText(), "newer");
    EXPECT_EQ(w->BoxHost->currentText(), "news");
    // The restored text has its leading dot, although the entries of the list are written without
    // one.
    EXPECT_EQ(w->BoxTopLevel->currentText(), ".tv");
}

TEST_F(FormPingTest, PingRunFromTheAddressBar)
{
    FormPing *w = open();
    // Sampled inside the echo answers, because the click returns only after the run is over and
    // the buttons are enabled again. One enabled button during any echo turns it false for good.
    bool buttonsOff = true;
    m_icmp->answer = [&](const FakeIcmpEcho::Request &q) {
        for (QPushButton *b : w->Bef_PING)
            buttonsOff = buttonsOff && !b->isEnabled();
        EXPECT_EQ(q.destination, Sockets::inet_addr("192.0.2.5"));
        IcmpEchoReply r;
        r.Address = q.destination;
        r.RoundTripTime = 12;
        r.DataSize = 32;
        r.Ttl = 50;
        return FakeIcmpEcho::Step{true, r, 0};
    };
    // A full URL is taken apart on starting: the scheme and the path are dropped, and
    // "ftp.example.org" becomes host "ftp", domain "example" and top level ".org".
    w->BoxDomain->setEditText("http://ftp.example.org/path");
    QTest::mouseClick(w->Bef_PING[0], Qt::LeftButton);
    EXPECT_TRUE(buttonsOff) << "no second run can start";
    // Four echoes, the default of the loop box, as the test does not change it.
    EXPECT_EQ(m_icmp->requests.size(), 4);
    EXPECT_EQ(w->BoxHost->currentText(), "ftp");
    EXPECT_EQ(w->BoxDomain->currentText(), "example");
    EXPECT_EQ(w->BoxTopLevel->currentText(), ".org");
    // Only the beginning is compared, because the lines for the replies follow the heading. The 32
    // is the default packet size.
    EXPECT_TRUE(w->Text1[0]->text().startsWith(
        AppResources().sprintf(855, {"ftp.example.org", "192.0.2.5", int16_t(32)})));
    EXPECT_TRUE(w->Bef_PING[0]->isEnabled());
    EXPECT_TRUE(w->Bef_Print[0]->isEnabled());
    EXPECT_TRUE(w->Bef_SAVE[0]->isEnabled());
    QString host, top;
    // The run also stores the address in the history, under the domain without host or top level.
    ASSERT_TRUE(UrlHistoryEntry("example", host, top));
    EXPECT_EQ(host, "ftp");
    EXPECT_EQ(top, ".org");
}

TEST_F(FormPingTest, EmptyAddressBeepsAndOutOfRangeEchoesAreTold)
{
    RecordedBoxes boxes;
    FormPing *w = open();
    // Blanks count as no address: one beep, no echo sent, and the hint stays in the result box.
    w->BoxDomain->setEditText("  ");
    QTest::mouseClick(w->Bef_PING[0], Qt::LeftButton);
    EXPECT_EQ(m_beep->beeps.size(), 1);
    EXPECT_TRUE(m_icmp->requests.isEmpty());
    EXPECT_EQ(w->Text1[0]->text(), text(840));

    QLineEdit *loops = w->ComboPingLoops->lineEdit();
    // Selected so that the typing replaces the default 4. The keys arrive one by one as 1, 10, 100
    // and 1000; the last step passes the limit, which brings the message and sets the field to
    // 999.
    loops->selectAll();
    QTest::keyClicks(loops, "1000");
    ASSERT_FALSE(boxes.boxes.isEmpty());
    EXPECT_EQ(boxes.boxes.last().text, text(851));
    EXPECT_EQ(boxes.boxes.last().timeout, 5);
    EXPECT_EQ(w->ComboPingLoops->currentText(), "999");
    QTest::keyClicks(loops, "x");
    EXPECT_EQ(w->ComboPingLoops->currentText(), "999") << "a letter is swallowed";
    // Emptied so that the next check can only be met by a message from the backspaces.
    boxes.boxes.clear();
    // Behind the third digit, so three backspaces lead from 999 over 99 and 9 to an empty field.
    // That brings the other message, and the field is left empty instead of being filled with a
    // limit.
    loops->setCursorPosition(3);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(loops, Qt::Key_Backspace);
    ASSERT_FALSE(boxes.boxes.isEmpty());
    EXPECT_EQ(boxes.boxes.last().text, text(850));
    EXPECT_EQ(w->ComboPingLoops->currentText(), "");
}

TEST_F(FormPingTest, AddressKindCommaAndFilters)
{
    FormPing *w = open();
    QLineEdit *domain = w->BoxDomain->lineEdit();
    // Typed where the user clicked (were the focus in the host box, the address would disable
    // that box and the focus would move into this one, selecting what it holds).
    w->BoxDomain->setFocus();
    domain->clear();
    // Commas become dots while typing. Once the text is a numeric address, host and top level have
    // no meaning and their boxes are disabled; a name typed afterwards enables them again.
    QTest::keyClicks(domain, "10,0,0,1");
    EXPECT_EQ(w->BoxDomain->currentText(), "10.0.0.1");
    EXPECT_FALSE(w->BoxHost->isEnabled());
    EXPECT_FALSE(w->BoxTopLevel->isEnabled());
    domain->clear();
    QTest::keyClicks(domain, "example");
    EXPECT_TRUE(w->BoxHost->isEnabled());

    // The filters are one setting shown on several pages, so a click on page 1 has to appear on
    // pages 0 and 2 too.
    w->CheckCountry[1]->click();
    EXPECT_TRUE(w->CheckCountry[0]->isChecked());
    EXPECT_TRUE(w->CheckCountry[2]->isChecked());
    w->CheckGeneric[1]->click();
    EXPECT_FALSE(w->CheckGeneric[0]->isChecked());
    // "tv" stays although the generic filter is off, because its kind belongs to both groups. With
    // both filters off, the list is empty.
    EXPECT_EQ(items(w->BoxTopLevel), QStringList({"de", "tv"}));
    w->CheckCountry[0]->click();
    EXPECT_EQ(w->BoxTopLevel->count(), 0);
}

TEST_F(FormPingTest, SaveAppendsToTheDomainsResultLog)
{
    RecordedBoxes boxes;
    FormPing *w = open();
    w->BoxDomain->setEditText("ftp.example.org");
    w->Text1[1]->setText("line 1\r\nline 2");
    w->ResultSave(1);
    w->ResultSave(1);
    // The file is named after the address, with the dots turned into underscores.
    const QString path = appState().LogDirectory + "LogFile_ftp_example_org.txt";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString content = QString::fromLatin1(f.readAll());
    const QStringList lines = content.split("\r\n");
    // Each save writes seven lines: blank, header, blank, title, blank and the two result lines.
    // Two saves make 14, and the split adds an empty piece after the last line end, which gives
    // 15. Index 7 is therefore the blank line that opens the second block.
    ASSERT_EQ(lines.size(), 15) << content.toStdString();
    EXPECT_EQ(lines[0], "");
    EXPECT_TRUE(lines[1].startsWith("BRONTEL    -    "));
    EXPECT_TRUE(lines[1].contains("(  @"));
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], AppResources().sprintf(847, {text(816)}));
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "line 1");
    EXPECT_EQ(lines[6], "line 2");
    EXPECT_EQ(lines[7], "") << "the second save follows";
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_EQ(boxes.boxes[0].text, AppResources().sprintf(849, {path}));

    // A slash is replaced as well; left in, it would name a subfolder.
    w->BoxDomain->setEditText("a/b");
    w->ResultSave(1);
    EXPECT_TRUE(QFile::exists(appState().LogDirectory + "LogFile_a_b.txt"));
    // The folder is not created for the save, which reports an error instead. Only the first 20
    // characters are compared, so the test does not depend on what is filled into the message.
    appState().LogDirectory = m_env.path("missing/folder") + "/";
    w->ResultSave(1);
    EXPECT_EQ(boxes.boxes.last().text.left(20), AppResources().sprintf(866, {""}).left(20));
}

TEST_F(FormPingTest, ClosingDuringARunEndsItCleanly)
{
    FormPing *w = open();
    QPointer<FormPing> alive(w);
    // Closes the window from inside the second echo, while the run is still on the call stack. The
    // window must outlive the run and be deleted only afterwards.
    m_icmp->answer = [&](const FakeIcmpEcho::Request &q) {
        if (m_icmp->requests.size() == 2 && alive)
            alive->close();
        IcmpEchoReply r;
        r.Address = q.destination;
        return FakeIcmpEcho::Step{true, r, 0};
    };
    w->BoxDomain->setEditText("192.0.2.5");
    w->ComboPingLoops->setEditText("50");
    QTest::mouseClick(w->Bef_PING[0], Qt::LeftButton);
    // Deletion is deferred, and one round may lead to another, so the queue is flushed several
    // times.
    for (int i = 0; i < 3; ++i)
        flushDeletes();
    // Of the 50 echoes asked for, none is sent after the one that closed the window, and the echo
    // handle is released.
    EXPECT_EQ(m_icmp->requests.size(), 2);
    EXPECT_FALSE(alive) << "the window closed once the run had ended";
    EXPECT_EQ(m_icmp->handlesOpen, 0);
}

TEST_F(FormPingTest, OfflineRunDialsForItselfAndClosingAsksAboutNewerConnections)
{
    FormPing *w = open();
    // Switched off after opening, so that the run itself finds the line down and has to ask.
    m_line->isOnline = false;
    m_icmp->answer = [&](const FakeIcmpEcho::Request &) {
        m_line->log << "echo";
        return FakeIcmpEcho::Step{false, {}, IcmpStatus::RequestTimedOut};
    };
    w->BoxDomain->setEditText("192.0.2.5");
    w->ComboPingLoops->setEditText("1");
    QTest::mouseClick(w->Bef_PING[1], Qt::LeftButton);
    // The question, the dialling, at least one echo and the hanging up. The number of echoes is
    // left open, so the last entry is looked up by last() and not by an index.
    ASSERT_GE(m_line->log.size(), 4);
    EXPECT_EQ(m_line->log[0], "ask " + text(630));
    EXPECT_EQ(m_line->log[1], "dial");
    EXPECT_EQ(m_line->log.last(), "hangUp");
    // The run hangs up the connection it dialled itself, without leaving it for the question on
    // closing.
    EXPECT_TRUE(m_line->connections.isEmpty());

    // A connection dialled by other means while the window was open.
    m_line->connections << "Other";
    m_line->log.clear();
    w->close();
    flushDeletes();
    ASSERT_FALSE(m_line->log.isEmpty());
    EXPECT_EQ(m_line->log[0], "ask " + AppResources().sprintf(728, {"Other"}));
    EXPECT_TRUE(m_line->connections.isEmpty());
}

TEST_F(FormPingTest, ClosingSavesThePositionAndZoomsBeforeItAsksAboutNewerConnections)
{
    FormPing *w = open();
    m_line->connections << "Other";
    // Drops the steps recorded so far, so that a "hide" found later comes from the closing.
    m_anim->clear();
    bool saved = false, zoomed = false;
    m_line->answer = 7;
    // What the window has done by the time it asks.
    const auto asked = [&] {
        // The marker is what reading gives for a setting that was never stored; anything else
        // means the position has been written.
        saved = ReadSetting("Position\\FormPing", "Status") != NotSetMarker;
        zoomed = m_anim->steps().contains("hide");
    };
    m_line->onAsk = asked;
    w->close();
    flushDeletes();
    // The answer 7 leaves the connection alone, so no "hangUp" follows the question.
    ASSERT_EQ(m_line->log.size(), 1);
    EXPECT_TRUE(m_line->log[0].startsWith("ask "));
    EXPECT_TRUE(saved) << "the position is saved first";
    EXPECT_TRUE(zoomed) << "then the window zooms into the tray";
}

// Something run during the zoom deletes the window: the newer connection is still asked
// about and hung up, and the running whois query's connection is closed.
TEST_F(FormPingTest, AWindowDeletedDuringItsZoomStillAsksAboutNewerConnectionsAndClosesWhois)
{
    // Deletes the window from within the animation's event processing, as a handler run there
    // could. The QPointer turns null with the deletion, and deleting null does nothing, so further
    // calls are harmless.
    struct DeletingAnimator : RecordingZoomAnimator {
        QPointer<QWidget> victim;
        void processEvents() override
        {
            RecordingZoomAnimator::processEvents();
            delete victim.data();
        }
    };
    // Registered before open(), as the window gets its pages while it is built. The registration
    // is global and has to be removed at the end of the test, or later windows would get this page
    // too.
    setFormPingPage(
        2, [](FormPing &w, RegisterPage &page) { return std::make_unique<WhoisPage>(w, page); });
    QPointer<FormPing> w = open();
    ASSERT_TRUE(w);
    auto *whois = dynamic_cast<WhoisPage *>(w->page(2));
    ASSERT_TRUE(whois);
    QTcpServer server;
    // Port 0 lets the system pick a free port, which setTarget() then passes on to the page.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    // Turns null if the socket is deleted, which the last wait accepts as closed too.
    QPointer<QTcpSocket> query;
    QObject::connect(&server, &QTcpServer::newConnection, &server,
                     [&] { query = server.nextPendingConnection(); });
    whois->setTarget("127.0.0.1", server.serverPort());
    w->BoxDomain->setEditText("example.com");
    w->Bef_PING[2]->click();
    // Waits until the query has reached the server. The server never replies, so the page is still
    // waiting for an answer when the window is closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return query && query->bytesAvailable() > 0; }, 10000));

    // Installed only now, so that the window is deleted by the zoom of the closing and not by an
    // earlier one.
    auto anim = std::make_unique<DeletingAnimator>();
    anim->victim = w.data();
    ProcessInstance<ZoomAnimator>::set(std::move(anim));
    m_line->connections << "Other";
    m_line->log.clear();
    w->close();
    // Checked without flushing deferred deletes: the animator deleted the window directly, during
    // close().
    EXPECT_FALSE(w) << "the window went during its zoom";
    ASSERT_FALSE(m_line->log.isEmpty()) << "no question about the newer connection";
    EXPECT_EQ(m_line->log[0], "ask " + AppResources().sprintf(728, {"Other"}));
    EXPECT_TRUE(m_line->connections.isEmpty());
    // The disconnection reaches the server's socket through the event loop, so it has to be waited
    // for.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !query || query->state() == QAbstractSocket::UnconnectedState; }, 10000))
        << "the whois connection stays open";
    setFormPingPage(2, {});
}

TEST_F(FormPingTest, PrintSendsTheHeaderTitleAndResult)
{
    RecordedBoxes boxes;
    auto printer = std::make_unique<RecordingPrintOutput>();
    RecordingPrintOutput *jobs = printer.get();
    ProcessInstance<PrintOutput>::set(std::move(printer));
    FormPing *w = open();
    // Mixes what a result can hold: the odd line end "\r\r\n" must become a single line break,
    // markup must be escaped so that it prints as text, and the tab must survive.
    w->Text1[0]->setText("whois line\r\r\n<b>1</b>\tms");
    w->ResultPrint(0);
    ASSERT_EQ(jobs->jobs.size(), 1);
    const QString html = jobs->jobs[0].content;
    EXPECT_TRUE(jobs->jobs[0].html);
    EXPECT_EQ(jobs->jobs[0].title, AppResources().sprintf(847, {text(815)}));
    EXPECT_TRUE(html.contains("BRONTEL    -    "));
    EXPECT_TRUE(html.contains("font-size: 14pt"));
    EXPECT_TRUE(html.contains("whois line\n&lt;b&gt;1&lt;/b&gt;\tms")) << html.toStdString();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, AppResources().sprintf(848, {"Test printer"}));
    EXPECT_EQ(boxes.boxes[0].timeout, 5);

    // From here the printer fake reports that there is no printer, and the window has to show
    // message 867 instead of the success message.
    jobs->result = PrintOutput::NoPrinter;
    w->ResultPrint(0);
    EXPECT_EQ(boxes.boxes.last().text, text(867));
    // Reset here because the fixture's TearDown() does not list this instance.
    ProcessInstance<PrintOutput>::reset();
}

TEST_F(FormPingTest, ThePrintedPageHasAnEmptyLineBetweenTheTitleAndTheResult)
{
    QTextDocument page;
    page.setHtml(ResultPrintHtml("BRONTEL    -    header", "Ping", "first\r\nsecond"));
    // Brings both kinds of line break to "\n", so that lines count the same whether they are
    // separate paragraphs or breaks within one.
    const QStringList lines = page.toPlainText().split(QChar::LineSeparator).join('\n').split('\n');
    EXPECT_TRUE(lines.contains("BRONTEL    -    header")) << lines.join('|').toStdString();
    // Matches a whole line only, so the header cannot be taken for the title. The size is checked
    // next, because the lines up to title + 3 are read by index.
    const qsizetype title = lines.indexOf("Ping");
    ASSERT_GE(title, 0) << lines.join('|').toStdString();
    ASSERT_GT(lines.size(), title + 3) << lines.join('|').toStdString();
    EXPECT_EQ(lines[title + 1], "") << lines.join('|').toStdString();
    EXPECT_EQ(lines[title + 2], "first");
    EXPECT_EQ(lines[title + 3], "second");
}

TEST_F(FormPingTest, PrintedToAPdfHoldsTheResult)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    RecordedBoxes boxes;
    auto printer = std::make_unique<QtPrintOutput>();
    // Sends the real printing code to a file in the test's folder, so no printer is needed.
    printer->outputFile = m_env.path("result.pdf");
    ProcessInstance<PrintOutput>::set(std::move(printer));
    FormPing *w = open();
    w->Text1[1]->setText("#01   5 ms \t10.0.0.2\trouter.test\r\n\r\nTrace complete");
    w->ResultPrint(1);
    QProcess p;
    // The final "-" makes pdftotext write to standard output, and -layout keeps the columns as
    // they stand on the page.
    p.start("pdftotext", {"-layout", m_env.path("result.pdf"), "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString printed = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(printed.contains("BRONTEL")) << printed.toStdString();
    EXPECT_TRUE(printed.contains(AppResources().sprintf(847, {text(816)})))
        << printed.toStdString();
    EXPECT_TRUE(printed.contains("router.test")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Trace complete")) << printed.toStdString();
    ProcessInstance<PrintOutput>::reset();
}

// BRONTEL_SCREENSHOT_DIR names the folder for the pictures (scripts/screenshots).
class Screenshots : public FormPingTest, public ::testing::WithParamInterface<ShotLanguage> {};

TEST_P(Screenshots, FormPingAfterAPingAndATrace)
{
    const QString dir = qEnvironmentVariable("BRONTEL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "BRONTEL_SCREENSHOT_DIR is not set";
    // Locale and strings are switched before the window opens, so that it loads in the language of
    // the picture.
    QLocale::setDefault(GetParam().locale());
    AppResources().Load(appDir() + "/" + GetParam().library);
    FormPing *w = open();
    int n = 0;
    m_icmp->answer = [&](const FakeIcmpEcho::Request &q) {
        IcmpEchoReply r;
        r.Address =
            q.ttl == 255 ? q.destination : Sockets::addressFromBytes(10, 0, 0, uint8_t(q.ttl));
        if (q.ttl >= 5 && q.ttl != 255)
            r.Address = q.destination;
        // Times run from 10 to 16 ms and start over, so the pictures come out the same each time.
        r.RoundTripTime = uint32_t(10 + (n++ % 7));
        r.DataSize = uint16_t(q.data.size());
        r.Ttl = 52;
        return FakeIcmpEcho::Step{true, r, 0};
    };
    w->BoxDomain->setEditText("http://ftp.example.org/");
    QTest::mouseClick(w->Bef_PING[0], Qt::LeftButton);
    EXPECT_TRUE(w->grab().save(dir + "/" + GetParam().file("form-ping-0.png")));
    RegisterSelect(w, 1);
    QTest::mouseClick(w->Bef_PING[1], Qt::LeftButton);
    EXPECT_TRUE(w->grab().save(dir + "/" + GetParam().file("form-ping-1.png")));
    // The default locale is process-wide and would otherwise carry over into the tests that
    // follow.
    QLocale::setDefault(QLocale::c());
}

INSTANTIATE_TEST_SUITE_P(, Screenshots, ::testing::ValuesIn(kShotLanguages), shotLanguageName);

} // namespace
