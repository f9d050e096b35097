#pragma once

#include <QString>

#include <cstdint>

// The text of a system code (600 or below) or of a dial-up code (above 600); empty when
// there is none.
QString RasErrorText(int32_t code);
