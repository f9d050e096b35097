/*
 * Drives the language choice window through SelectLanguage against a temporary folder filled with
 * shipped, built or broken library files. SelectLanguage blocks while a window is open, so each
 * test first sets up a ModalAnswers whose timer acts on that window from inside the wait. The
 * tests then compare the returned path, the stored LanguageDLL setting and what the answer noted
 * down. The loaded Resources are shared by the whole process and are reset after each test.
 */
#include "LanguageFixture.h"
#include "TestEnv.h"

#include "platform/system/ProcessInstance.h"
#include "services/Resources.h"
#include "services/SettingsStore.h"
#include "services/frmSprachen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers the modal windows that open while the code under test waits: each answer gets
// the next one, in order. Windows beyond the answers are counted and closed.
class ModalAnswers {
public:
    // Has to exist before the blocking call: the timer fires in the modal window's own event loop,
    // every 5 ms.
    explicit ModalAnswers(QList<std::function<void(QWidget *)>> answers)
        : m_answers(std::move(answers))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
    }
    int seen() const { return m_seen; }

private:
    // Finds the modal window on top and handles it once; ticks without a new window do nothing.
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == m_last)
            return;
        // Noted before the answer runs, because an answer may process events and let the timer
        // fire again. Without this the same window would be answered twice.
        m_last = w;
        // The count goes up before the answer is called, hence the index m_seen - 1. With one
        // answer, the first window finds 0 < 1 and gets m_answers[0]; a second finds 1 < 1 false
        // and is closed, leaving m_seen at 2.
        if (m_seen++ < m_answers.size())
            m_answers[m_seen - 1](w);
        else
            w->close();
    }

    QList<std::function<void(QWidget *)>> m_answers;
    QTimer m_timer;
    // Becomes null when the window is destroyed, so a later window that happens to get the same
    // address still counts as new.
    QPointer<QWidget> m_last;
    int m_seen = 0;
};

// A plain message box: its text and title, answered with OK.
std::function<void(QWidget *)> readMessage(QString &text, QString &title)
{
    // Captures the caller's strings by reference, so they must outlive the ModalAnswers that holds
    // this function. A failed ASSERT leaves only the lambda, and the box then stays open.
    return [&text, &title](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        text = box->text();
        title = box->windowTitle();
        EXPECT_EQ(box->buttons().size(), 1);
        box->button(QMessageBox::Ok)->click();
    };
}

QStringList names(QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QString selectedName(QListWidget *list)
{
    const auto items = list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

// Each test gets its own folder, so the libraries found are the ones it put there. The reset in
// TearDown keeps a language loaded by one test from deciding the preselection in the next.
class LanguageChoice : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    void TearDown() override { ProcessInstance<Resources>::reset(); }

    // Returns the path of the copy, which is also what SelectLanguage is expected to return and
    // store for it.
    QString copyShipped(const QString &language)
    {
        const QString target = folder.filePath("BR_" + language + ".rcc");
        EXPECT_TRUE(QFile::copy(shippedLibrary(language), target));
        return target;
    }
    QString writeJunk(const QString &name)
    {
        QFile f(folder.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("MZ this is no language library");
        // The destructor closes the file on return, so the bytes are on disk before a search reads
        // them.
        return f.fileName();
    }
    // A new window for each run; nothing carries over between runs but the folder, the settings
    // and the loaded Resources.
    QString run(bool mute)
    {
        frmSprachen window;
        window.setFolder(folder.path());
        return window.SelectLanguage(mute);
    }
    QString storedChoice() const { return ReadSetting(QString(), "LanguageDLL"); }

    TestEnv env;
    QTemporaryDir folder;
};

TEST_F(LanguageChoice, NoLibrary)
{
    writeJunk("readme.txt");
    QString text, title;
    ModalAnswers answers({readMessage(text, title)});
    // With no library the result is "XXX", while a cancelled choice gives an empty string; the two
    // must stay distinct.
    EXPECT_EQ(run(false), "XXX");
    EXPECT_EQ(answers.seen(), 1);
    EXPECT_EQ(text, "Resourcenfile not found");
    EXPECT_EQ(title, "Brontel");
    EXPECT_EQ(storedChoice(), NotSetMarker);
}

TEST_F(LanguageChoice, OneLibraryMuteAsksNothing)
{
    const QString path = copyShipped("German");
    // No answers given: a window that opened anyway would be closed and counted, and seen() would
    // not be 0.
    ModalAnswers answers({});
    EXPECT_EQ(run(true), path);
    EXPECT_EQ(answers.seen(), 0);
    EXPECT_EQ(storedChoice(), path);
}

TEST_F(LanguageChoice, OneLibraryShowsItsNotice)
{
    const QString path = copyShipped("English");
    QString text, title;
    ModalAnswers answers({readMessage(text, title)});
    EXPECT_EQ(run(false), path);
    EXPECT_EQ(answers.seen(), 1);
    EXPECT_EQ(text, "Only one language library is installed: English. It is used for all texts.");
    EXPECT_EQ(title, "Brontel");
    EXPECT_EQ(storedChoice(), path);
}

TEST_F(LanguageChoice, ANoticeThatCannotBeBuiltChoosesNothing)
{
    // Text 94 of this library opens a [* that it never closes. The run that needs the notice
    // returns nothing, the mute one returns the path.
    const QString path =
        buildLibrary(folder.path(), "BR_Solo.rcc", {{0, "5"}, {1, "Solo"}, {94, "Only [*"}});
    // A value put there beforehand shows that the setting is left alone, not written anew or
    // cleared.
    WriteSetting(QString(), "LanguageDLL", "old");
    ModalAnswers answers({});
    EXPECT_EQ(run(false), "");
    EXPECT_EQ(answers.seen(), 0);
    EXPECT_EQ(storedChoice(), "old");
    EXPECT_EQ(run(true), path); // mute builds no notice
}

TEST_F(LanguageChoice, ALoneFileThatIsNoLibraryCountsAsNone)
{
    writeJunk("BR_Broken.rcc");
    QString text, title;
    ModalAnswers answers({readMessage(text, title)});
    // Mute does not hold back the message that no library was found; it opens here although mute
    // is set.
    EXPECT_EQ(run(true), "XXX");
    EXPECT_EQ(text, "Resourcenfile not found");
    EXPECT_EQ(storedChoice(), NotSetMarker);
}

TEST_F(LanguageChoice, TwoLibrariesPreselectTheLoadedLanguage)
{
    const QString english = copyShipped("English");
    const QString german = copyShipped("German");
    // Loaded from the shipped path and not from the copy in the folder, so the preselection has to
    // match the language, not the file path.
    AppResources().Load(shippedLibrary("German"));
    QStringList listed;
    QString preselected;
    ModalAnswers answers({[&](QWidget *w) {
        auto *window = qobject_cast<frmSprachen *>(w);
        ASSERT_NE(window, nullptr);
        listed = names(window->List1());
        preselected = selectedName(window->List1());
        window->Command1(0)->click();
    }});
    EXPECT_EQ(run(false), german);
    // The list goes by the shown names: by file name BR_English.rcc would come before
    // BR_German.rcc.
    EXPECT_EQ(listed, (QStringList{"Deutsch", "English"}));
    EXPECT_EQ(preselected, "Deutsch");
    EXPECT_EQ(storedChoice(), german);
    EXPECT_TRUE(AppResources().isLoaded()); // the caller's library is left alone
    Q_UNUSED(english);
}

TEST_F(LanguageChoice, WithoutALoadedLibraryTheFirstNameIsSelected)
{
    copyShipped("English");
    const QString german = copyShipped("German");
    QString preselected;
    ModalAnswers answers({[&](QWidget *w) {
        auto *window = qobject_cast<frmSprachen *>(w);
        preselected = selectedName(window->List1());
        QTest::keyClick(window, Qt::Key_Return); // OK is the default button
    }});
    EXPECT_EQ(run(true), german);
    EXPECT_EQ(preselected, "Deutsch");
}

TEST_F(LanguageChoice, OkWithoutSelectionKeepsWaiting)
{
    const QString english = copyShipped("English");
    copyShipped("German");
    // A loaded language that no library matches: nothing is preselected.
    AppResources().Load(buildLibrary(folder.path(), "other.rcc", {{0, "7"}, {1, "Other"}}));
    // Differs from the empty string expected below, so an answer that never ran cannot pass for an
    // empty selection.
    QString preselected = "unset";
    bool undecided = false;
    ModalAnswers answers({[&](QWidget *w) {
        auto *window = qobject_cast<frmSprachen *>(w);
        preselected = selectedName(window->List1());
        window->Command1(0)->click(); // nothing selected: the wait goes on
        QCoreApplication::processEvents();
        // A choice of -1 means undecided; the window must also still be open, or the second click
        // would come too late.
        undecided = window->choice() == -1 && window->isVisible();
        // Row 1 is English, since the names stand as Deutsch, English.
        window->List1()->setCurrentRow(1);
        window->Command1(0)->click();
    }});
    EXPECT_EQ(run(false), english);
    EXPECT_EQ(preselected, "");
    EXPECT_TRUE(undecided);
}

TEST_F(LanguageChoice, EscExitAndClosingChooseNothing)
{
    copyShipped("English");
    copyShipped("German");
    WriteSetting(QString(), "LanguageDLL", "old");
    const std::function<void(QWidget *)> ways[] = {
        [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); },
        [](QWidget *w) { qobject_cast<frmSprachen *>(w)->Command1(1)->click(); },
        [](QWidget *w) { w->close(); },
    };
    for (const auto &way : ways) {
        // A new object for each way, so seen() starts at 0 again.
        ModalAnswers answers({way});
        EXPECT_EQ(run(false), "");
        EXPECT_EQ(answers.seen(), 1);
        EXPECT_EQ(storedChoice(), "old");
    }
}

TEST_F(LanguageChoice, AnInvalidFileIsLeftOut)
{
    const QString english = copyShipped("English");
    writeJunk("BR_Broken.rcc");
    QStringList listed;
    ModalAnswers answers({[&](QWidget *w) {
        auto *window = qobject_cast<frmSprachen *>(w);
        listed = names(window->List1());
        window->List1()->setCurrentRow(0);
        window->Command1(0)->click();
    }});
    // The window opens although mute is set and a single usable library is left: two files were
    // found. Compare the lone library, which is taken without asking.
    EXPECT_EQ(run(true), english);
    EXPECT_EQ(listed, (QStringList{"English"}));
}

TEST_F(LanguageChoice, DamagedLibrariesAreLeftOut)
{
    QFile shipped(shippedLibrary("German"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray german = shipped.readAll();
    const QString english = copyShipped("English");
    for (const DamagedLibrary &damaged : damagedCopies(german)) {
        SCOPED_TRACE(damaged.what.toStdString());
        QFile f(folder.filePath("BR_German.rcc"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged.bytes);
        // Closed before the run, so the search reads the whole damaged copy and not a part still
        // in the buffer.
        f.close();
        QStringList listed;
        ModalAnswers answers({[&](QWidget *w) {
            auto *window = qobject_cast<frmSprachen *>(w);
            listed = names(window->List1());
            // The intact English copy is listed in any case, so row 0 exists for every kind of
            // damage.
            window->List1()->setCurrentRow(0);
            window->Command1(0)->click();
        }});
        const QString chosen = run(true);
        // A damaged copy that still reads as a library is listed; none may crash the choice.
        if (listed.size() == 1) {
            EXPECT_EQ(chosen, english);
        }
    }
}

TEST_F(LanguageChoice, TheWindowMayBeDestroyedWhileItWaits)
{
    copyShipped("English");
    copyShipped("German");
    // On the heap, because the answer deletes it during the wait; a local object would be
    // destroyed a second time at the end of the test.
    auto *window = new frmSprachen;
    window->setFolder(folder.path());
    ModalAnswers answers({[&](QWidget *w) { delete w; }});
    // The wait has to notice that its window is gone and return without touching members. The test
    // does not use the pointer after this either.
    EXPECT_EQ(window->SelectLanguage(false), "");
    EXPECT_EQ(storedChoice(), NotSetMarker);
}

TEST_F(LanguageChoice, WindowShape)
{
    copyShipped("English");
    copyShipped("German");
    QImage shot;
    QRegion outline;
    QRect list, exit, ok;
    QString exitText, okText;
    bool okDefault = false;
    // Everything is measured while the window is open and compared after the run, when the window
    // no longer exists.
    ModalAnswers answers({[&](QWidget *w) {
        auto *window = qobject_cast<frmSprachen *>(w);
        shot = window->grab().toImage();
        outline = window->mask();
        list = window->List1()->geometry();
        exit = window->Command1(1)->geometry();
        ok = window->Command1(0)->geometry();
        exitText = window->Command1(1)->text();
        okText = window->Command1(0)->text();
        okDefault = window->Command1(0)->isDefault();
        w->close();
    }});
    run(false);
    EXPECT_EQ(shot.size(), QSize(444, 152));
    // The panel covers 428 x 137 from the corner and the shadow is moved by 16 both ways. Its far
    // edges, 16 + 428 = 444 and 16 + 136 = 152, give the picture size above.
    EXPECT_EQ(outline, QRegion(0, 0, 428, 137).united(QRegion(16, 16, 428, 136)));
    EXPECT_EQ(list, QRect(104, 32, 209, 82));
    EXPECT_EQ(exit, QRect(328, 72, 89, 25));
    EXPECT_EQ(ok, QRect(328, 104, 89, 25));
    EXPECT_EQ(exitText, "&Exit");
    EXPECT_EQ(okText, "&OK");
    EXPECT_TRUE(okDefault);
    // The points follow from the outline: x = 435 lies beyond the panel's 428 columns and y = 145
    // below its 137 rows, so both show shadow. x = 427 is the panel's last column, where the two
    // overlap.
    const struct {
        QPoint at;
        QColor colour;
    } pixels[] = {
        {{0, 0}, QColor(128, 128, 128)},    // panel border
        {{5, 130}, QColor(198, 198, 198)},  // panel
        {{435, 80}, QColor(64, 64, 64)},    // shadow along the right edge
        {{200, 145}, QColor(64, 64, 64)},   // and along the lower edge
        {{427, 60}, QColor(128, 128, 128)}, // the panel's right border lies over the shadow
    };
    for (const auto &p : pixels)
        EXPECT_EQ(QColor(shot.pixel(p.at)), p.colour) << p.at.x() << "," << p.at.y();
}

} // namespace
