/*
 * Reads the family code from the environment afresh at each call.
 */
#include "WindowsVersion.h"

#include <QtGlobal>

int windowsFamily()
{
    bool ok = false;
    const int code = qEnvironmentVariableIntValue("BRONTEL_WINVER", &ok);
    return ok && code >= 1 && code <= 5 ? code : 5;
}
