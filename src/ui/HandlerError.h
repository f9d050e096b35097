#pragma once

#include <QString>

#include <cstdint>

class ProgramError;

// For use inside a catch block at a handler's boundary. The number of the error being
// handled: a ProgramError's own number, 7 for memory running out, 51 for anything else.
int32_t currentErrorNumber();

// Shows the error box of the error being handled: ErrorText with the handler's source,
// style 16, title "BRONTEL", no time-out.
void showHandlerError(const QString &source);
void showHandlerError(int32_t number, const QString &source);
// The same box for an error that was not thrown.
void showHandlerError(const ProgramError &error, const QString &source);
