#include "UiTestSupport.h"

#include "ui/frmBusy.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>

namespace {

class frmBusyTest : public UiTest {};

TEST_F(frmBusyTest, ShapedCentredTopmostAndReused)
{
    QPointer<frmBusy> busy = frmBusy::Show();
    ASSERT_TRUE(busy);
    EXPECT_TRUE(busy->isVisible());
    EXPECT_EQ(busy->size(), QSize(328, 109));
    EXPECT_EQ(frmBusy::Show(), busy.data()) << "one panel at a time";

    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(busy->pos(), QPoint(work.left() + (work.width() - 328) / 2,
                                  work.top() + (work.height() - 109) / 2));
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

} // namespace
