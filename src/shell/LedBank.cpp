/*
 * Supplies the pictures for LED glyphs from a bank kept for one colour. current() fills that bank
 * through load() when the colour setting differs, and picture() picks from it by glyph kind.
 */
#include "LedBank.h"

#include "AppState.h"

#include "platform/ProgramResources.h"

const QPixmap &LedBank::picture(const LedGlyph &glyph) const
{
    static const QPixmap none;
    switch (glyph.kind) {
    case LedGlyph::Digit:
        return digit[glyph.value];
    case LedGlyph::Blank:
        return blank;
    case LedGlyph::Dash:
        return dash;
    case LedGlyph::Unit:
        // The mask keeps the index within 0 to 3 (5 gives 1); a digit has no mask and must be 0 to
        // 9.
        return unit[glyph.value & 3];
    case LedGlyph::Empty:
        break;
    }
    return none;
}

LedBank LedBank::load(int colour)
{
    using namespace ProgramResources;
    LedBank bank;
    bank.colour = colour;
    for (int d = 0; d < 10; ++d)
        bank.digit[d] = QPixmap::fromImage(ledDigit(colour, d));
    bank.blank = QPixmap::fromImage(ledBlank());
    bank.dash = QPixmap::fromImage(ledDash(colour));
    for (int u = 0; u < 4; ++u)
        bank.unit[u] = QPixmap::fromImage(ledUnit(u, colour));
    bank.colon = QPixmap::fromImage(ledColon(colour));
    bank.point = QPixmap::fromImage(ledPoint(colour));
    return bank;
}

const LedBank &LedBank::current()
{
    static LedBank bank;
    const int colour = RunningSettings().LEDColor;
    // The initial colour of -1 makes the first call load.
    if (bank.colour != colour)
        bank = load(colour);
    return bank;
}
