/*
 * Hooks the address tools form into the shell and registers factories for pages 2 and 3 of the
 * diagnostics window; a page is built when its factory is called.
 */
#include "NetTools.h"

#include "nettools/FormIPtool.h"
#include "nettools/TcpipTuningPage.h"
#include "nettools/WhoisPage.h"
#include "services/ServiceHooks.h"
#include "status/ShellWindows.h"

void installNetTools()
{
    shellWindows().showFormIPtool = [] { FormIPtool::Show(serviceMainWindow()); };
    setFormPingPage(
        2, [](FormPing &w, RegisterPage &page) { return std::make_unique<WhoisPage>(w, page); });
    setFormPingPage(3, [](FormPing &w, RegisterPage &page) {
        return std::make_unique<TcpipTuningPage>(w, page);
    });
}
