/*
 * Uses one clsReboot object for both requests, changing only its mode between them.
 */
#include "EndSession.h"

#include "services/clsReboot.h"

#include <QCoreApplication>

void endSession(int32_t mode, int32_t forcedMode)
{
    clsReboot reboot;
    reboot.ShutdownMode(mode);
    reboot.RebootNow();
    QCoreApplication::processEvents();
    reboot.ShutdownMode(forcedMode);
    reboot.RebootNow();
}
