/*
 * Opens the tip window and checks which tip it picks, its texts, the setting its check box writes,
 * and what is left once it closes. The fixture loads the English library and feeds the window
 * random numbers from a list, so a test can fix the order of the tips before it creates the
 * window. The library and the number source outlast a single test, so TearDown takes both away
 * again.
 */
#include "UiTestSupport.h"

#include "services/Resources.h"
#include "services/SettingsStore.h"
#include "ui/frmTip.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

class frmTipTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        AppResources().Load(appDir() + "/BR_English.rcc");
        // The lambda holds this fixture, so TearDown must remove it before the fixture is
        // destroyed. An empty list gives 0.0, which picks the first tip.
        frmTip::setRandomSource([this] { return randoms.isEmpty() ? 0.0 : randoms.takeFirst(); });
    }
    void TearDown() override
    {
        frmTip::setRandomSource(nullptr);
        AppResources().Unload();
        UiTest::TearDown();
    }
    QList<double> randoms;
};

TEST_F(frmTipTest, RandomTipsFromTheLanguageLibrary)
{
    QStringList expected;
    for (int n = 65410; !AppResources().LoadResString(n).isEmpty(); ++n)
        expected << AppResources().LoadResString(n);
    ASSERT_GE(expected.size(), 3);
    // One number for opening and one for each click on Next. The tip is int(number * count + 1):
    // with 3 tips, 0.0 gives 1, 0.999 gives 3 and 0.5 gives 2.
    randoms = {0.0, 0.999, 0.5, 0.0};
    auto *tip = new frmTip;
    tip->open();
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->tips(), expected);
    EXPECT_EQ(tip->currentTip(), 1);
    EXPECT_EQ(tip->lblTipText->text(), expected[0]);
    tip->cmdNextTip->click();
    EXPECT_EQ(tip->currentTip(), int(expected.size()));
    tip->cmdNextTip->click();
    EXPECT_EQ(tip->currentTip(), int(0.5 * expected.size() + 1));
    tip->cmdNextTip->click();
    EXPECT_EQ(tip->currentTip(), 1) << "the same tip may come again";

    EXPECT_EQ(tip->windowTitle(), AppResources().LoadResString(65403));
    EXPECT_EQ(tip->Label1->text(), AppResources().LoadResString(65400));
    EXPECT_EQ(tip->chkLoadTipsAtStartup->text(), AppResources().LoadResString(65401));
    EXPECT_EQ(tip->cmdOK->text(), "OK");
    EXPECT_TRUE(tip->chkLoadTipsAtStartup->isChecked());
}

TEST_F(frmTipTest, CheckBoxWritesTheSettingAtOnce)
{
    auto *tip = new frmTip;
    tip->open();
    tip->chkLoadTipsAtStartup->click();
    EXPECT_EQ(ReadSetting("Optionen", "Tipps"), "0");
    tip->chkLoadTipsAtStartup->click();
    EXPECT_EQ(ReadSetting("Optionen", "Tipps"), "1");
}

TEST_F(frmTipTest, NoTipsLeaveTheAreaEmpty)
{
    // Unloaded before the window is made, so that it finds no tip to read.
    AppResources().Unload();
    auto *tip = new frmTip;
    tip->open();
    EXPECT_TRUE(tip->tips().isEmpty());
    tip->cmdNextTip->click();
    EXPECT_TRUE(tip->lblTipText->text().isEmpty());
}

TEST_F(frmTipTest, ClosesWithoutZoomOrSavedPosition)
{
    QPointer<frmTip> tip = new frmTip;
    tip->open();
    QTest::keyClick(tip, Qt::Key_Escape);
    flushDeletes();
    EXPECT_TRUE(tip.isNull());
    EXPECT_TRUE(m_anim->steps().isEmpty());
    EXPECT_EQ(ReadSetting("Position\\frmTip", "Status"), NotSetMarker);

    tip = new frmTip;
    tip->open();
    tip->cmdOK->click();
    flushDeletes();
    EXPECT_TRUE(tip.isNull());
}

} // namespace
