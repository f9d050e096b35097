#pragma once

#include <cstdint>
#include <optional>

// Opens the program's help (the file named by language text 35 in the program folder) at
// its start, or at the topic of a help context. Failures are not reported.
void ShowHelp(std::optional<int32_t> context = std::nullopt);
