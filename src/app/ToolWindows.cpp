/*
 * Sets two shell window hooks; each asks for the main window when called, not at installation.
 */
#include "ToolWindows.h"

#include "evaluation/FormAuswertung.h"
#include "nettools/FormPing.h"
#include "services/ServiceHooks.h"
#include "status/ShellWindows.h"

void installToolWindows()
{
    shellWindows().showFormAuswertung = [] { FormAuswertung::Show(serviceMainWindow()); };
    shellWindows().showFormPing = [] { FormPing::Show(serviceMainWindow()); };
}
