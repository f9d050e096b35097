/*
 * Compares a strip label with an ordinary label pixel by pixel. Both stand over the same pictures
 * in equal halves of one window, and each change is made to both, so the ordinary label gives the
 * expected image and no stored one is needed. The halves are taken in two ways, as a grab and from
 * the backing store, since a widget can come out right in one and wrong in the other.
 */
#include "TestEnv.h"

#include "status/LedStrip.h"
#include "status/StripLabel.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// Two strips side by side in one window, each with the same pictures and a label over
// them: a plain label on the one, a strip label on the other.
struct Pair {
    QWidget window;
    LedStrip *strips[2];
    QLabel *labels[2];
    Pair()
    {
        window.resize(200, 40);
        QPixmap white(12, 17);
        white.fill(Qt::white);
        QPixmap grey(12, 17);
        grey.fill(QColor(90, 140, 30));
        for (int i = 0; i < 2; ++i) {
            auto *viewport = new QWidget(&window);
            viewport->setGeometry(100 * i, 0, 100, 40);
            strips[i] = new LedStrip(viewport, QSize(100, 40));
            const int a = strips[i]->addElement(QRect(10, 4, 12, 17));
            const int b = strips[i]->addElement(QRect(26, 8, 12, 17));
            strips[i]->setPicture(a, white);
            strips[i]->setPicture(b, grey);
            labels[i] = i == 0 ? new QLabel(strips[i]) : new StripLabel(*strips[i], {});
            // The label covers x 4 to 63 and rows 2 to 15, the pictures x 10 to 21 and 26 to 37,
            // so it lies over both pictures, their edges and bare strip.
            labels[i]->setGeometry(4, 2, 60, 14);
            labels[i]->setAttribute(Qt::WA_TranslucentBackground);
            QFont f = labels[i]->font();
            f.setPointSizeF(7);
            f.setBold(true);
            labels[i]->setFont(f);
            labels[i]->setText(QStringLiteral("Stunden Wg"));
        }
        window.show();
        QApplication::processEvents();
    }
    // Both halves of the window as painted.
    std::pair<QImage, QImage> halves()
    {
        QApplication::processEvents();
        const QImage all = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        return {all.copy(0, 0, 100, 40), all.copy(100, 0, 100, 40)};
    }
    // Both halves as the window's own paint left them in its backing store.
    std::pair<QImage, QImage> paintedHalves()
    {
        window.repaint();
        QApplication::processEvents();
        // The paint device need not be a QImage on every platform; the cast then gives null and
        // the caller gets two null images.
        auto *device = dynamic_cast<QImage *>(window.backingStore()->paintDevice());
        if (!device)
            return {};
        const QImage all = device->convertToFormat(QImage::Format_RGB32);
        return {all.copy(0, 0, 100, 40), all.copy(100, 0, 100, 40)};
    }
};

TEST(StripLabel, PaintsWhatALabelPaintsAndFollowsItsTextColourAndPictures)
{
    TestEnv env;
    Pair pair;
    auto [plain, kept] = pair.halves();
    EXPECT_EQ(plain, kept);
    std::tie(plain, kept) = pair.paintedHalves();
    // Two null images are equal, so without this the comparison below would pass with nothing
    // painted.
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(plain, kept);

    for (QLabel *l : pair.labels) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(0, 255, 0));
        l->setPalette(p);
        l->setText(QStringLiteral("Minuten"));
    }
    std::tie(plain, kept) = pair.halves();
    EXPECT_EQ(plain, kept);

    QPixmap red(12, 17);
    red.fill(Qt::red);
    for (LedStrip *s : pair.strips)
        s->setPicture(0, red);
    std::tie(plain, kept) = pair.halves();
    EXPECT_EQ(plain, kept);
    // The first picture fills rows 4 to 20 and the label ends at row 15, so row 19 shows the new
    // picture with no text over it.
    EXPECT_EQ(kept.pixelColor(12, 19), QColor(Qt::red));
    std::tie(plain, kept) = pair.paintedHalves();
    EXPECT_EQ(plain, kept);
}

} // namespace
