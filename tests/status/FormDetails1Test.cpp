#include "StatusTestSupport.h"

#include "platform/RegistryValue.h"
#include "services/Base64.h"
#include "services/cRegistry.h"
#include "status/FormDetails1.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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
    static void storeFixture()
    {
        QFile f(fixturePath(QStringLiteral("details/record.txt")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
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
    EXPECT_FALSE(w->Text1->isVisibleTo(w));
    EXPECT_TRUE(w->Text1->text().isEmpty());
    for (QLabel *l : w->findChildren<QLabel *>())
        EXPECT_FALSE(l->text().contains(QStringLiteral("geheim")));
}

TEST_F(FormDetails1Test, OfflineTheNoticeComesFirst)
{
    storeFixture();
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
    Details_Aktualisieren(true);
    EXPECT_TRUE(m_boxes.boxes.empty());
    ASSERT_TRUE(FormDetails1::current());
    EXPECT_TRUE(FormDetails1::current()->isVisible());
}

TEST_F(FormDetails1Test, AnEmptyRecordClosesTheWindow)
{
    Details_Aktualisieren(true);
    EXPECT_EQ(FormDetails1::current(), nullptr);
    storeFixture();
    Details_Aktualisieren(true);
    QPointer<FormDetails1> w = FormDetails1::current();
    ASSERT_TRUE(w);
    storeRecord(QString());
    Details_Aktualisieren(false);
    flushDeletes();
    EXPECT_FALSE(w);
    EXPECT_TRUE(m_boxes.boxes.empty());
}

TEST_F(FormDetails1Test, ABrokenRecordShowsUnknown)
{
    storeRecord(Base64().Encode(QStringLiteral("0|12|abc")));
    Details_Aktualisieren(true);
    FormDetails1 *w = FormDetails1::current();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->DUN1[11]->text(), "12 Byte");
    EXPECT_EQ(w->DUN1[12]->text(), "unbekannt");
    EXPECT_EQ(w->DUN1[20]->text(), "unbekannt");
}
} // namespace
