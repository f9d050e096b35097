#pragma once

#include <QString>

#include <cstdint>

// The system's message text for a system code, with its closing line break; empty when
// the system has no text for the code.
QString SystemMessageText(uint32_t code);
