#pragma once

#include "platform/system/ProcessInstance.h"

#include <QString>

#include <cstdint>
#include <functional>

// The windows above the shell (log evaluation, settings, tools, mail) as the shell and the
// status window call them. The program's start-up installs the ones that exist; a hook left
// empty means that window is not there: nothing is done in its place and the tray menu
// shows its item disabled.
struct ShellWindows {
    // Mail notifier: load and unload; the mail check of every enabled and verified account
    // (mute: show nothing, summary in stReturn), the number of new mails or -1.
    std::function<void()> loadMailNotifier;
    std::function<void()> unloadMailNotifier;
    std::function<int32_t(bool &mute, QString &stReturn)> EMailMenuAbfrage1;

    // One tick of the clock synchronisation retry.
    std::function<void()> AutoSyncRetry;

    // Tool windows and the settings dialog, shown without modality, owned by the main
    // window; each reads MarkerOption when it loads.
    std::function<void()> showFormAuswertung;
    std::function<void()> showFormOption;
    std::function<void()> showFormPing;
    std::function<void()> showFormIPtool;
    std::function<void()> showFormTime;

    // Unloads every window of the program except the main window.
    std::function<void()> unloadOtherWindows;

    static ShellWindows &instance() { return ProcessInstance<ShellWindows>::get(); }
    static void reset() { ProcessInstance<ShellWindows>::reset(); }
};

inline ShellWindows &shellWindows()
{
    return ShellWindows::instance();
}

// Calls a hook when it is installed.
template <class F, class... A> void callHook(const F &hook, A &&...args)
{
    if (hook)
        hook(std::forward<A>(args)...);
}
