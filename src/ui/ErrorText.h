#pragma once

#include <QString>

#include <cstdint>

// The three-line text of every error box: description, number line, (source).
QString ErrorText(int32_t number, const QString &source);
