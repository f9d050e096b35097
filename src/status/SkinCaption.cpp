/*
 * Paints a caption bar in layers, each over the last: background, frame, grip lines, then a patch
 * of background that clears the grip behind the text, and the text itself.
 */
#include "SkinCaption.h"

#include "services/RoundHalfEven.h"
#include "ui/PixelDraw.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kFace = 198, kLight = 255, kShadow = 132;
constexpr int kGrip[12] = {239, 123, 231, 123, 222, 132, 214, 140, 206, 148, 206, 156};

QColor tinted(int grey, int blue)
{
    return QColor(grey, grey, std::min(255, grey + blue));
}
} // namespace

void paintSkinCaption(QImage &bar, int L, int T, const QString &text, const QFont &font,
                      const QColor &textColour, int blue)
{
    using PixelDraw::grey;
    using PixelDraw::line;
    const int W = bar.width(), H = bar.height();
    const QColor face = tinted(kFace, blue);
    bar.fill(face);
    line(bar, 0, 0, W - 2, 0, grey(kLight));
    line(bar, 0, 0, 0, H - 2, grey(kLight));
    line(bar, 2, H - 1, W, H - 1, grey(kShadow));
    line(bar, W - 1, H - 1, W - 1, 1, grey(kShadow));
    for (int i = 0; i < 12; ++i) {
        const bool even = i % 2 == 0;
        // Even lines run from 4 to L - 6 and odd ones from 5 to L - 5, so neighbours are offset by
        // one pixel.
        line(bar, even ? 4 : 5, T + i, even ? L - 6 : L - 5, T + i, tinted(kGrip[i], blue));
    }
    QPainter p(&bar);
    p.setFont(font);
    const QFontMetrics fm(font);
    const int tw = fm.horizontalAdvance(text), th = fm.height();
    // With L 200 and a text 61 wide, 69.5 rounds to the even 70.
    const int left = roundHalfEvenToInt32(L / 2.0 - tw / 2.0);
    const int top = roundHalfEvenToInt32(H / 2.0 - th / 2.0);
    p.fillRect(QRect(left, top, tw, th), face);
    p.setPen(textColour);
    // drawText takes the baseline, hence the ascent added to top.
    p.drawText(left, top + fm.ascent(), text);
}
