#pragma once

#include <QString>

#include <cstdint>

// The runtime's text for a runtime error number 1 to 999: the common failures by name,
// a generic text for the other numbers; empty outside 1 to 999.
QString RuntimeErrorText(int32_t number);
