#pragma once

#include <array>
#include <cstdint>

// What one element of an LED counter shows: a digit, the blank digit, the dash, a unit
// image, or nothing (a digit above 9, for which there is no picture).
struct LedGlyph {
    enum Kind : uint8_t { Digit, Blank, Dash, Unit, Empty };
    Kind kind = Blank;
    uint8_t value = 0; // the digit 0-9 or the unit 0 Byte, 1 kB, 2 MB, 3 GB

    static constexpr LedGlyph digit(int d)
    {
        return d >= 0 && d <= 9 ? LedGlyph{Digit, static_cast<uint8_t>(d)} : LedGlyph{Empty, 0};
    }
    static constexpr LedGlyph unit(int u) { return {Unit, static_cast<uint8_t>(u)}; }
    bool operator==(const LedGlyph &) const = default;
};

// A volume counter: elements 0-4 are hundreds, tens, units, tenths and hundredths (the
// decimal point between 2 and 3 is a fixed image), element 5 the unit.
struct LedByteFace {
    std::array<LedGlyph, 6> element;
    int unit = 0;          // the unit shown; unchanged meaning when overflow is set
    bool overflow = false; // too large even in GB: every element shows the dash
};

// kilo is 1000 or 1024; the scaling threshold is 1000 for both. Leading zeros before the
// units digit are blank. A value that rounds up to 1000.00 moves on to the next unit
// (999.995 bytes with kilo 1000 show 1.00 kB).
LedByteFace ledByteFace(double bytes, double kilo);

// A time counter: kind 0 hh:mm:ss in six elements, kinds 1 and 2 hhh:mm in five. The
// first element is not reduced modulo 10: more hours than fit show it Empty.
struct LedTimeFace {
    std::array<LedGlyph, 6> element;
    int count = 6;
};

LedTimeFace ledTimeFace(double seconds, int32_t sorte);
