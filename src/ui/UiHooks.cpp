#include "UiHooks.h"

#include "platform/DialupErrorText.h"
#include "platform/SystemMessageText.h"

QString UiHooks::rasText(int32_t code) const
{
    if (rasErrorText)
        return rasErrorText(code);
    return code <= 600 ? SystemMessageText(uint32_t(code)) : DialupErrorText(uint32_t(code));
}
