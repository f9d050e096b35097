/*
 * Fills three shell hooks with the mail form's load and unload and the mail check; the final
 * unload calls the form directly.
 */
#include "MailWiring.h"

#include "mail/EMailMenuAbfrage1.h"
#include "mail/FormMail.h"
#include "status/ShellWindows.h"

void installMailCheck()
{
    ShellWindows &h = shellWindows();
    h.loadMailNotifier = [] { FormMail::Load(); };
    h.unloadMailNotifier = [] { FormMail::Unload(); };
    h.EMailMenuAbfrage1 = [](bool &mute, QString &stReturn) {
        return EMailMenuAbfrage1(mute, stReturn);
    };
}

void unloadMailCheck()
{
    FormMail::Unload();
}
