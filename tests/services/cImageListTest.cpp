/*
 * Exercises cImageList from the state before Create() through adding, reading and removing images.
 * Most tests set a size, call Create(), feed in a generated strip or a program resource, and then
 * check the count and single pixels of the returned pictures. Create() has to come before the
 * first image is added, and images are numbered from 1. Colours that differ per cell show which
 * slice ended up at which number.
 */
#include "services/cImageList.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A strip of n cells of w x h, cell i filled with colour i * 20 red, on a cyan corner pixel.
QImage strip(int n, int w, int h)
{
    QImage img(n * w, h, QImage::Format_RGB32);
    // Red is i * 20, so cell 9 has 180. Up to 13 cells stay distinct within a byte; a fourteenth
    // would need 260 and wrap.
    for (int i = 0; i < n; ++i)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(i * w + x, y, qRgb(i * 20, 10, 10));
    return img;
}

QRgb pixelOf(const Picture &p, int x, int y)
{
    // The conversion gives every pixel an alpha byte, so an opaque one compares equal to qRgb(),
    // which sets alpha to 255.
    return p.pixmap().toImage().convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

} // namespace

TEST(cImageList, WithoutCreateThereAreNoImages)
{
    cImageList list;
    EXPECT_EQ(list.IconSizeX(), 16);
    EXPECT_EQ(list.IconSizeY(), 16);
    EXPECT_EQ(list.ColourDepth(), 0);
    EXPECT_EQ(list.ImageCount(), 0);
    EXPECT_EQ(list.hIml(), nullptr);
    // Adding before Create() fails by its return value, and reading or removing an image is
    // harmless.
    EXPECT_FALSE(list.AddFromHandle(strip(1, 16, 16), 0));
    EXPECT_FALSE(list.AddFromResourceID(100, 0));
    EXPECT_TRUE(list.ItemPicture(1).isEmpty());
    list.RemoveImage(1); // nothing happens
}

TEST(cImageList, ABitmapStripGivesOneImagePerSlice)
{
    cImageList list;
    // The size is set before Create() because it decides how a strip is sliced: 120 pixels at 12
    // each give 10 images.
    list.IconSizeX(12);
    list.IconSizeY(17);
    ASSERT_TRUE(list.Create());
    ASSERT_TRUE(list.AddFromHandle(strip(10, 12, 17), 0, QColor(0, 0, 0)));
    EXPECT_EQ(list.ImageCount(), 10);
    ASSERT_NE(list.hIml(), nullptr);
    EXPECT_EQ(list.hIml()->size(), 10);
    const Picture first = list.ItemPicture(1);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first.Width(), 12);
    EXPECT_EQ(first.Height(), 17);
    EXPECT_EQ(first.Type(), Picture::TypeIcon);
    EXPECT_EQ(pixelOf(first, 5, 5), qRgb(0, 10, 10)); // the leftmost slice
    // Number 10 is cell 9 of the strip, hence red 9 * 20 = 180.
    EXPECT_EQ(pixelOf(list.ItemPicture(10), 0, 0), qRgb(180, 10, 10));
    EXPECT_TRUE(list.ItemPicture(0).isEmpty());
    EXPECT_TRUE(list.ItemPicture(11).isEmpty());
    // A null image is refused and leaves the ten existing ones in place.
    EXPECT_FALSE(list.AddFromHandle(QImage(), 0));
    EXPECT_EQ(list.ImageCount(), 10);
}

TEST(cImageList, TheBackColourBecomesTransparent)
{
    cImageList list;
    list.ColourDepth(8);
    ASSERT_TRUE(list.Create());
    QImage icons = strip(2, 16, 16);
    // One cyan pixel inside the first cell; only this one may turn transparent when cyan is the
    // back colour.
    icons.setPixel(3, 4, qRgb(0, 255, 255));
    // A corner colour found nowhere else, so the later call without a colour has exactly one pixel
    // of cell 0 to mask.
    icons.setPixel(0, 0, qRgb(1, 2, 3));
    ASSERT_TRUE(list.AddFromHandle(icons, 0, QColor(0, 255, 255)));
    const Picture p = list.ItemPicture(1);
    EXPECT_EQ(qAlpha(pixelOf(p, 3, 4)), 0);
    EXPECT_EQ(qAlpha(pixelOf(p, 4, 4)), 255);
    EXPECT_EQ(pixelOf(p, 0, 0), qRgb(1, 2, 3));

    // No colour given: the top-left pixel's colour.
    ASSERT_TRUE(list.AddFromHandle(icons, 0));
    // The first call added images 1 and 2, so the second strip starts at 3. Here the corner is
    // clear and the cyan pixel stays opaque.
    EXPECT_EQ(qAlpha(pixelOf(list.ItemPicture(3), 0, 0)), 0);
    EXPECT_EQ(qAlpha(pixelOf(list.ItemPicture(3), 3, 4)), 255);
}

TEST(cImageList, IconsKeepTheirOwnMaskAtTheListSize)
{
    cImageList list;
    list.IconSizeX(9);
    list.IconSizeY(9);
    ASSERT_TRUE(list.Create());
    QImage icon(32, 32, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so the area outside the square must be cleared first.
    icon.fill(Qt::transparent);
    // The temporary painter ends with this statement, so the drawing is finished before the icon
    // is used.
    QPainter(&icon).fillRect(8, 8, 16, 16, Qt::red);
    ASSERT_TRUE(list.AddFromHandle(icon, 1));
    EXPECT_EQ(list.ImageCount(), 1);
    const Picture p = list.ItemPicture(1);
    EXPECT_EQ(p.Width(), 9);
    EXPECT_EQ(qAlpha(pixelOf(p, 0, 0)), 0);
    // Scaled from 32 to 9, the square covers about 2.25 to 6.75, so (4, 4) lies inside and (0, 0)
    // outside. Only some opacity is asked for, as scaling may blend.
    EXPECT_GT(qAlpha(pixelOf(p, 4, 4)), 0);
}

TEST(cImageList, RemovingEveryImageLeavesAListThatFillsAgain)
{
    cImageList list;
    ASSERT_TRUE(list.Create());
    ASSERT_TRUE(list.AddFromHandle(strip(3, 16, 16), 0, QColor(255, 255, 255)));
    list.RemoveImage(2);
    EXPECT_EQ(list.ImageCount(), 2);
    EXPECT_EQ(pixelOf(list.ItemPicture(2), 1, 1), qRgb(40, 10, 10)); // the third moved down
    // With two images left, 3 and 0 are just outside the valid range 1 to 2, and both calls change
    // nothing.
    list.RemoveImage(3);
    list.RemoveImage(0);
    EXPECT_EQ(list.ImageCount(), 2);
    // Runs from the last image down, because removing one moves those after it to lower numbers.
    for (int i = list.ImageCount(); i >= 1; --i)
        list.RemoveImage(i);
    EXPECT_EQ(list.ImageCount(), 0);
    ASSERT_TRUE(list.AddFromHandle(strip(2, 16, 16), 0, QColor(255, 255, 255)));
    EXPECT_EQ(list.ImageCount(), 2);
}

TEST(cImageList, CreateStartsAnEmptyList)
{
    cImageList list;
    ASSERT_TRUE(list.Create());
    ASSERT_TRUE(list.AddFromHandle(strip(4, 16, 16), 0, QColor(255, 255, 255)));
    list.IconSizeX(12);
    ASSERT_TRUE(list.Create());
    EXPECT_EQ(list.ImageCount(), 0);
    // A failed Create() does not keep the previous list: the handle is null and the count 0
    // afterwards.
    list.IconSizeX(0);
    EXPECT_FALSE(list.Create());
    EXPECT_EQ(list.hIml(), nullptr);
    EXPECT_EQ(list.ImageCount(), 0);
    EXPECT_GT(cImageList::SystemColourDepth(), 0);
}

TEST(cImageList, TheProgramsBitmapStrips)
{
    struct Case {
        int32_t id, width, height, images;
        QColor back;
    } cases[] = {
        {500, 12, 17, 10, QColor(0, 0, 0)},
        {504, 12, 17, 10, QColor(0, 0, 0)},
        {102, 9, 9, 4, QColor(0, 0, 0)},
        {100, 16, 16, 15, QColor(0, 255, 255)},
    };
    // A new list per strip, since the slice size differs and the count must start from zero.
    for (const Case &c : cases) {
        cImageList list;
        list.IconSizeX(c.width);
        list.IconSizeY(c.height);
        ASSERT_TRUE(list.Create());
        EXPECT_TRUE(list.AddFromResourceID(c.id, 0, false, c.back)) << c.id;
        EXPECT_EQ(list.ImageCount(), c.images) << c.id;
    }
    cImageList list;
    ASSERT_TRUE(list.Create());
    EXPECT_FALSE(list.AddFromResourceID(4711, 0));
    EXPECT_FALSE(list.AddFromResourceID(100, 2)); // no cursors among the resources
    EXPECT_EQ(list.ImageCount(), 0);
    EXPECT_TRUE(list.AddFromResourceID(101, 1)); // an icon: one image of the list's size
    EXPECT_EQ(list.ImageCount(), 1);
    EXPECT_EQ(list.ItemPicture(1).Width(), 16);
}
