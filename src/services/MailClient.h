#pragma once

#include <QString>

// The command that opens the default mail program, blanks at both ends removed: the
// desktop's mailto handler; when the desktop names none, the one registered under
// HKEY_LOCAL_MACHINE "SOFTWARE\Clients\mail" (its unnamed value names the program, whose
// "\shell\open\command" key holds the command). "" when neither names one.
QString MailClientCommand();
