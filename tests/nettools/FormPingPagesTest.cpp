/*
 * Exercises the FormPing window with its whois and tuning pages, which the fixture registers as
 * factories before a window opens. The whois tests point the page at a TCP server on the local
 * machine, so a query runs over a real socket while the test's event loop serves both ends. The
 * last test builds the window once per language and measures its captions.
 */
#include "nettools/FormPing.h"
#include "nettools/ResultBox.h"
#include "nettools/TcpipTuningPage.h"
#include "nettools/WhoisPage.h"
#include "services/AppState.h"
#include "ui/TabStrip.h"

#include "NetToolsTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Page factories, dial line and marker are process-wide, so TearDown takes back what SetUp and the
// tests set.
class FormPingPagesTest : public NetToolsWindowTest {
protected:
    void SetUp() override
    {
        NetToolsWindowTest::SetUp();
        // With this line in place no dial question interrupts a query; a test that wants the
        // question swaps the line.
        ProcessInstance<ToolDialLine>::set(std::make_unique<OnlineLine>());
        setFormPingPage(2, [](FormPing &w, RegisterPage &page) {
            return std::make_unique<WhoisPage>(w, page);
        });
        setFormPingPage(3, [](FormPing &w, RegisterPage &page) {
            return std::make_unique<TcpipTuningPage>(4, &page);
        });
        // The card's ServiceName and the service key below must carry the same name, NE20001,
        // because Windows links a card to its Tcpip parameters that way. The 576 stored there is
        // what the tuning page has to show.
        putLocal("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\1", "Title", 1,
                 "NE2000 card");
        putLocal("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\1", "ServiceName",
                 1, "NE20001");
        putLocal("SYSTEM\\CurrentControlSet\\Services\\NE20001\\Parameters\\Tcpip", "MTU", 4, 576);
    }
    void TearDown() override
    {
        setFormPingPage(2, {});
        setFormPingPage(3, {});
        ProcessInstance<ToolDialLine>::reset();
        appState().MarkerOption = "0";
        NetToolsWindowTest::TearDown();
    }
};

} // namespace

// The window makes both pages: the whois server list, the tuning values read at load, and
// a query from the address bar whose reply lands in the page's result box.
TEST_F(FormPingPagesTest, TheDiagnosticsWindowEmbedsWhoisAndTuning)
{
    cRegistry tld(RegRoot::CurrentUser, "Software\\Brontel\\Listen\\TLD\\1", "TopLevelName");
    tld.setValueType(1);
    tld.setValue(QString("com"));
    appState().MarkerOption = "2";
    FormPing::Show(nullptr);
    FormPing *w = FormPing::current();
    ASSERT_TRUE(w);
    // The casts give null unless the window got its pages from the factories registered in SetUp.
    auto *whois = dynamic_cast<WhoisPage *>(w->page(2));
    auto *tuning = dynamic_cast<TcpipTuningPage *>(w->page(3));
    ASSERT_TRUE(whois && tuning);
    EXPECT_EQ(whois->ComboWhois->count(), 8);
    EXPECT_EQ(whois->ComboWhois->parentWidget(), w->Register[2]);
    EXPECT_EQ(tuning->parentWidget(), w->Register[3]);
    EXPECT_EQ(tuning->comMTU->currentData().toInt(), 576);
    EXPECT_EQ(tuning->groupColour(0), QColor(0, 0, 0));

    QTcpServer server;
    // Port 0 lets the system choose a free port, which setTarget() receives below.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QByteArray request;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket *s = server.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [s, &request] {
            request += s->readAll();
            s->write("% whois reply\n");
            // Qt sends the pending reply before it closes the connection, so the text is not lost.
            s->disconnectFromHost();
        });
    });
    whois->setTarget("127.0.0.1", server.serverPort());
    w->BoxDomain->setEditText("www.example.com");
    w->BoxTopLevel->setEditText("");
    w->Bef_PING[2]->click();
    // The wait keeps processing events, which the server needs as well: it lives in this thread
    // and could not answer during a blocking wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !whois->client().isRunning(); }, 10000));
    EXPECT_EQ(request, "example.com\r\n");
    EXPECT_EQ(w->BoxDomain->currentText(), "example");
    EXPECT_EQ(w->BoxTopLevel->currentText(), ".com");
    // The reply's single \n becomes \r\n in the box, and an empty line follows it.
    EXPECT_TRUE(w->Text1[2]->text().endsWith("% whois reply\r\n\r\n"))
        << w->Text1[2]->text().toStdString();
    EXPECT_TRUE(w->Bef_PING[2]->isEnabled());
    w->close();
    flushDeletes();
}

// Closing the window while the whois query's dial question waits: the window goes once the
// query has started, and the query finds its page still there.
TEST_F(FormPingPagesTest, ClosingWhileTheWhoisDialQuestionWaits)
{
    // Being offline is what makes the query put up its dial question.
    struct OfflineLine : OnlineLine {
        bool online() override { return false; }
    };
    ProcessInstance<ToolDialLine>::set(std::make_unique<OfflineLine>());
    appState().MarkerOption = "2";
    FormPing::Show(nullptr);
    // Turns null when the window is deleted, so the test can check it safely after the close.
    QPointer<FormPing> w = FormPing::current();
    ASSERT_TRUE(w);
    auto *whois = dynamic_cast<WhoisPage *>(w->page(2));
    ASSERT_TRUE(whois);
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    whois->setTarget("127.0.0.1", server.serverPort());
    w->BoxDomain->setEditText("example.com");
    boxes.answers = {7};
    // Runs inside the click below, while the question is still open, so the close arrives in the
    // middle of the query's start.
    boxes.onBox = [&] {
        if (w)
            w->close();
        flushDeletes();
    };
    w->Bef_PING[2]->click();
    // The callback refers to local variables and has to go before they do.
    boxes.onBox = {};
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, text(630));
    ASSERT_TRUE(w) << "the window waits for the query";
    EXPECT_FALSE(w->isVisible());
    // The deletion may need more than one round; the loop stops as soon as the window is gone.
    for (int i = 0; i < 3 && w; ++i)
        flushDeletes();
    EXPECT_FALSE(w);
}

// The filter boxes and the captions beside them show their whole text in both languages and
// lie side by side, on every page.
TEST_F(FormPingPagesTest, TheCaptionsOfThePagesFitTheirPlace)
{
    for (const char *language : {"/BR_English.rcc", "/BR_German.rcc"}) {
        SCOPED_TRACE(language);
        // Loaded before the window is made, so that it is built with this language's captions.
        AppResources().Load(appDir() + language);
        FormPing::Show(nullptr);
        FormPing *w = FormPing::current();
        ASSERT_TRUE(w);
        for (int i = 0; i < FormPing::kToolPages; ++i) {
            QList<QWidget *> row;
            for (QWidget *c : w->Register[i]->findChildren<QWidget *>()) {
                auto *button = qobject_cast<QAbstractButton *>(c);
                auto *label = qobject_cast<QLabel *>(c);
                // Push buttons are abstract buttons too and are sorted out here; check boxes,
                // radio buttons and labels lying directly on the page remain.
                if ((button || label) && !qobject_cast<QPushButton *>(c) && c->isVisibleTo(w) &&
                    c->parentWidget() == w->Register[i])
                    row << c;
            }
            // Where a control shows something: a label its text, a box all of it.
            const auto shown = [](QWidget *c) {
                QRect r = c->geometry();
                // A label may be wider than its text, and the empty rest may lie under a
                // neighbour: one 200 wide with a hint of 80 counts as 80.
                if (qobject_cast<QLabel *>(c))
                    r.setWidth(std::min(r.width(), c->sizeHint().width()));
                return r;
            };
            for (QWidget *c : row) {
                const QString text = qobject_cast<QAbstractButton *>(c)
                                         ? qobject_cast<QAbstractButton *>(c)->text()
                                         : qobject_cast<QLabel *>(c)->text();
                SCOPED_TRACE(text.toStdString());
                // The hint is the width the whole caption needs, so a larger hint than width means
                // cut text.
                EXPECT_LE(c->sizeHint().width(), c->width());
                for (QWidget *other : row)
                    EXPECT_TRUE(other == c || !shown(other).intersects(shown(c)))
                        << other->objectName().toStdString();
            }
        }
        w->close();
        flushDeletes();
    }
    // Leaves the English texts loaded, since the resources are shared beyond this test.
    AppResources().Load(appDir() + "/BR_English.rcc");
}
