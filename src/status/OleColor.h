#pragma once

#include <QColor>

#include <cstdint>

// Colours as the program writes them: &HBBGGRR, or a system colour (high bit set, its
// number in the low byte) that stands for the desktop's current colour of that role.
namespace OleColor {

constexpr uint32_t kSystemBit = 0x80000000u;
constexpr uint32_t ButtonFace = 0x8000000Fu;

constexpr uint32_t rgb(int r, int g, int b)
{
    return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
}

// The RGB colour of an OLE colour; a system colour takes the application palette's colour
// of that role, an unknown system colour black.
QColor toColor(uint32_t ole);

} // namespace OleColor
