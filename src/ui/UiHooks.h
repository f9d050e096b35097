#pragma once

#include "platform/ProcessInstance.h"

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

// What the window framework needs from the layers above it. The program installs these at
// start-up; until then (and in tests that leave them alone) the defaults below apply.
struct UiHooks {
    // The running setting SlowCPU: true switches the zoom animations off. Default: false.
    std::function<bool()> slowCpu;
    // The owner of the message box and the about box (the program's main window).
    // Default: none.
    std::function<QWidget *()> mainWindow;

    static UiHooks &instance() { return ProcessInstance<UiHooks>::get(); }
    static void reset() { ProcessInstance<UiHooks>::reset(); }

    bool isSlowCpu() const { return slowCpu && slowCpu(); }
    QWidget *owner() const { return mainWindow ? mainWindow() : nullptr; }
};
