#include "status/CpuMeter.h"
#include "platform/media/ProgramResources.h"

#include <gtest/gtest.h>

namespace {
// Points on the colour band at 17 pixels from the middle, by their angle clockwise from the
// bottom: the face shows there while the load reaches past angle / 270.7 * 100 percent.
struct BandPoint {
    QPoint p;
    double angle;
};
const BandPoint kBand[] = {
    {{14, 38}, 40.2}, // lower left
    {{9, 19}, 110.6}, // left, above the middle line
    {{31, 9}, 200.6}, // top, right of the middle line
};

bool black(const QImage &image, QPoint p)
{
    return image.pixelColor(p) == QColor(0, 0, 0);
}

TEST(CpuMeter, TheFaceShowsUpToTheLoad)
{
    const QImage face = ProgramResources::bitmap(u"CPUMETER").convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(face.size(), QSize(50, 50));
    for (const BandPoint &b : kBand)
        ASSERT_FALSE(black(face, b.p)) << "the face has colour at " << b.p.x() << "," << b.p.y();
    for (int load : {10, 30, 60, 90, 100}) {
        QImage image;
        CpuMeter::draw(image, face, load);
        for (const BandPoint &b : kBand) {
            const bool shown = load * 270.7 / 100 > b.angle;
            EXPECT_EQ(!black(image, b.p), shown)
                << "load " << load << " at " << b.p.x() << "," << b.p.y();
        }
        EXPECT_TRUE(black(image, {36, 36})) << "the lower right quarter stays dark";
        EXPECT_TRUE(black(image, {25, 25})) << "the middle is black";
        EXPECT_EQ(image.pixelColor(25, 6), QColor(255, 255, 0)) << "tick at the top";
        EXPECT_EQ(image.pixelColor(10, 10), QColor(255, 0, 0)) << "tick at the upper left";
    }
}

TEST(CpuMeter, NoLoadLeavesThePictureAsItWas)
{
    const QImage face = ProgramResources::bitmap(u"CPUMETER");
    CpuMeter meter(nullptr, face);
    meter.showLoad(100);
    const QImage before = meter.picture();
    meter.showLoad(0);
    EXPECT_EQ(meter.picture(), before);
    meter.showLoad(30);
    EXPECT_NE(meter.picture(), before);
}
} // namespace
