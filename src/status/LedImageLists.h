#pragma once

#include "platform/system/ProcessInstance.h"
#include "services/cImageList.h"

// The image lists of the status window's LEDs: the digits (12 x 17, bitmap 500 + LEDColor)
// and the level LEDs (9 x 9, bitmap 102). The main window loads them at start-up and empties
// them at unload; while they are empty the displays draw from the bitmaps themselves.
struct LedImageLists {
    cImageList IL_LED;
    cImageList IL_Ziffer;

    static LedImageLists &instance() { return ProcessInstance<LedImageLists>::get(); }
};
