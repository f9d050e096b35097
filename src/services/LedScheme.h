#pragma once

#include <QColor>

#include <cstdint>

// The three colours of the status window's LED display.
struct LedSchemeColours {
    QColor dark{0, 128, 0};
    QColor bright{0, 255, 0};
    QColor middle{0, 192, 0};
};

// Sets the colours of scheme 1 green, 2 red, 3 yellow, 4 cyan, 5 white; any other value
// gives green.
void SetLedScheme(int16_t scheme);

QColor LedSchemeDark();
QColor LedSchemeBright();
QColor LedSchemeMiddle();
