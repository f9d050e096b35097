#pragma once

#include "platform/system/ProcessInstance.h"

// The system sound of a message box kind: 0 the default sound, 16 stop, 32 question,
// 48 exclamation, 64 information. The program-wide one is ProcessInstance<MessageBeep>;
// tests put a recording one in its place.
class MessageBeep {
public:
    virtual ~MessageBeep() = default;

    virtual void play(int kind);
};
