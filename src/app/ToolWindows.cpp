#include "ToolWindows.h"

#include "evaluation/FormAuswertung.h"
#include "services/ServiceHooks.h"
#include "shell/ShellWindows.h"

void installToolWindows()
{
    shellWindows().showFormAuswertung = [] { FormAuswertung::Show(serviceMainWindow()); };
}
