/*
 * Checks what Details_Aktualisieren shows of a connection record. Most tests put a Base64 text
 * into the registry value SaveArray, call Details_Aktualisieren and read the labels of the window
 * that FormDetails1::current() returns. One test first lets the data object save a record of its
 * own, which then wins over the store. The online flag and the mute argument decide whether a
 * notice box comes before the window, so a test sets them before the call. The last test measures
 * the layout in two languages.
 */
#include "StatusTestSupport.h"

#include "dialup/cRAS_Data.h"
#include "platform/store/RegistryValue.h"
#include "services/Base64.h"
#include "services/cRegistry.h"
#include "status/FormDetails1.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class FormDetails1Test : public StatusTest {
protected:
    static void storeRecord(const QString &stored)
    {
        cRegistry r(RegRoot::CurrentUser, QStringLiteral("Software\\Brontel\\RegSave"),
                    QStringLiteral("SaveArray"));
        r.setValueType(RegType::Text);
        r.setValue(stored);
    }
    // ASSERT_TRUE returns from this helper alone, so when the fixture cannot be opened the calling
    // test runs on with nothing stored.
    static void storeFixture()
    {
        QFile f(fixturePath(QStringLiteral("details/record.txt")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Latin-1 turns each byte of the file into one character, and trimmed() drops a line end
        // at the end of the file that would otherwise become part of the record.
        storeRecord(Base64().Encode(QString::fromLatin1(f.readAll()).trimmed()));
    }
};

TEST_F(FormDetails1Test, FilledFromTheSavedRecord)
{
    storeFixture();
    appState().OnlineFlag = true;
    Details_Aktualisieren(false);
    FormDetails1 *w = FormDetails1::current();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(m_boxes.boxes.empty()); // online: no notice
    EXPECT_EQ(w->windowTitle(), "Connection details");
    EXPECT_EQ(w->Label1[27]->text(), "Line errors");
    EXPECT_EQ(w->Label1[3]->text(), "Buffer overruns");
    EXPECT_EQ(w->Label1[9]->text(), "Other errors"); // the NT family
    EXPECT_EQ(w->DUN1[0]->text(), "6");
    EXPECT_EQ(w->DUN1[6]->text(), "0");
    EXPECT_EQ(w->DUN1[9]->text(), "12%");
    EXPECT_EQ(w->DUN1[20]->text(), "Provider");
    EXPECT_EQ(w->DUN1[22]->text(), "01:02:05");
    EXPECT_EQ(w->DUN1[23]->text(), " 11:06:40");
    EXPECT_EQ(w->Bef_exit->text(), "&Close");
    // The password row is there on no system, and the password reaches no control.
    EXPECT_FALSE(w->Check1->isVisibleTo(w));
    // isVisibleTo() leaves aside whether the window itself is on screen, so it reports the
    // control's own hidden state.
    EXPECT_FALSE(w->Text1->isVisibleTo(w));
    EXPECT_TRUE(w->Text1->text().isEmpty());
    // findChildren() goes through all levels of the window, so the password is also found in a
    // label outside Label1 and DUN1.
    for (QLabel *l : w->findChildren<QLabel *>())
        EXPECT_FALSE(l->text().contains(QStringLiteral("geheim")));
}

TEST_F(FormDetails1Test, OfflineTheNoticeComesFirst)
{
    storeFixture();
    // Runs while the notice is open and proves that the window is not there yet. A hook that never
    // ran would pass unnoticed, which is why the box count is checked afterwards.
    m_boxes.whileOpen = [] { EXPECT_EQ(FormDetails1::current(), nullptr); };
    Details_Aktualisieren(false);
    ASSERT_EQ(m_boxes.boxes.size(), 1u);
    EXPECT_EQ(m_boxes.boxes[0].text,
              "No connection is up. The details are those of the last connection.");
    EXPECT_EQ(m_boxes.boxes[0].style, 0);
    EXPECT_EQ(m_boxes.boxes[0].title, "BRONTEL");
    ASSERT_TRUE(FormDetails1::current());
    EXPECT_TRUE(FormDetails1::current()->isVisible());
}

TEST_F(FormDetails1Test, MuteLeavesOutTheNotice)
{
    storeFixture();
    // The online flag is left alone as in the test before, where a notice came, so the true
    // argument is what keeps it away here.
    Details_Aktualisieren(true);
    EXPECT_TRUE(m_boxes.boxes.empty());
    ASSERT_TRUE(FormDetails1::current());
    EXPECT_TRUE(FormDetails1::current()->isVisible());
}

TEST_F(FormDetails1Test, AnEmptyRecordClosesTheWindow)
{
    // Nothing has been stored yet, so the call must not create a window at all.
    Details_Aktualisieren(true);
    EXPECT_EQ(FormDetails1::current(), nullptr);
    storeFixture();
    Details_Aktualisieren(true);
    // The QPointer turns null when the window is destroyed, so it can be tested after the deletion
    // where a plain pointer would dangle.
    QPointer<FormDetails1> w = FormDetails1::current();
    ASSERT_TRUE(w);
    storeRecord(QString());
    // Offline and not muted, yet no notice may come: the empty record has to be noticed before the
    // box would open.
    Details_Aktualisieren(false);
    // The check below asks for a destroyed window, not just a closed one, so pending deletions
    // have to run first.
    flushDeletes();
    EXPECT_FALSE(w);
    EXPECT_TRUE(m_boxes.boxes.empty());
}

// A stored record that does not read is no connection's record: nothing is shown (the
// texts of damaged fields are DetailsTexts' part).
TEST_F(FormDetails1Test, ARecordThatDoesNotReadShowsNothing)
{
    // The Base64 layer is intact here; it is the decoded text that does not form a record.
    storeRecord(Base64().Encode(QStringLiteral("0|12|abc")));
    Details_Aktualisieren(true);
    EXPECT_EQ(FormDetails1::current(), nullptr);
    EXPECT_TRUE(m_boxes.boxes.empty());
}

// Once the data object has a record of its own, the window shows that one, whatever the
// store holds.
TEST_F(FormDetails1Test, ShowsTheDataObjectsOwnRecord)
{
    storeFixture();
    cRAS_Data &data = RASData();
    QTemporaryDir logs;
    data.setLogDirectory([&] { return logs.path() + "/"; });
    data.setZeit_Start(36892.5);
    data.setConnectionName(QStringLiteral("Own line"));
    // 3725 seconds are 1 hour (3600), 2 minutes (120) and 5 seconds, shown below as 01:02:05.
    data.setConnectionDuration(3725);
    ASSERT_EQ(data.LogSave(), 0);
    // Read from the store, this text shows no window, as the test above checks. A filled window
    // can therefore only come from the record that LogSave made.
    storeRecord(Base64().Encode(QStringLiteral("0|12|abc")));
    appState().OnlineFlag = true;
    Details_Aktualisieren(true);
    FormDetails1 *w = FormDetails1::current();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->DUN1[20]->text(), "Own line");
    EXPECT_EQ(w->DUN1[22]->text(), "01:02:05");
    EXPECT_EQ(w->DUN1[11]->text(), "0 Byte");
}
TEST_F(FormDetails1Test, EveryTitleShowsWholeBesideItsValue)
{
    storeFixture();
    appState().OnlineFlag = true;
    for (const char *language : {"/BR_English.rcc", "/BR_German.rcc"}) {
        AppResources().Load(appDir() + QLatin1String(language));
        Details_Aktualisieren(true);
        FormDetails1 *w = FormDetails1::current();
        ASSERT_TRUE(w);
        for (size_t i = 0; i < w->DUN1.size(); ++i) {
            const QLabel *value = w->DUN1[i];
            // The title of the value's row: the label that starts at its height.
            const QLabel *title = nullptr;
            // Of the bold labels to the left at the same height the rightmost one wins, so with
            // two columns in a row a value is not paired with the title of the other column. Empty
            // places in Label1 are skipped.
            for (QLabel *t : w->Label1)
                if (t && t->y() == value->y() && t->x() < value->x() && t->font().bold() &&
                    (!title || t->x() > title->x()))
                    title = t;
            if (!title)
                continue;
            const int titleEnd =
                title->x() + title->fontMetrics().horizontalAdvance(title->text());
            // Values are measured as right-aligned text: a label at x 100, 80 wide, with a text of
            // 30 pixels starts at 100 + 80 - 30 = 150.
            const int valueStart = value->x() + value->width() -
                                   value->fontMetrics().horizontalAdvance(value->text());
            // A title wider than its label would be cut off; the next check keeps more than 4
            // pixels between title and value.
            EXPECT_LE(title->sizeHint().width(), title->width())
                << language << " " << title->text().toStdString();
            EXPECT_LT(titleEnd + 4, valueStart)
                << language << " " << title->text().toStdString() << " | "
                << value->text().toStdString();
        }
        // The window has to be gone before the next round, so that a new one is built with the
        // texts of the other language.
        w->close();
        flushDeletes();
    }
}
} // namespace
