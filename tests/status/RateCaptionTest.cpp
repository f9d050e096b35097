/*
 * Checks that the picture of a RateCaption depends on its caption, font and colour and not on what
 * it drew before. Each result is compared with drawnFresh(), which draws the same caption once on
 * a new widget.
 */
#include "TestEnv.h"

#include "status/RateCaption.h"

#include <QFont>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QImage drawnFresh(const QString &caption, const QFont &font, const QColor &colour)
{
    QWidget window;
    // The rectangle must match the one in the test, since images of different sizes are never
    // equal.
    RateCaption c(&window, QRect(0, 0, 11, 51));
    c.setCaptionFont(font);
    c.setForeColor(colour);
    c.drawCaption(caption);
    return c.picture();
}

TEST(RateCaption, ACaptionDrawnAgainHasThePixelsOfAFreshDrawing)
{
    TestEnv env;
    QWidget window;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(7);
    RateCaption c(&window, QRect(0, 0, 11, 51));
    c.setCaptionFont(font);
    c.setForeColor(Qt::green);
    c.drawCaption(QStringLiteral("1.2 KB/s"));
    c.drawCaption(QStringLiteral("880 B/s"));
    c.drawCaption(QStringLiteral("1.2 KB/s"));
    EXPECT_EQ(c.picture(), drawnFresh(QStringLiteral("1.2 KB/s"), font, Qt::green));
    c.drawCaption(QStringLiteral("880 B/s"));
    EXPECT_EQ(c.picture(), drawnFresh(QStringLiteral("880 B/s"), font, Qt::green));
    // Guards the comparisons above: they would also hold if every caption gave the same blank
    // picture.
    EXPECT_NE(c.picture(), drawnFresh(QStringLiteral("1.2 KB/s"), font, Qt::green));
    // A new colour draws anew.
    c.setForeColor(Qt::red);
    // The caption is the one drawn last, so a picture reused by its text alone would still be
    // green.
    c.drawCaption(QStringLiteral("880 B/s"));
    EXPECT_EQ(c.picture(), drawnFresh(QStringLiteral("880 B/s"), font, Qt::red));
}

} // namespace
