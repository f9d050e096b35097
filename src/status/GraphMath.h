#pragma once

#include <QRgb>

#include <cstdint>

// The traffic graph's arithmetic: heights are y coordinates in the 125 x 65 graph, 50 the
// base line (nothing) and 15 full scale (35 pixels for the line capacity).
namespace GraphMath {

constexpr int32_t kBase = 50;
constexpr int32_t kFull = 15;
constexpr int kPoints = 62;

// Bytes per second of a line speed in bit/s, halves to even; 0 means the graph stands.
int32_t capacity(int32_t speed);

// The height of a second's bytes: 50 - Int(bytes / capacity * 35), limited to 15-50.
int32_t height(int64_t bytes, int32_t capacity);

// Receive bars run from dark to light blue, send bars from red to orange as they grow.
QRgb barColour(int32_t height, bool send);

// The x position of point i (1 the newest, at the right).
constexpr int32_t x(int i)
{
    return 125 - 2 * i;
}

} // namespace GraphMath
