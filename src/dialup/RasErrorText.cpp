#include "RasErrorText.h"

#include "platform/dialup/DialupService.h"
#include "platform/system/SystemMessageText.h"

namespace {
constexpr uint32_t kBufferChars = 512;
}

QString RasErrorText(int32_t code)
{
    QString text;
    if (code <= 600) {
        text = SystemMessageText(static_cast<uint32_t>(code));
    } else if (dialupService().errorString(static_cast<uint32_t>(code), text, kBufferChars) != 0) {
        text.clear();
    }
    // What fits a buffer of 512 characters before its first NUL; a text that fills the
    // buffer has no NUL and counts as none.
    const int nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    else if (uint32_t(text.size()) >= kBufferChars)
        text.clear();
    return text;
}
