/*
 * Finds an error code's text through the installed hook or, without one, through built-in tables.
 */
#include "UiHooks.h"

#include "platform/dialup/DialupErrorText.h"
#include "platform/system/SystemMessageText.h"

QString UiHooks::rasText(int32_t code) const
{
    if (rasErrorText)
        return rasErrorText(code);
    return code <= 600 ? SystemMessageText(uint32_t(code)) : DialupErrorText(uint32_t(code));
}
