#pragma once

#include <QString>

#include <functional>
#include <memory>

class FormPing;
class RegisterPage;

// The own part of a page of the network diagnostics window that the window does not make
// itself (page 2 whois: its server box and query options; page 3: the TCP/IP values). The
// window makes the page, and on pages 0 to 2 the result box, run, print, save and help
// buttons and the filter boxes; a page part adds its controls to the page it is given and
// hears of the window's events below.
class FormPingPage {
public:
    virtual ~FormPingPage() = default;
    // The window's load and each activation (language texts).
    virtual void load() {}
    virtual void applyTexts() {}
    // The page's run button (page 2 only).
    virtual void run() {}
    // The window closes.
    virtual void unload() {}
    // A top-level domain was chosen in the address bar, by its name without the dot.
    virtual void topLevelChosen(const QString &topLevelName) {}
    // The domain box now holds an address (true) or a name.
    virtual void addressKindChanged(bool isAddress) {}
};

using FormPingPageFactory =
    std::function<std::unique_ptr<FormPingPage>(FormPing &window, RegisterPage &page)>;

// Installs the part of page 2 or 3 (from the program's start-up); an empty factory removes it.
void setFormPingPage(int index, FormPingPageFactory factory);
FormPingPageFactory formPingPage(int index);
