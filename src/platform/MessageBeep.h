#pragma once

#include "ProcessInstance.h"

// The system sound of a message box kind: 0 the default sound, 16 stop, 32 question,
// 48 exclamation, 64 information. Tests put a recording instance in its place.
class MessageBeep {
public:
    virtual ~MessageBeep() = default;

    static MessageBeep &instance() { return ProcessInstance<MessageBeep>::get(); }
    static void set(std::unique_ptr<MessageBeep> beep)
    {
        ProcessInstance<MessageBeep>::set(std::move(beep));
    }
    static void reset() { ProcessInstance<MessageBeep>::reset(); }

    virtual void play(int kind);
};
