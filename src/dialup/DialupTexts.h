#pragma once

#include <QString>

#include <cstdint>

// Language texts of the dial-up classes (the 60000 range); every such text is fetched here.
QString DialupLanguageText(int32_t id);

// Shows a failure n of the dial-up service in the program's message box: ErrorText of the
// program error 0x80040000 + n with the operation's label, an OK button, title "BRONTEL".
void ShowDialupFailure(uint32_t code, const QString &label, int32_t timeout = 0);
