#include "MailWiring.h"
#include "NetTools.h"
#include "PlatformSetup.h"
#include "RunConfiguration.h"
#include "SimUser.h"
#include "TimeToolsWiring.h"
#include "ToolWindows.h"

#include "dialup/ConnectionEvents.h"
#include "dialup/RASEngine.h"
#include "dialup/RasErrorText.h"
#include "dialup/cRAS_Data.h"
#include "platform/desktop/SessionSignals.h"
#include "platform/desktop/SystemMessageBox.h"
#include "platform/media/SoundOutput.h"
#include "platform/system/EventWait.h"
#include "platform/tray/NotificationArea.h"
#include "services/AppState.h"
#include "services/ServiceHooks.h"
#include "shell/Main.h"
#include "shell/NoTrayNotice.h"
#include "status/StatusDisplays.h"
#include "ui/UiHooks.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Counts the events it is delivering: an event delivered while another one's handler runs
// is delivered inside a wait of that handler (EventNesting).
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        const EventNesting::Delivery delivery;
        return QApplication::notify(receiver, event);
    }
};

} // namespace

int main(int argc, char **argv)
{
    const RunConfiguration config = RunConfiguration::fromEnvironment();
    for (const QString &e : config.errors)
        std::fprintf(stderr, "%s\n", qPrintable(e));
    if (!config.errors.isEmpty())
        return 2;
    const DisplayPreparation display = prepareDisplayConnection(config);
    Application app(argc, argv);
    displayConnected(display);
    QApplication::setApplicationName(QStringLiteral("Brontel"));
    // The program lives in the tray; closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    // A user script that cannot be followed ends the run before anything happens.
    SimUser user;
    if (config.sim && !user.load(config.simUser))
        return 2;
    installPlatform(config);
    if (const QStringList &missing = config.unknownFolders; !missing.isEmpty()) {
        const QString text =
            QStringLiteral("BRONTEL cannot know its folders: HOME is not set to a folder, and "
                           "neither is %1.")
                .arg(missing.join(QStringLiteral(" nor ")));
        // The simulation's record would need the very folder that is missing.
        if (config.sim)
            std::fprintf(stderr, "%s\n", qPrintable(text));
        else
            SystemMessageBox(text, QApplication::applicationName(), true);
        return 1;
    }
    // The program-wide objects that hold Qt objects go after the main window, before the
    // application.
    struct ReleaseAtExit {
        ~ReleaseAtExit()
        {
            unloadMailCheck();
            ProcessInstance<cRAS_Data>::reset();
            ProcessInstance<RASEngine>::reset();
            ProcessInstance<SoundOutput>::reset();
            NotificationArea::reset();
        }
    } releaseAtExit;

    installToolWindows();
    installMailCheck();
    installTimeTools();
    installNetTools();
    Main main;
    // The status window, the idle alert and the details window follow the connection.
    StatusDisplays statusDisplays(ConnectionEvents::instance(), &main);
    // The owner of the message boxes and dialogs below the shell, the zoom animations by the
    // running setting, the dial-up texts of the error boxes.
    UiHooks::instance().rasErrorText = [](int32_t code) { return RasErrorText(code); };
    serviceHooks().mainWindow = [] { return static_cast<QWidget *>(Main::instance()); };
    if (!main.load())
        return main.exitCode();
    // Without a notification area nothing of the program can be seen: it says so once.
    NoTrayNotice::schedule(&main);

    SessionSignals requests;
    QObject::connect(&requests, &SessionSignals::terminateRequested, &main,
                     [&main] { main.closeMain(Main::vbAppTaskManager); });
    QObject::connect(&requests, &SessionSignals::sessionEnding, &main,
                     [&main] { main.sessionEnding(); });
    requests.install(!config.sim);

    if (config.sim)
        user.start();
    return app.exec();
}
