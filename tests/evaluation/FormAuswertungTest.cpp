/*
 * Drives the evaluation window through its widgets, over month logs written into the test's own
 * folders, and checks what it shows, stores and passes on. The fixture puts recording doubles in
 * place of the shell and the printer: a test sets the answer of the folder dialog or takes the
 * printer away, then reads which documents would have been opened or printed. Window and test
 * share the application state and the stored folder list, so whatever the first opening depends on
 * must be in place before open() is called.
 */
#include "../status/StatusTestSupport.h"
#include "MonthLogFile.h"

#include "evaluation/EvaluationReport.h"
#include "evaluation/FormAuswertung.h"
#include "platform/desktop/Shell.h"
#include "platform/media/PrintOutput.h"
#include "services/DateValue.h"
#include "services/RecentList.h"
#include "services/SettingsStore.h"
#include "ui/frmBusy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {

// Ten minutes on the 2nd of the month: session("T-Online", 2000, 6) runs from 10:00 to 10:10 on 2
// June 2000.
MonthLogEntry session(const QString &name, int year, int month)
{
    MonthLogEntry e;
    e.Start = DateValue::fromDateTime(QDateTime(QDate(year, month, 2), QTime(10, 0)));
    e.End = DateValue::addSeconds(e.Start, 600);
    e.IdleSeconds = 30;
    e.ConnectionName = name;
    e.BytesReceived = 4000;
    e.BytesTransmitted = 1000;
    return e;
}

class FormAuswertungTest : public StatusTest {
protected:
    void SetUp() override
    {
        StatusTest::SetUp();
        auto shell = std::make_unique<RecordingShell>();
        // The plain pointer is taken before the move, because ProcessInstance owns the recorder
        // from then on.
        m_shell = shell.get();
        ProcessInstance<Shell>::set(std::move(shell));
        auto printer = std::make_unique<RecordingPrintOutput>();
        m_printer = printer.get();
        ProcessInstance<PrintOutput>::set(std::move(printer));
        // The tests compare English month names, so the locale must not depend on the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        appState().LogDirectory = folder("logs");
    }
    void TearDown() override
    {
        frmBusy::Unload();
        StatusTest::TearDown();
        // The recorders stay in place during StatusTest::TearDown; after these resets m_shell and
        // m_printer must not be used.
        ProcessInstance<PrintOutput>::reset();
        ProcessInstance<Shell>::reset();
    }

    // A folder of the test, with a trailing separator.
    QString folder(const QString &name) const
    {
        const QString path = m_env.path(name) + QLatin1Char('/');
        QDir().mkpath(path);
        return path;
    }
    // Joins folder and name as they are, so the folder must end in a separator, as folder()
    // returns it. Year and month set only the content, independent of the file name. The ASSERT
    // leaves this helper alone: a failed write marks the test as failed, but the test goes on.
    static void log(const QString &folder, const QString &name, int year, int month)
    {
        ASSERT_TRUE(writeMonthLog(folder + name, {session("T-Online", year, month)}));
    }
    // Texts in row order, so a comparison checks the sorting as well as the content.
    static QStringList items(const QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    static QStringList items(const QComboBox *combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
    FormAuswertung *open()
    {
        FormAuswertung *w = FormAuswertung::Show(nullptr);
        EXPECT_TRUE(w->isVisible());
        return w;
    }

    RecordingShell *m_shell = nullptr;
    RecordingPrintOutput *m_printer = nullptr;
};

TEST_F(FormAuswertungTest, FirstOpeningChoosesTheLogFolderAndItsNewestMonth)
{
    const QString logs = appState().LogDirectory;
    log(logs, "ZLLog199912.kws", 1999, 12);
    // Upper and lower case do not matter for listing, yet chosenMonthFile() has to return the name
    // as it is spelled on disk.
    log(logs, "zllog200001.KWS", 2000, 1);
    log(logs, "ZLLog200013.kws", 2000, 1); // no month 13: not listed
    // The extended log's name: it is not offered here, so February 2000 is missing from the list
    // below.
    log(logs, "BRLog_2000_02.kws", 2000, 2);
    FormAuswertung *w = open();

    EXPECT_EQ(RecentListGet(FormAuswertung::kFolderListKey), logs);
    EXPECT_EQ(items(w->Combo1), QStringList{logs});
    EXPECT_EQ(w->logFolder(), logs);
    EXPECT_EQ(ReadSetting("Optionen", "ExProtokoll"), "0");
    EXPECT_EQ(items(w->FileCombo), QStringList({"December 1999", "January 2000"}));
    // currentItem() is null when no row is chosen, and the next line would then dereference it.
    ASSERT_TRUE(w->FileCombo->currentItem());
    EXPECT_EQ(w->FileCombo->currentItem()->text(), "January 2000");
    EXPECT_EQ(w->chosenMonthFile(), "zllog200001.KWS");

    EXPECT_EQ(w->windowTitle(), "Log evaluation");
    EXPECT_EQ(w->Check_Protokoll[2]->text(), "Summary per connection");
    EXPECT_EQ(w->Command2->text(), "E&xit");
    EXPECT_EQ(w->Command3->text(), "...");
    for (QCheckBox *box : w->Check_Protokoll) {
        EXPECT_TRUE(box->isEnabled());
        EXPECT_FALSE(box->isChecked());
    }
    EXPECT_FALSE(w->Command1[0]->isEnabled());
    EXPECT_FALSE(w->Command1[1]->isEnabled());

    // One ticked box enables both buttons; unticking it disables them again.
    w->Check_Protokoll[2]->click();
    EXPECT_TRUE(w->Command1[0]->isEnabled());
    EXPECT_TRUE(w->Command1[1]->isEnabled());
    // Box 0 is ticked before box 2 is unticked, so one box is ticked throughout: the buttons
    // depend on there being a tick at all, not on a certain box or on the last click.
    w->Check_Protokoll[0]->click();
    w->Check_Protokoll[2]->click();
    EXPECT_TRUE(w->Command1[1]->isEnabled());
    w->Check_Protokoll[0]->click();
    EXPECT_FALSE(w->Command1[0]->isEnabled());
    EXPECT_FALSE(w->Command1[1]->isEnabled());

    w->Command2->click();
    // Run before the check so that a deletion left to the event loop has taken place.
    flushDeletes();
    EXPECT_EQ(FormAuswertung::current(), nullptr);
}

TEST_F(FormAuswertungTest, FolderChangesRebuildTheMonthList)
{
    const QString logs = appState().LogDirectory;
    const QString extended = folder("extended"), other = folder("other");
    log(logs, "ZLLog200006.kws", 2000, 6);
    log(extended, "BRLog_2000_06.kws", 2000, 6);
    log(other, "ZLLog200103.kws", 2001, 3);
    FormAuswertung *w = open();
    w->Check_Protokoll[1]->click();

    // Browsing to a new folder: put first, listed and chosen at once.
    m_shell->browseAnswer = other.chopped(1);
    // The dialog's answer lacks its trailing separator, cut off by chopped(1); the stored list and
    // the window must still hold the folder with it.
    w->Command3->click();
    EXPECT_EQ(m_shell->browseTitles.value(0),
              "Geben Sie ein neues Verzeichnis für die Logfiles an.");
    EXPECT_EQ(RecentListGet(FormAuswertung::kFolderListKey), other + "|" + logs);
    EXPECT_EQ(items(w->Combo1), QStringList({logs, other})); // shown in alphabetical order
    EXPECT_EQ(w->Combo1->currentText(), other);
    EXPECT_EQ(items(w->FileCombo), QStringList{"March 2001"});

    // Cancelled: nothing changes.
    m_shell->browseAnswer.clear();
    // An empty answer is what a cancelled dialog returns.
    w->Command3->click();
    EXPECT_EQ(w->logFolder(), other);

    // Only extended logs: an empty month list, the boxes disabled for good.
    m_shell->browseAnswer = extended;
    w->Command3->click();
    // The folder is not empty: it holds BRLog_2000_06.kws, which yields no month here.
    EXPECT_TRUE(items(w->FileCombo).isEmpty());
    for (QCheckBox *box : w->Check_Protokoll)
        EXPECT_FALSE(box->isEnabled());

    // Choosing a listed folder from the list.
    const int index = w->Combo1->findText(logs);
    w->Combo1->setCurrentIndex(index);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so the test emits it
    // by hand.
    emit w->Combo1->activated(index);
    EXPECT_EQ(w->logFolder(), logs);
    EXPECT_EQ(items(w->FileCombo), QStringList{"June 2000"});
    EXPECT_FALSE(w->Check_Protokoll[0]->isEnabled());

    // Browsing to a listed folder chooses that entry and keeps the list's order.
    m_shell->browseAnswer = other;
    w->Command3->click();
    EXPECT_EQ(w->logFolder(), other);
    // The list was other, logs after the first browsing, and extended went in front at the next.
    // Choosing logs from the combo box and browsing to other, both listed already, have moved
    // nothing since.
    EXPECT_EQ(RecentListGet(FormAuswertung::kFolderListKey), extended + "|" + other + "|" + logs);
}

TEST_F(FormAuswertungTest, ANewLogFolderSettingIsPutFirst)
{
    const QString old = appState().LogDirectory;
    // Leaves the list as an earlier run with the old setting would; opening the window must then
    // add the new folder in front and keep the old one behind it.
    RecentListAdd(FormAuswertung::kFolderListKey, old);
    appState().LogDirectory = folder("moved");
    log(appState().LogDirectory, "ZLLog200202.kws", 2002, 2);
    FormAuswertung *w = open();
    EXPECT_EQ(RecentListGet(FormAuswertung::kFolderListKey), appState().LogDirectory + "|" + old);
    EXPECT_EQ(w->logFolder(), appState().LogDirectory);
    EXPECT_EQ(items(w->FileCombo), QStringList{"February 2002"});
    // A listed folder that is gone lists no month and does not fail.
    QDir(old).removeRecursively();
    // The combo box keeps its entry after the folder is deleted, so it can still be found and
    // chosen.
    const int index = w->Combo1->findText(old);
    emit w->Combo1->activated(index);
    EXPECT_TRUE(items(w->FileCombo).isEmpty());
}

TEST_F(FormAuswertungTest, ShowAndPrintTheReport)
{
    const QString logs = appState().LogDirectory;
    const QString other = folder("other");
    log(logs, "ZLLog200005.kws", 2000, 5);
    log(other, "ZLLog200006.kws", 2000, 6);
    // Stored beforehand so that the combo box has a row for it and findText(other) below finds
    // one.
    RecentListAdd(FormAuswertung::kFolderListKey, other);
    // An older report is replaced.
    QFile old(logs + "tmp_Brontel.htm");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    FormAuswertung *w = open();
    emit w->Combo1->activated(w->Combo1->findText(other));
    w->Check_Protokoll[1]->click();
    // The first button hands the report to the shell with the verb "open", the second with
    // "Print".
    w->Command1[0]->click();
    ASSERT_EQ(m_shell->opens.size(), 1);
    // The report goes to the program's log folder, whichever folder was evaluated.
    EXPECT_EQ(m_shell->opens[0].target, logs + "tmp_Brontel.htm");
    EXPECT_EQ(m_shell->opens[0].verb, "open");
    // The busy window must be gone once the command has returned; the failing runs are held to the
    // same rule.
    EXPECT_EQ(frmBusy::current(), nullptr);
    QFile f(logs + "tmp_Brontel.htm");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray doc = f.readAll();
    EXPECT_TRUE(doc.startsWith("<html>\r\n"));
    // Only box 1 is ticked, so the section anchored "monat" is written and the one anchored
    // "letzte_Sitzung" is left out.
    EXPECT_TRUE(doc.contains(R"(<a name="monat">)"));
    EXPECT_FALSE(doc.contains(R"(<a name="letzte_Sitzung">)"));
    EXPECT_TRUE(doc.contains((other + "ZLLog200006.kws</font></p>").toUtf8()));
    EXPECT_EQ(w->results().Connections, QStringList{"T-Online"});

    w->Command1[1]->click();
    ASSERT_EQ(m_shell->opens.size(), 2);
    EXPECT_EQ(m_shell->opens[1].verb, "Print");

    // No printer: a clear message, nothing handed to the shell.
    m_printer->printer.clear();
    // With the recorder's printer name empty there is no default printer. The number of opens must
    // stay at the two made above.
    w->Command1[1]->click();
    EXPECT_EQ(m_shell->opens.size(), 2);
    ASSERT_EQ(m_boxes.boxes.size(), 1u);
    EXPECT_EQ(m_boxes.boxes[0].text,
              "No printer is set up. Set up a printer as the default printer and print again.");
    EXPECT_EQ(frmBusy::current(), nullptr);
    EXPECT_TRUE(m_printer->jobs.isEmpty());
}

TEST_F(FormAuswertungTest, ASecondStartWhileTheReportIsWrittenIsIgnored)
{
    log(appState().LogDirectory, "ZLLog200006.kws", 2000, 6);
    FormAuswertung *w = open();
    w->Check_Protokoll[0]->click();
    bool seenRunning = false;
    // Runs while the command lets window messages run.
    QTimer::singleShot(0, w, [&] {
        seenRunning = w->reportRunning();
        // Both ways in are tried during the run, the button handler and the report function; had
        // either started a report, the shell would have recorded a second call.
        w->Command1_Click(1);
        w->HTML_BERICHT(0);
    });
    w->Command1_Click(0);
    EXPECT_TRUE(seenRunning);
    ASSERT_EQ(m_shell->opens.size(), 1);
    EXPECT_EQ(m_shell->opens[0].verb, "open");
    // The running state has to end with the command, or every later start would be ignored too.
    EXPECT_FALSE(w->reportRunning());
}

TEST_F(FormAuswertungTest, AMonthThatCannotBeRead)
{
    const QString logs = appState().LogDirectory;
    log(logs, "ZLLog200005.kws", 2000, 5);
    log(logs, "ZLLog200006.kws", 2000, 6);
    FormAuswertung *w = open();
    w->Check_Protokoll[3]->click();

    // Removed between listing and reading: its path and text 441, then the list anew.
    ASSERT_TRUE(QFile::remove(logs + "ZLLog200006.kws"));
    // June, the newest month, was chosen on opening, so the removed file is the very one the
    // command goes to read.
    w->Command1[0]->click();
    ASSERT_EQ(m_boxes.boxes.size(), 1u);
    EXPECT_EQ(
        m_boxes.boxes[0].text,
        logs + "ZLLog200006.kws\r\nThis month's log cannot be read or holds no valid connection.");
    EXPECT_EQ(m_boxes.boxes[0].style, 0);
    EXPECT_TRUE(m_shell->opens.isEmpty());
    // A failed reading leaves no report file behind and hands nothing to the shell.
    EXPECT_FALSE(QFile::exists(logs + "tmp_Brontel.htm"));
    EXPECT_EQ(items(w->FileCombo), QStringList{"May 2000"});
    EXPECT_EQ(frmBusy::current(), nullptr);

    // No month chosen (a folder without logs, the box still ticked): nothing read or
    // written, and the window says so.
    m_shell->browseAnswer = folder("empty");
    w->Command3->click();
    // The tick outlasts the change to a folder without logs, so the button can be pressed with no
    // month chosen and the command has to catch that case itself.
    EXPECT_TRUE(w->Command1[0]->isEnabled());
    w->Command1[0]->click();
    // The recorder adds up over the whole test: box 0 came from the removed file, box 1 is the new
    // message.
    ASSERT_EQ(m_boxes.boxes.size(), 2u);
    EXPECT_EQ(m_boxes.boxes[1].text,
              "No month is chosen. Choose a log folder that holds monthly logs, then a month.");
    EXPECT_TRUE(m_shell->opens.isEmpty());
    EXPECT_FALSE(QFile::exists(logs + "tmp_Brontel.htm"));
}

} // namespace
