#include "NetTools.h"

#include "nettools/FormIPtool.h"
#include "nettools/Internet.h"
#include "nettools/TcpipTuningPage.h"
#include "nettools/WhoisPage.h"
#include "services/ServiceHooks.h"
#include "shell/ShellWindows.h"

namespace {

template <class F> QString withSockets(F &&lookUp)
{
    SocketsInitialize();
    const QString found = lookUp();
    SocketsCleanup();
    return found;
}

} // namespace

void installNetTools()
{
    shellWindows().showFormIPtool = [] { FormIPtool::Show(serviceMainWindow()); };
    AddressLookups &l = AddressLookups::instance();
    l.HostNameFromIp = [](const QString &dotted) {
        return withSockets([&] { return HostNameFromIp(dotted); });
    };
    l.IpFromHostName = [](const QString &name) {
        return withSockets([&] { return IpFromHostName(name); });
    };
    setFormPingPage(
        2, [](FormPing &w, RegisterPage &page) { return std::make_unique<WhoisPage>(w, page); });
    setFormPingPage(3, [](FormPing &w, RegisterPage &page) {
        return std::make_unique<TcpipTuningPage>(w, page);
    });
}
