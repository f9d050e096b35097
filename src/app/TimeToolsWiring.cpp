/*
 * Fills two shell window hooks with the time tools and lets each new connection reach the
 * automatic synchronisation.
 */
#include "TimeToolsWiring.h"

#include "dialup/ConnectionEvents.h"
#include "platform/system/TimerObject.h"
#include "services/ServiceHooks.h"
#include "shell/Main.h"
#include "status/ShellWindows.h"
#include "timetools/AutoSync.h"
#include "timetools/FormTime.h"

void installTimeTools()
{
    ShellWindows &h = shellWindows();
    h.showFormTime = [] { FormTime::Show(serviceMainWindow()); };
    h.AutoSyncRetry = [] {
        // The main window is looked up when this callback runs, so without one it does nothing.
        AutoSyncRetry([] {
            if (Main *m = Main::instance())
                m->TimerStartSync()->setInterval(0);
        });
    };
    QObject::connect(&ConnectionEvents::instance(), &ConnectionEvents::connected,
                     [](const ConnectionSample &) { AutoSyncNewConnection(); });
}
