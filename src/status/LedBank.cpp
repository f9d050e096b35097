/*
 * Supplies the counters' pictures from one bank that stays in memory. Each request for the bank
 * compares the running colour and the digit list with what the bank was built from and rebuilds it
 * as a whole when either differs; the lookup then only picks a member.
 */
#include "LedBank.h"

#include "LedImageLists.h"

#include "platform/media/ProgramResources.h"
#include "services/AppState.h"

const QPixmap &LedBank::picture(const LedGlyph &glyph) const
{
    // The result is a reference, so the null picture for Empty needs static storage.
    static const QPixmap none;
    switch (glyph.kind) {
    case LedGlyph::Digit:
        return digit[glyph.value];
    case LedGlyph::Blank:
        return blank;
    case LedGlyph::Dash:
        return dash;
    case LedGlyph::Unit:
        // The mask keeps the index within the four unit pictures.
        return unit[glyph.value & 3];
    case LedGlyph::Empty:
        break;
    }
    return none;
}

namespace {
// The loaded digit list, when it holds the ten digits.
const QList<QPixmap> *digitList()
{
    const QList<QPixmap> *list = LedImageLists::instance().IL_Ziffer.hIml();
    return list && list->size() >= 10 ? list : nullptr;
}

LedBank load(int colour, const QList<QPixmap> *digits)
{
    using namespace ProgramResources;
    LedBank bank;
    bank.colour = colour;
    bank.digitsKey = digits ? digits->at(0).cacheKey() : 0;
    for (int d = 0; d < 10; ++d)
        bank.digit[d] = digits ? digits->at(d) : QPixmap::fromImage(ledDigit(colour, d));
    bank.blank = QPixmap::fromImage(ledBlank());
    bank.dash = QPixmap::fromImage(ledDash(colour));
    for (int u = 0; u < 4; ++u)
        bank.unit[u] = QPixmap::fromImage(ledUnit(u, colour));
    bank.colon = QPixmap::fromImage(ledColon(colour));
    bank.point = QPixmap::fromImage(ledPoint(colour));
    return bank;
}
} // namespace

const LedBank &LedBank::current()
{
    static LedBank bank;
    const int colour = RunningSettings().LEDColor;
    const QList<QPixmap> *digits = digitList();
    // The first digit's key stands for the whole list; 0 means no usable list, so emptying the
    // list also causes a rebuild from the bitmaps.
    const qint64 key = digits ? digits->at(0).cacheKey() : 0;
    if (bank.colour != colour || bank.digitsKey != key)
        bank = load(colour, digits);
    return bank;
}
