#pragma once

#include <QString>

#include <cstdint>

// The text of a dial-up code above 600; empty when the code has none. The error boxes of
// every layer reach it here, below the window framework and the dial-up engine.
QString DialupErrorText(uint32_t code);
