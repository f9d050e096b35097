#pragma once

#include <QString>

#include <cstdint>

class ProgramError;

// The three-line text of every error box: description, number line, (source).
QString ErrorText(int32_t number, const QString &source);
// The same for a raised error: a number without a text of its own shows the error's own
// description (a registry failure names the value it could not store).
QString ErrorText(const ProgramError &error, const QString &source);
