#include "RASEngine.h"

#include "Connection.h"
#include "Connections.h"
#include "PhoneEntries.h"
#include "PhoneEntry.h"
#include "RASError.h"
#include "platform/dialup/DialupRecords.h"
#include "platform/dialup/DialupService.h"
#include "services/ProgramError.h"

#include <QSet>

namespace {
// Hang-ups tried at release, beyond one per connection found: enough for connections that
// appear meanwhile, bounded for one that never goes.
constexpr int kExtraHangUpAttempts = 8;

[[noreturn]] void outOfRange(const char *source)
{
    throw ProgramError(9, QString::fromLatin1(source), QStringLiteral("Subscript out of range"));
}
} // namespace

RASEngine::RASEngine() : m_shared(std::make_shared<RasShared>())
{
    m_error = std::make_unique<::RASError>(m_shared);
    m_phoneEntries = std::make_unique<::PhoneEntries>(m_shared);
    m_phoneEntries->Count();
    m_connections = std::make_unique<::Connections>(m_shared);
    m_shared->connectionsObject = m_connections.get();
    m_connections->Count();
    if (const uint32_t r = LoadRasLibrary()) {
        m_shared->connectionsObject = nullptr;
        forgetListedObjects();
        m_released = true;
        throw ProgramError(0x80040777u, QStringLiteral("RAS.RASEngine"),
                           QStringLiteral("RAS Could Not Be Initialized. WIN32 Error: %1").arg(r));
    }
}

RASEngine::~RASEngine()
{
    if (!m_released) {
        try {
            release();
        } catch (...) {
        }
    }
    forgetListedObjects();
}

void RASEngine::forgetListedObjects()
{
    // The listed objects hold the shared state too; a caller's copies keep working.
    m_shared->connections.clear();
    m_shared->phoneEntries.clear();
}

uint32_t RASEngine::LoadRasLibrary()
{
    const uint32_t r = dialupService().open();
    m_libraryOpen = r == 0;
    return r;
}

uint32_t RASEngine::FreeRasLibrary()
{
    if (!m_libraryOpen)
        return 0;
    m_libraryOpen = false;
    return dialupService().close();
}

void RASEngine::hangUpAll()
{
    // Each connection that is up gets one hang-up, found anew in the list that the previous
    // hang-up's enumeration left, so none is missed when the list shifts.
    QSet<uint32_t> tried;
    bool rechecked = false;
    const int budget = m_connections->Count() + kExtraHangUpAttempts;
    for (int attempt = 0; attempt < budget; ++attempt) {
        int index = -1;
        const int listed = m_connections->lastCount();
        for (int i = 0; i < listed && size_t(i) < m_shared->connections.size(); ++i) {
            const auto &c = m_shared->connections[size_t(i)];
            if (c->State() != int32_t(DialupState::kDisconnected) &&
                !tried.contains(c->hRasConn())) {
                index = i;
                break;
            }
        }
        if (index < 0) {
            if (rechecked)
                break;
            rechecked = true;
            m_connections->Count();
            continue;
        }
        tried.insert(m_shared->connections[size_t(index)]->hRasConn());
        m_connections->RemoveConnection(index);
    }
}

void RASEngine::release()
{
    if (m_released)
        return;
    m_released = true;
    try {
        hangUpAll();
    } catch (...) {
        // Every failure of the hang-ups has been shown or does not matter any more.
    }
    m_shared->connectionsObject = nullptr;
    m_phoneEntries.reset();
    m_connections.reset();
    m_error.reset();
    if (const uint32_t r = FreeRasLibrary())
        throw ProgramError(
            0x80040779u, QStringLiteral("RAS.RASEngine"),
            QStringLiteral("RAS was not properly uninitialized. WIN32 Error: %1").arg(r));
}

RASError &RASEngine::RASError()
{
    return *m_error;
}

Connections &RASEngine::Connections()
{
    return *m_connections;
}

std::shared_ptr<Connection> RASEngine::Connections(int32_t Index)
{
    if (Index < 0 || size_t(Index) >= m_shared->connections.size())
        outOfRange("RASEngine - Connections");
    return m_shared->connections[size_t(Index)];
}

PhoneEntries &RASEngine::PhoneEntries()
{
    return *m_phoneEntries;
}

std::shared_ptr<PhoneEntry> RASEngine::PhoneEntries(int32_t Index)
{
    if (Index < 0 || size_t(Index) >= m_shared->phoneEntries.size())
        outOfRange("RASEngine - PhoneEntries");
    return m_shared->phoneEntries[size_t(Index)];
}
