#pragma once

#include "platform/system/ProcessInstance.h"

#include <QString>

#include <cstdint>
#include <functional>

// What the window framework needs from the layers above it. The program installs these at
// start-up; until then (and in tests that leave them alone) the defaults below apply.
struct UiHooks {
    // RasErrorText of the dial-up engine: the text of a system code (600 or below) or of a
    // dial-up code (above 600). Default: the platform's own tables of both.
    std::function<QString(int32_t)> rasErrorText;
    // Told of every message box when it is first shown and when it has been answered (the
    // answer code, timedOut when its time-out gave it). Default: nothing.
    std::function<void(const QString &text, int32_t style, const QString &title, int32_t timeout)>
        msgBoxShown;
    std::function<void(const QString &text, int16_t answer, bool timedOut)> msgBoxAnswered;

    static UiHooks &instance() { return ProcessInstance<UiHooks>::get(); }
    static void reset() { ProcessInstance<UiHooks>::reset(); }

    QString rasText(int32_t code) const;
};
