#include "PlatformSetup.h"
#include "SimUser.h"

#include "platform/SessionSignals.h"
#include "platform/SimPlatform.h"
#include "shell/Main.h"
#include "shell/StatusDisplays.h"
#include "services/ServiceHooks.h"
#include "ui/UiHooks.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brontel"));
    // The program lives in the tray; closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    installPlatform();

    // The status, idle alert and details windows, reached by the monitor and the tray menu.
    installStatusDisplays();
    Main main;
    // The owner of the message boxes and dialogs below the shell.
    UiHooks::instance().mainWindow = [] { return static_cast<QWidget *>(Main::instance()); };
    serviceHooks().mainWindow = [] { return static_cast<QWidget *>(Main::instance()); };
    if (!main.load())
        return main.exitCode();

    SessionSignals requests;
    QObject::connect(&requests, &SessionSignals::terminateRequested, &main,
                     [&main] { main.closeMain(Main::vbAppTaskManager); });
    QObject::connect(&requests, &SessionSignals::sessionEnding, &main,
                     [&main] { main.sessionEnding(); });
    requests.install(!simPlatform());

    SimUser user;
    if (simPlatform())
        user.start();
    return app.exec();
}
