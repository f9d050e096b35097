#pragma once

#include <QString>

// The desktop's handler of mailto: links. The real one asks xdg-mime for the handler's
// desktop entry and reads its Exec line; tests install their own with
// ProcessInstance<MailtoHandler>::set().
class MailtoHandler {
public:
    virtual ~MailtoHandler() = default;
    // The command line that opens the mail program, its field codes (%u, %U, ...) removed;
    // "" when the desktop names none.
    virtual QString command();
};
