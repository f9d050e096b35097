#pragma once

#include "platform/store/TcpipStackKeys.h"
#include "platform/system/Clock.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// How one run of the program is set up: which backend every layer gets. The program reads
// it from its environment once at start-up; tests build it with fakes (forTests) and
// install it in one call. No layer reads these variables itself.
struct RunConfiguration {
    enum class Dialup { Ppp, Sim };

    // BRONTEL_PLATFORM=sim: the simulated line and every recording backend at once; what
    // they do is also appended to simRecordFile.
    bool sim = false;
    // BRONTEL_DIALUP (ppp, the default, or sim).
    Dialup dialup = Dialup::Ppp;
    // BRONTEL_SIM_SCENARIO: the scenario of the simulated line.
    QString simScenario;
    // BRONTEL_SIM_USER: the timed user actions under sim.
    QString simUser;
    // BRONTEL_REGISTRY: the settings store file; the user's default one when empty.
    QString registryFile;
    // BRONTEL_WINVER: the Windows family the counters follow (1 to 5; 5 when unset or wrong).
    int windowsFamily = 5;
    // The TCP/IP keys of the registry as a view of the machine's network stack, with the
    // folders it reads and writes (the system's own; under sim its changes are only
    // recorded) and, for a user without the right, the launcher (pkexec) and the installed
    // helper that apply them (and, for a program in the build's own program folder alone,
    // the helper the build made). Empty: those keys are stored values, as in tests.
    std::optional<TcpipStackKeys::Options> tcpipStack;
    // Where the recording backends append their lines under sim.
    QString simRecordFile;
    // The folders the run needs that cannot be known, each named with what it holds: without
    // an absolute HOME, XDG_CONFIG_HOME (or BRONTEL_REGISTRY) and XDG_DATA_HOME. Qt would make
    // them up below "/" (and the settings would keep such a folder for later runs).
    QStringList unknownFolders;
    // The Qt platform asked for while the application connects to the display, when the user
    // chose none (QT_QPA_PLATFORM unset): X while there is an X display (DISPLAY; under
    // Wayland that is XWayland), since on Wayland a window can neither place itself nor stay
    // on top, and the tray's place is unknown; Wayland when only a Wayland display is there.
    // Empty: Qt's own choice.
    QString qtPlatform;
    // The program's clock; the computer's when empty.
    std::shared_ptr<Clock> clock;
    // What could not be taken as it stood (told on standard error at start-up), and what
    // the program refuses to start with.
    QStringList warnings;
    QStringList errors;

    static RunConfiguration
    fromEnvironment(const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());
    // The simulated line of no scenario, the store in that file; the other backends as the
    // program has them off sim (tests replace the ones they use).
    static RunConfiguration forTests(const QString &registryFile);
};

// Whether the folder is the build's own program folder (<build>/bin), by its canonical path.
bool isBuildProgramFolder(const QString &folder);

// What does not work on the platform Qt took (QGuiApplication::platformName()), said once on
// standard error at start-up; empty where everything works.
QString platformLimits(const QString &platformName);

// Builds every backend of the configuration and installs it as the program-wide one: the
// clock, the settings store, the Windows family, the live TCP/IP keys, the dial-up service,
// and the real or the recording shell, sound, help, processes and printer. The session end
// and the system time keep their recording defaults here; the program's start-up installs
// the real ones.
void installBackends(const RunConfiguration &config);
