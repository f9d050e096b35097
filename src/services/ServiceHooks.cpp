/*
 * Keeps one process-wide set of callbacks, created on first use, with wrappers that give a fixed
 * answer while a callback is empty.
 */
#include "ServiceHooks.h"

ServiceHooks &serviceHooks()
{
    static ServiceHooks hooks;
    return hooks;
}

void resetServiceHooks()
{
    // Assigns over the same object, so references from serviceHooks() still refer to it.
    serviceHooks() = ServiceHooks{};
}

int16_t serviceMsgBox(const QString &text, int32_t style, const QString &title, int32_t timeout)
{
    const auto &h = serviceHooks().msgBox;
    return h ? h(text, style, title, timeout) : int16_t{1};
}

QString serviceErrorText(int32_t number, const QString &source)
{
    const auto &h = serviceHooks().errorText;
    return h ? h(number, source) : QStringLiteral("%1\r\n(%2)").arg(number).arg(source);
}

QWidget *serviceMainWindow()
{
    const auto &h = serviceHooks().mainWindow;
    return h ? h() : nullptr;
}
