#include "UiTestSupport.h"

#include "ui/frmBusy.h"

#include <QLabel>
#include <QPointer>
#include <QWindow>

namespace {

class frmBusyTest : public UiTest {};

TEST_F(frmBusyTest, ShapedCentredTopmostAndReused)
{
    QPointer<frmBusy> busy = frmBusy::Show();
    ASSERT_TRUE(busy);
    EXPECT_TRUE(busy->isVisible());
    EXPECT_EQ(busy->size(), QSize(328, 109));
    EXPECT_EQ(frmBusy::Show(), busy.data()) << "one panel at a time";

    EXPECT_EQ(busy->pos(), QPoint((1024 - 328) / 2, (738 - 109) / 2)) << "centred on the work area";
    EXPECT_TRUE(m_wm->calls().contains("topmost frmBusy on"));

    // The window is the panel and its shadow: 9-pixel strips right and below, the two
    // corners outside both are not part of it.
    const QRegion shape = busy->mask();
    EXPECT_TRUE(shape.contains(QPoint(1, 1)));
    EXPECT_TRUE(shape.contains(QPoint(316, 97)));
    EXPECT_TRUE(shape.contains(QPoint(325, 11)));
    EXPECT_FALSE(shape.contains(QPoint(325, 10)));
    EXPECT_FALSE(shape.contains(QPoint(326, 50)));
    EXPECT_TRUE(shape.contains(QPoint(10, 106)));
    EXPECT_FALSE(shape.contains(QPoint(9, 106)));
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(320, 5)));
    EXPECT_FALSE(shape.contains(QPoint(5, 103)));

    const QImage img = busy->grab().toImage();
    EXPECT_EQ(img.pixel(320, 50), qRgb(0, 0, 0)) << "shadow";
    EXPECT_EQ(img.pixel(100, 102), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(1, 50), qRgb(128, 128, 128)) << "panel border";
    EXPECT_EQ(img.pixel(200, 97), qRgb(128, 128, 128));
    EXPECT_EQ(img.pixel(200, 80), qRgb(198, 198, 198));
    EXPECT_EQ(busy->Image1->pixmap().size(), QSize(76, 90));

    busy->Label1->setText(QStringLiteral("Evaluation"));
    busy->Label2->setText(QString(40, QLatin1Char('x')).replace(QLatin1Char('x'), "word "));
    busy->refresh();
    EXPECT_TRUE(busy->Label2->wordWrap());
    EXPECT_GT(busy->Label2->heightForWidth(209), 20) << "a long status wraps";

    frmBusy::Unload();
    flushDeletes();
    EXPECT_TRUE(busy.isNull());
    EXPECT_EQ(frmBusy::current(), nullptr);
    EXPECT_EQ(m_wm->calls().last(), QStringLiteral("topmost frmBusy off"));
}

TEST_F(frmBusyTest, ItsShapeIsGivenAgainWhenItsScreenChanges)
{
    QPointer<frmBusy> busy = frmBusy::Show();
    ASSERT_TRUE(busy);
    QWindow *window = busy->windowHandle();
    ASSERT_TRUE(window);
    const QRegion shape = QRegion(QRect(1, 1, 316, 97)) | QRegion(QRect(10, 11, 316, 96));
    EXPECT_EQ(window->mask(), shape);
    // The shape the window system holds is in the pixels of the screen it was given for; on
    // a screen of another scale it is wrong. Here it is dropped, and the screen changes.
    window->setMask(QRegion());
    emit window->screenChanged(window->screen());
    EXPECT_EQ(window->mask(), shape);
    // And when the panel is shown again.
    busy->hide();
    window->setMask(QRegion());
    busy->show();
    EXPECT_EQ(window->mask(), shape);
    frmBusy::Unload();
}

} // namespace
