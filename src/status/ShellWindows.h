#pragma once

#include "platform/ProcessInstance.h"

#include <QString>

#include <cstdint>
#include <functional>

// The windows above the shell (status displays, log evaluation, settings, tools, mail) as
// the shell calls them. The program's start-up installs the ones that exist; a hook left
// empty means that window is not there: the shell then does nothing in its place and the
// tray menu shows its item disabled.
struct ShellWindows {
    // Status window: show it without modality, owned by the main window, with its page and
    // CPU timers on; unload it; whether it is visible or minimised.
    std::function<void()> showStatusWindow;
    std::function<void()> unloadStatusWindow;
    std::function<bool()> statusWindowVisible;
    std::function<bool()> statusWindowMinimised;
    // What the measurement tick feeds while the status window is open.
    std::function<void(bool on)> statusSetTopMost;
    std::function<void(int64_t receiveRate, int64_t sendRate, int32_t speed)> RateLeds;
    // Kind 0 this session, 1 the connected entry's month, 2 the month of all entries.
    std::function<void(double seconds, int32_t kind)> LEDTime;
    // Counter 0 LEDBytSession, 1 LEDBytMonth, 2 LEDBytMonthProv.
    std::function<void(double bytes, int32_t counter)> LED_Byte;
    std::function<void(const QString &text)> setStatusCaption;
    // WERTE(index).
    std::function<void(int32_t index, const QString &text)> setStatusValue;
    // ServicePic(index) gets the named picture resource (2 is the idle icon).
    std::function<void(int32_t index, const QString &picture)> setServicePicture;
    // One traffic graph point per second.
    std::function<void(int64_t received, int64_t sent)> GrafikErstellen;
    // The limit gauge, on every tick whether the status window is open or not.
    std::function<void(double seconds, double bytes)> LimitGauge;

    // Idle alert: shown without modality, owned by the status window when that is open.
    std::function<void(bool ownedByStatusWindow)> showIdleAlert;
    std::function<void()> unloadIdleAlert;

    // Details window: whether it is loaded and visible; the refresh (mute: no offline notice).
    std::function<bool()> detailsWindowVisible;
    std::function<void(bool mute)> Details_Aktualisieren;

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
