/*
 * Splits a style number into bit fields and looks the button set up in a table. The table lists
 * buttons from the left while Layout counts them from the right, so both the filling loop and the
 * default index mirror the position; a change to one needs the same change in the other.
 */
#include "MsgBoxStyle.h"

#include "services/TextNumbers.h"

#include <cstddef>

namespace MsgBoxStyle {

namespace {
// The captions 10 OK, 11 Cancel, 13 Abort, 14 Retry, 15 Ignore, 16 Yes, 17 No.
constexpr TextRun kButtonTexts{10, 17};

struct SetButton {
    int32_t captionOffset; // into kButtonTexts
    int16_t answer;
    bool hidden;
};

// The sets from the left; at most three buttons.
struct Set {
    int count;
    SetButton left[3];
};

constexpr Set kSets[7] = {
    {1, {{0, 1, false}}},
    {2, {{0, 1, false}, {1, 2, false}}},
    {3, {{3, 3, false}, {4, 4, false}, {5, 5, false}}},
    {3, {{6, 6, false}, {7, 7, false}, {1, 2, false}}},
    {2, {{6, 6, false}, {7, 7, false}}},
    {2, {{4, 4, false}, {1, 2, false}}},
    {2, {{0, 1, true}, {1, 2, false}}},
};
} // namespace

Layout decode(int32_t style)
{
    Layout out;
    const int setIndex = style & 0xF;
    const Set &set = kSets[setIndex <= 6 ? setIndex : 0];
    out.count = set.count;
    // From the left, the buttons fill Command1 (count - 1) down to (0).
    for (int i = 0; i < set.count; ++i) {
        // Yes, No, Cancel (set 3) land in places 2, 1 and 0; a set of two leaves place 2 unused.
        Button &b = out.buttons[std::size_t(set.count - 1 - i)];
        b.used = true;
        b.visible = !set.left[i].hidden;
        b.captionText = kButtonTexts.at(set.left[i].captionOffset);
        b.answer = set.left[i].answer;
    }
    int pickFromLeft = 0;
    switch (style & 0x300) {
    case 0x100:
        pickFromLeft = set.count > 1 ? 1 : 0;
        break;
    case 0x200:
    case 0x300:
        pickFromLeft = set.count - 1;
        break;
    default:
        break;
    }
    // Style 0x123 is set 3 with the second button as default: 3 - 1 - 1 gives index 1, which is
    // No.
    out.defaultIndex = set.count - 1 - pickFromLeft;
    // The whole field is compared, so a mix of icon bits such as 0x50 shows no icon.
    switch (style & 0x70) {
    case 16:
        out.icon = 16, out.iconId = 32513;
        break;
    case 32:
        out.icon = 32, out.iconId = 32514;
        break;
    case 48:
        out.icon = 48, out.iconId = 32515;
        break;
    case 64:
        out.icon = 64, out.iconId = 32516;
        break;
    default:
        break;
    }
    return out;
}

// A hidden button can be the default: style 6 gives 1, the answer of its hidden OK.
int16_t defaultAnswer(int32_t style)
{
    const Layout l = decode(style);
    return l.buttons[std::size_t(l.defaultIndex)].answer;
}

} // namespace MsgBoxStyle
