#pragma once

#include <QtGlobal>

// The windows' designs give their fonts in points on a screen of 96 dpi. A font is sized in
// the design's pixels (points * 96 / 72, rounded to a whole pixel): its text then grows with
// the window that holds it, by Qt's scale factor, and never by a font resolution of its own.
inline int designPixels(double points)
{
    return qRound(points * 96 / 72);
}
