/*
 * Tells whether the machine is online and dials the default entry. The online test asks the
 * dial-up service first and falls back to the engine's own connection list when the service has no
 * answer. Dialling returns 0 when the entry is connected, 2 when it is not and 3 when there is no
 * entry to dial.
 */
#include "OnlineTest.h"

#include "Connection.h"
#include "Connections.h"
#include "RASEngine.h"
#include "platform/dialup/DialupRecords.h"
#include "platform/dialup/DialupService.h"
#include "services/ProgramError.h"
#include "services/cRegistry.h"

#include <QCoreApplication>

namespace {
// The name buffer of the query: 513 characters, 512 of them offered.
constexpr uint32_t kNameChars = 512;
} // namespace

bool GetOnlineState(int32_t &flags, QString &name)
{
    uint32_t f = 0;
    QString n;
    const ConnectedState s = dialupService().connectedState(f, n, kNameChars);
    if (s != ConnectedState::Unavailable) {
        flags = static_cast<int32_t>(f);
        name = n;
        return s == ConnectedState::Online;
    }
    // Looks at the first connection alone. name is left untouched on this path, and a ProgramError
    // from the engine counts as not online.
    try {
        RASEngine &engine = rasEngine();
        if (engine.Connections().Count() > 0 &&
            engine.Connections(0)->State() == int32_t(DialupState::kConnected)) {
            flags = ConnectedFlag::kDialupInstalled;
            return true;
        }
    } catch (const ProgramError &) {
    }
    return false;
}

int16_t DialDefault(const QString &entry)
{
    QString e = entry;
    if (e.isEmpty())
        e = DefaultDialEntry();
    if (e.isEmpty())
        return 3;
    RASEngine &engine = rasEngine();
    // Nothing is caught here, so a ProgramError raised while dialling reaches the caller instead
    // of becoming a return code.
    engine.Connections().VBAddConnection(e, QString());
    QCoreApplication::processEvents();
    // Online means the dialled entry is up, not merely that some network is.
    const int16_t n = engine.Connections().Count();
    for (int16_t i = 0; i < n; ++i) {
        const auto c = engine.Connections(i);
        if (c->Entryname() == e && c->State() == int32_t(DialupState::kConnected))
            return 0;
    }
    return 2;
}

QString DefaultDialEntry()
{
    cRegistry reg(RegRoot::CurrentUser, QStringLiteral("RemoteAccess"), QStringLiteral("Default"));
    reg.setDefault(QString());
    // A value of nothing but blanks trims to empty, which DialDefault answers with 3.
    return reg.Value().toString().trimmed();
}
