#pragma once

#include <QString>

#include <cstdint>

// The Windows family code: 1 Windows 95, 2 Windows 95 OSR2, 3 Windows 98/ME, 4 NT 4,
// 5 Windows 2000; the platform number for any other major version; 0 when the version
// cannot be read. text, when given and the version is known, receives "major.minor " and
// the service-pack text in lower case.
int32_t WinVersion(QString *text = nullptr);
