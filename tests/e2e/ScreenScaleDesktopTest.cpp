// The program on desktops of other screen scales: two monitors of scales 1 and 2 side by
// side (RandR monitors of one Xvfb screen, named as Qt's screen scales name them), and a tray
// host that reads the item's pictures at the program's scale 1 and 2.

#include "StatusNotifierHost.h"
#include "TrayProgram.h"

#include <gtest/gtest.h>

namespace {

constexpr int kMonitorWidth = 1920;

VirtualDesktop::Options twoMonitors()
{
    VirtualDesktop::Options o;
    o.screen = QStringLiteral("3840x1080x24");
    o.monitors = {{QStringLiteral("L"), QRect(0, 0, kMonitorWidth, 1080)},
                  {QStringLiteral("R"), QRect(kMonitorWidth, 0, kMonitorWidth, 1080)}};
    return o;
}

std::string text(const QRect &r)
{
    return QStringLiteral("%1x%2%3%4%5%6")
        .arg(r.width())
        .arg(r.height())
        .arg(r.x() < 0 ? "" : "+")
        .arg(r.x())
        .arg(r.y() < 0 ? "" : "+")
        .arg(r.y())
        .toStdString();
}

class ScreenScaleDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_HARNESS(desktop.ok(), desktop.reason().toStdString());
        program.run.setEnv("QT_SCREEN_SCALE_FACTORS", "L=1;R=2");
    }

    // Waits until the window has the size and the shape's box of that scale.
    ::testing::AssertionResult shapedAt(const QString &window, const QSize &size,
                                        const QSize &shape, int scale)
    {
        QRect at, extents;
        if (program.run.waitFor(
                [&] {
                    at = desktop.geometry(window);
                    extents = desktop.shapeExtents(window);
                    return at.size() == size * scale && extents.size() == shape * scale;
                },
                10000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "at scale " << scale << " the window is "
                                             << text(at) << ", its shape " << text(extents);
    }

    VirtualDesktop desktop{twoMonitors()};
    TrayProgram program{desktop};
};

} // namespace

TEST_F(ScreenScaleDesktop, TheStatusWindowDraggedToAMonitorOfAnotherScaleAndBackKeepsItsShape)
{
    ASSERT_TRUE(program.start(true));
    const QString status = program.window("Status - Brontel");
    ASSERT_FALSE(status.isEmpty()) << "no status window";
    // The caption bar, the dial and the CPU circle: 189 x 242 design pixels from -1, -1.
    const QSize size(187, 244), shape(189, 242);
    ASSERT_TRUE(shapedAt(status, size, shape, 1));
    EXPECT_EQ(desktop.shapeExtents(status).topLeft(), QPoint(-1, -1));

    // Dragged by its caption to the monitor of scale 2.
    QRect at = desktop.geometry(status);
    ASSERT_LT(at.right(), kMonitorWidth);
    QPoint grip = at.topLeft() + QPoint(40, 10);
    ASSERT_TRUE(desktop.drag(grip, grip + QPoint(kMonitorWidth + 200 - at.x(), 0)));
    ASSERT_TRUE(shapedAt(status, size, shape, 2));
    EXPECT_EQ(desktop.shapeExtents(status).topLeft(), QPoint(-2, -2));
    at = desktop.geometry(status);
    EXPECT_GE(at.left(), kMonitorWidth);

    // And back.
    grip = at.topLeft() + QPoint(80, 20);
    ASSERT_TRUE(desktop.drag(grip, grip - QPoint(at.x() - 400, 0)));
    ASSERT_TRUE(shapedAt(status, size, shape, 1));
    EXPECT_LT(desktop.geometry(status).right(), kMonitorWidth);
}

TEST_F(ScreenScaleDesktop, TheLanguageChooserMovedToAMonitorOfAnotherScaleAndBackKeepsItsShape)
{
    ASSERT_TRUE(program.start(false));
    ASSERT_TRUE(program.choose({"o"}));
    const QString options = program.window("Options");
    ASSERT_FALSE(options.isEmpty()) << "the settings dialog did not open";
    // The general page's tab, then its language button (window pixels of the design).
    desktop.clickAt(options, QPoint(42, 39));
    const QStringList before = desktop.windowsOf(program.pid);
    desktop.clickAt(options, QPoint(416, 251));
    const QString chooser = desktop.newWindowOf(program.pid, before, 10000);
    ASSERT_FALSE(chooser.isEmpty()) << "the language chooser did not open";
    // The panel and its shadow, 444 x 152 design pixels.
    const QSize size(444, 152);
    ASSERT_TRUE(shapedAt(chooser, size, size, 1));

    // Moved as the window manager moves any window: Alt and a drag.
    QRect at = desktop.geometry(chooser);
    QPoint grip = at.topLeft() + QPoint(8, 125);
    ASSERT_TRUE(desktop.drag(grip, grip + QPoint(kMonitorWidth + 200 - at.x(), 0), "alt"));
    ASSERT_TRUE(shapedAt(chooser, size, size, 2));
    at = desktop.geometry(chooser);
    EXPECT_GE(at.left(), kMonitorWidth);

    grip = at.topLeft() + QPoint(16, 250);
    ASSERT_TRUE(desktop.drag(grip, grip - QPoint(at.x() - 400, 0), "alt"));
    ASSERT_TRUE(shapedAt(chooser, size, size, 1));
    EXPECT_LT(desktop.geometry(chooser).right(), kMonitorWidth);
    // Esc leaves it.
    desktop.key("Escape");
    EXPECT_TRUE(program.gone(chooser));
}

// The item's pictures over the bus: each art size once, at its own size, whatever the
// program's own scale.
TEST(ScreenScaleTray, TheTrayItemCarriesItsIconAt16To64PixelsAtEveryScale)
{
    for (const char *scale : {"1", "2"}) {
        SCOPED_TRACE(scale);
        VirtualDesktop desktop(VirtualDesktop::Options::withoutTray());
        REQUIRE_HARNESS(desktop.ok(), desktop.reason().toStdString());
        StatusNotifierHost host;
        REQUIRE_HARNESS(host.ok(), host.reason().toStdString());
        ProgramRun run;
        run.setEnv("QT_SCALE_FACTOR", scale);
        const QString item = host.startProgram(desktop, run, "entry \"T-Online\" number 0191011\n");
        ASSERT_FALSE(item.isEmpty()) << "no item registered with the watcher";
        QList<QSize> sizes;
        for (const StatusNotifierHost::Pixmap &p : host.iconPixmap(item)) {
            sizes << QSize(p.width, p.height);
            EXPECT_EQ(p.argb.size(), qsizetype(p.width) * p.height * 4);
        }
        EXPECT_EQ(sizes, (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}}));
    }
}
