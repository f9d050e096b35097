/*
 * Asks the process-wide WindowsVersion object at each call and derives both the family code and
 * the text from that answer.
 */
#include "WinVersion.h"

#include "platform/system/ProcessInstance.h"
#include "platform/system/WindowsVersion.h"

int32_t WinVersion(QString *text)
{
    const WindowsVersionInfo v = ProcessInstance<WindowsVersion>::get().query();
    if (!v.ok)
        return 0;
    if (text)
        *text = QStringLiteral("%1.%2 ").arg(v.major).arg(v.minor) + v.servicePack.toLower();
    return windowsFamilyOf(v);
}
