#pragma once

#include "LedFace.h"

#include <QPixmap>

#include <array>

// The pictures of the LED counters in one LED colour: the digits of bitmap 500 + colour
// and the status window's hidden banks (blank digit, dash, units, colon, point).
struct LedBank {
    int colour = -1;
    std::array<QPixmap, 10> digit;
    QPixmap blank;
    QPixmap dash;
    std::array<QPixmap, 4> unit;
    QPixmap colon;
    QPixmap point;

    // The picture of a glyph; a null picture for an Empty one.
    const QPixmap &picture(const LedGlyph &glyph) const;

    // The bank of the running LED colour, loaded again when the colour has changed.
    static const LedBank &current();
    static LedBank load(int colour);
};
