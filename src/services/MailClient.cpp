/*
 * Finds the mail command in two places and turns to the registry only when the desktop's handler
 * gives nothing but blanks.
 */
#include "MailClient.h"

#include "platform/desktop/MailtoHandler.h"
#include "platform/system/ProcessInstance.h"
#include "services/cRegistry.h"

namespace {
const QString kMailClients = QStringLiteral("SOFTWARE\\Clients\\mail");
}

QString MailClientCommand()
{
    const QString desktop = ProcessInstance<MailtoHandler>::get().command().trimmed();
    if (!desktop.isEmpty())
        return desktop;
    cRegistry reg(RegRoot::LocalMachine, kMailClients, QString());
    reg.setDefault(QString());
    const QString name = reg.Value().toString().trimmed();
    if (name.isEmpty())
        return QString();
    // With the name "Foo" the key becomes "SOFTWARE\Clients\mail\Foo\shell\open\command".
    reg.setSectionKey(kMailClients + QLatin1Char('\\') + name +
                      QStringLiteral("\\shell\\open\\command"));
    return reg.Value().toString().trimmed();
}
