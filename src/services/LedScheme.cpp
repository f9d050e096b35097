/*
 * Holds the LED colours in one shared LedSchemeColours object: SetLedScheme replaces all three at
 * once, and the three readers return copies of its fields.
 */
#include "LedScheme.h"

#include "platform/system/ProcessInstance.h"

namespace {
LedSchemeColours &colours()
{
    return ProcessInstance<LedSchemeColours>::get();
}
} // namespace

void SetLedScheme(int16_t scheme)
{
    int r = 0, g = 1, b = 0; // which channels are lit
    switch (scheme) {
    case 2:
        r = 1, g = 0, b = 0;
        break;
    case 3:
        r = 1, g = 1, b = 0;
        break;
    case 4:
        r = 0, g = 1, b = 1;
        break;
    case 5:
        r = 1, g = 1, b = 1;
        break;
    default:
        break;
    }
    const auto shade = [&](int level) { return QColor(r * level, g * level, b * level); };
    // The values must follow the field order dark, bright, middle; scheme 2 gives red 128, 255 and
    // 192.
    colours() = {shade(128), shade(255), shade(192)};
}

QColor LedSchemeDark()
{
    return colours().dark;
}
QColor LedSchemeBright()
{
    return colours().bright;
}
QColor LedSchemeMiddle()
{
    return colours().middle;
}
