#pragma once

#include "LedFace.h"

#include <QPixmap>

#include <array>

// The pictures of the LED counters in one LED colour: the digits of the main window's digit
// list (bitmap 500 + colour; the bitmap itself while there is no main window) and the
// status window's hidden banks (blank digit, dash, units, colon, point).
struct LedBank {
    int colour = -1;
    qint64 digitsKey = 0; // the digit list the bank was taken from
    std::array<QPixmap, 10> digit;
    QPixmap blank;
    QPixmap dash;
    std::array<QPixmap, 4> unit;
    QPixmap colon;
    QPixmap point;

    // The picture of a glyph; a null picture for an Empty one.
    const QPixmap &picture(const LedGlyph &glyph) const;

    // The bank of the running LED colour, loaded again when the colour or the main
    // window's digit list has changed.
    static const LedBank &current();
};
