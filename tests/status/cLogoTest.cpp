#include "status/cLogo.h"
#include "status/OleColor.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <cmath>

namespace {

LogoSurface surface(int w, int h)
{
    LogoSurface s;
    s.Picture = QImage(w, h, QImage::Format_RGB32);
    s.Picture.fill(Qt::magenta);
    s.Font = QFont("Arial", 10, QFont::Bold);
    s.ForeColor = Qt::white;
    return s;
}

int halfEven(double v)
{
    double f = std::floor(v);
    double diff = v - f;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0))
        return int(f + 1);
    return int(f);
}

// The colour each row should have: bands of `step` rows from the bottom up, the first two
// in the start colour, each further one at (h - y) * d / h + start of the band before.
QList<QColor> expectedRows(int h, QColor s, QColor e, int *bands)
{
    int step = std::max(1, h / 255);
    QList<QColor> rows(h);
    QColor cur = s;
    int bottom = h;
    *bands = 0;
    for (int y = h; y >= 0; y -= step) {
        ++*bands;
        for (int row = std::max(0, bottom - step); row < bottom; ++row)
            rows[row] = cur;
        bottom -= step;
        cur = QColor(halfEven(double(h - y) * (e.red() - s.red()) / h + s.red()),
                     halfEven(double(h - y) * (e.green() - s.green()) / h + s.green()),
                     halfEven(double(h - y) * (e.blue() - s.blue()) / h + s.blue()));
    }
    return rows;
}

struct BarCase {
    int height;
    int bands;
};

void PrintTo(const BarCase &c, std::ostream *os)
{
    *os << c.height << " rows, " << c.bands << " bands";
}

class GradientBands : public ::testing::TestWithParam<BarCase> {};

} // namespace

TEST_P(GradientBands, BandsRunFromTheStartColourAtTheBottom)
{
    const BarCase c = GetParam();
    LogoSurface s = surface(16, c.height);
    cLogo logo;
    logo.setStartColor(0);
    logo.setEndColor(OleColor::rgb(0, 0, 255));
    logo.setDrawingObject(&s);
    logo.Draw();

    int bands = 0;
    const QList<QColor> rows = expectedRows(c.height, Qt::black, Qt::blue, &bands);
    EXPECT_EQ(bands, c.bands);
    for (int y = 0; y < c.height; ++y) {
        ASSERT_EQ(QColor(s.Picture.pixel(0, y)), rows[y]) << "row " << y;
        ASSERT_EQ(QColor(s.Picture.pixel(15, y)), rows[y]) << "row " << y;
    }
    EXPECT_EQ(QColor(s.Picture.pixel(0, c.height - 1)), QColor(Qt::black));
    // Towards the top the colour nears the end colour.
    EXPECT_GT(QColor(s.Picture.pixel(0, 0)).blue(), 245);
}

INSTANTIATE_TEST_SUITE_P(Heights, GradientBands,
                         ::testing::Values(BarCase{510, 256}, BarCase{340, 341},
                                           BarCase{100, 101}));

TEST(cLogo, EqualColoursGiveAPlainBar)
{
    LogoSurface s = surface(20, 300);
    cLogo logo;
    logo.setDrawingObject(&s);
    logo.setStartColor(OleColor::rgb(10, 200, 30));
    logo.setEndColor(OleColor::rgb(10, 200, 30));
    logo.Draw();
    for (int y = 0; y < 300; ++y)
        ASSERT_EQ(QColor(s.Picture.pixel(10, y)), QColor(10, 200, 30)) << y;
}

TEST(cLogo, NewBarRunsFromBlackToTheButtonFace)
{
    cLogo logo;
    EXPECT_EQ(logo.StartColor(), 0u);
    EXPECT_EQ(logo.EndColor(), OleColor::ButtonFace);
    EXPECT_EQ(OleColor::toColor(OleColor::ButtonFace),
              QGuiApplication::palette().color(QPalette::Button));
    EXPECT_EQ(OleColor::toColor(0xFF0000), QColor(0, 0, 255));
}

TEST(cLogo, ColourWritesDrawOnlyWhenTheyChangeSomething)
{
    LogoSurface s = surface(16, 50);
    int refreshed = 0;
    s.Refresh = [&] { ++refreshed; };
    cLogo logo;
    logo.setStartColor(OleColor::rgb(1, 2, 3)); // no surface yet
    EXPECT_EQ(refreshed, 0);
    logo.setDrawingObject(&s);
    logo.setStartColor(OleColor::rgb(1, 2, 3)); // the current colour
    EXPECT_EQ(refreshed, 0);
    logo.setEndColor(OleColor::rgb(200, 0, 0));
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(QColor(s.Picture.pixel(3, 49)), QColor(1, 2, 3));
    logo.Draw();
    EXPECT_EQ(refreshed, 2);
}

// Rows of the bar that hold caption-coloured (white) pixels.
QList<int> whiteRows(const QImage &img)
{
    QList<int> rows;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (QColor(img.pixel(x, y)) == QColor(Qt::white)) {
                rows.append(y);
                break;
            }
    return rows;
}

TEST(cLogo, CaptionStartsTwoPixelsAboveTheBottomWithoutIcon)
{
    for (bool withList : {false, true}) {
        LogoSurface s = surface(16, 200);
        cLogo logo;
        logo.setDrawingObject(&s);
        logo.setEndColor(0); // black on black: only the caption is white
        if (withList) {
            QPixmap red(16, 16);
            red.fill(Qt::red);
            logo.sethImageList({red, red});
            logo.setIconIndex(0); // index 0 is never drawn
        }
        logo.setCaption("BRONTEL v.1.0");
        logo.Draw();
        const QList<int> rows = whiteRows(s.Picture);
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_LE(rows.last(), 198);
        EXPECT_GE(rows.last(), 190);
        EXPECT_LT(rows.first(), 150); // the caption runs upwards
        for (int y = 0; y < 200; ++y)
            ASSERT_NE(QColor(s.Picture.pixel(8, y)), QColor(Qt::red));
    }
}

TEST(cLogo, IconAtTheFootAndCaptionAboveIt)
{
    LogoSurface s = surface(16, 200);
    QList<QPixmap> list;
    for (int i = 0; i < 10; ++i) {
        QPixmap px(16, 16);
        px.fill(Qt::transparent);
        list.append(px);
    }
    // Icon 9: green with a transparent pixel at its centre.
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::green);
    icon.setPixel(8, 8, qRgba(0, 0, 0, 0));
    list[9] = QPixmap::fromImage(icon);

    cLogo logo;
    logo.setDrawingObject(&s);
    logo.setEndColor(OleColor::rgb(0, 0, 255));
    logo.sethImageList(list);
    logo.setIconIndex(9);
    logo.setCaption("BRONTEL v.1.0");
    logo.Draw();

    // The icon's top is 18 pixels above the bottom, at x 0 on a bar 16 wide.
    EXPECT_EQ(QColor(s.Picture.pixel(0, 182)), QColor(Qt::green));
    EXPECT_EQ(QColor(s.Picture.pixel(15, 197)), QColor(Qt::green));
    EXPECT_NE(QColor(s.Picture.pixel(0, 181)), QColor(Qt::green));
    EXPECT_NE(QColor(s.Picture.pixel(0, 198)), QColor(Qt::green));
    EXPECT_NE(QColor(s.Picture.pixel(8, 190)), QColor(Qt::green)); // the gradient shows
    // The caption starts 20 pixels above the bottom.
    const QList<int> rows = whiteRows(s.Picture);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_LE(rows.last(), 180);
    EXPECT_GE(rows.last(), 172);
}

TEST(cLogo, NothingIsDrawnWithoutASurface)
{
    cLogo logo;
    logo.setCaption("x");
    logo.Draw(); // no crash, nothing to draw into
    LogoSurface empty;
    logo.setDrawingObject(&empty);
    logo.Draw();
    EXPECT_TRUE(empty.Picture.isNull());
}

TEST(cLogo, CaptionFontFollowsTheSurfaceFont)
{
    QFont f("Arial");
    f.setPointSizeF(9.75);
    f.setBold(true);
    f.setItalic(true);
    const QFont c = cLogo::captionFont(f);
    EXPECT_EQ(c.family(), f.family());
    EXPECT_TRUE(c.bold());
    EXPECT_TRUE(c.italic());
    // 10 points at the design's 96 dpi, whatever the screen's font resolution.
    EXPECT_EQ(c.pixelSize(), 13);
    // The size goes to whole points first: 8.5 points are 9, 12 pixels.
    f.setPointSizeF(8.5);
    EXPECT_EQ(cLogo::captionFont(f).pixelSize(), 12);
    // A surface font sized in pixels (its point size reads -1) keeps its pixels.
    QFont pixels("Arial");
    pixels.setPixelSize(9);
    EXPECT_EQ(cLogo::captionFont(pixels).pixelSize(), 9);
}

TEST(cLogo, ACaptionDrawnAgainFollowsANewSurfaceFont)
{
    LogoSurface s = surface(16, 200);
    cLogo logo;
    logo.setDrawingObject(&s);
    logo.setEndColor(0);
    logo.setCaption("BRONTEL v.1.0");
    logo.Draw();
    const QList<int> small = whiteRows(s.Picture);
    s.Font.setPointSize(14);
    logo.Draw();
    const QList<int> large = whiteRows(s.Picture);
    ASSERT_FALSE(small.isEmpty());
    ASSERT_FALSE(large.isEmpty());
    // The longer caption reaches higher up the bar.
    EXPECT_LT(large.first(), small.first() - 10);
}
