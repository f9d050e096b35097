#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

// Ends the desktop session: log off, shut down, restart. mode holds the session-end flags
// 0 log off, 1 shut down, 2 restart, 8 power off (with shut down), plus 4 to force.
//
// The backend that really acts lives with the program's start-up, which installs it; no
// library holds it, so nothing but the running program can ever end the session. Until
// it is installed the recording backend answers.
class SessionEnd {
public:
    virtual ~SessionEnd() = default;
    // Non-zero when the system accepted the request.
    virtual int32_t request(int32_t mode) = 0;

    static std::unique_ptr<SessionEnd> makeDefault();
};

// The logind call for a mode.
struct LogindCall {
    enum Target { Manager, Session } target = Manager;
    QString method;          // PowerOff, Halt, Reboot on the manager; Terminate on the session
    bool interactive = true; // may ask for authorisation
};
LogindCall logindCallFor(int32_t mode);

// Records every request and answers with result.
class RecordingSessionEnd : public SessionEnd {
public:
    int32_t request(int32_t mode) override;
    QList<int32_t> requests;
    int32_t result = 1;
};
