#pragma once

#include <array>
#include <cstdint>

// What a message-box style shows: the Windows style flags decoded. Buttons are indexed as
// the box's controls Command1 (0) right, (1) middle, (2) left.
namespace MsgBoxStyle {

struct Button {
    bool used = false;       // part of the button set (a hidden OK of set 6 is used)
    bool visible = false;    // shown on the box
    int32_t captionText = 0; // language text of its caption
    int16_t answer = 0;      // the code a click answers with
};

struct Layout {
    std::array<Button, 3> buttons; // Command1 (0), (1), (2)
    int count = 0;                 // buttons of the set, the hidden OK included
    int defaultIndex = 0;          // Command1 index of the default button
    int icon = 0;                  // 16, 32, 48, 64 or 0 for none
    int32_t iconId = 0;            // the system icon: 32513-32516, 0 for none
};

// Bits 0-3 the button set (7-15 show an OK button as set 0 does), bits 4-6 the icon, bits
// 8-9 the default button (0 first, 256 second, 512 and 768 last, counted from the left).
Layout decode(int32_t style);

// The answer of the default button.
int16_t defaultAnswer(int32_t style);

} // namespace MsgBoxStyle
