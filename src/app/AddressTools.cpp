/*
 * Hooks the address tools form into the shell; the main window is looked up at each call.
 */
#include "AddressTools.h"

#include "nettools/FormIPtool.h"
#include "services/ServiceHooks.h"
#include "shell/ShellWindows.h"

void installAddressTools()
{
    shellWindows().showFormIPtool = [] { FormIPtool::Show(serviceMainWindow()); };
}
