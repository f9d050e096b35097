#include "SessionEnd.h"

#include "platform/system/SimPlatform.h"

LogindCall logindCallFor(int32_t mode)
{
    LogindCall call;
    // logind asks no program before it ends the session, so the force flag (4) changes
    // nothing; the user may be asked to authorise.
    call.interactive = true;
    if (mode & 2) {
        call.method = QStringLiteral("Reboot");
    } else if (mode & 8) {
        call.method = QStringLiteral("PowerOff");
    } else if (mode & 1) {
        call.method = QStringLiteral("Halt");
    } else {
        call.target = LogindCall::Session;
        call.method = QStringLiteral("Terminate");
    }
    return call;
}

int32_t RecordingSessionEnd::request(int32_t mode)
{
    requests.append(mode);
    const LogindCall c = logindCallFor(mode);
    simRecord(QStringLiteral("session"), QStringLiteral("%1 %2").arg(mode).arg(c.method));
    return result;
}

std::unique_ptr<SessionEnd> SessionEnd::makeDefault()
{
    return std::make_unique<RecordingSessionEnd>();
}
