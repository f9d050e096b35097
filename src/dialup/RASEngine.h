#pragma once

#include "RasShared.h"
#include "platform/system/ProcessInstance.h"

#include <cstdint>
#include <memory>

class Connection;
class Connections;
class PhoneEntries;
class PhoneEntry;
class RASError;

// The root of the dial-up classes: the last error, the active connections and the
// phonebook entries, with indexed access to the objects of the last enumerations that
// found items. Keeps the dial-up service open while it lives.
class RASEngine {
public:
    // Enumerates the phonebook and the connections, then opens the service; raises
    // program error 0x80040777 when the service cannot be opened.
    RASEngine();
    // Releases the engine when release() has not run; its errors are dropped then.
    ~RASEngine();
    RASEngine(const RASEngine &) = delete;
    RASEngine &operator=(const RASEngine &) = delete;

    // Hangs up every connection that is up, releases the children and closes the service;
    // raises program error 0x80040779 when the service cannot be closed.
    void release();

    ::RASError &RASError();
    ::Connections &Connections();
    // The object of the last connection enumeration that found connections, without
    // enumerating; an index outside it raises runtime error 9.
    std::shared_ptr<::Connection> Connections(int32_t Index);
    ::PhoneEntries &PhoneEntries();
    std::shared_ptr<::PhoneEntry> PhoneEntries(int32_t Index);

private:
    uint32_t LoadRasLibrary();
    uint32_t FreeRasLibrary();
    void hangUpAll();
    void forgetListedObjects();

    std::shared_ptr<RasShared> m_shared;
    std::unique_ptr<::RASError> m_error;
    std::unique_ptr<::PhoneEntries> m_phoneEntries;
    std::unique_ptr<::Connections> m_connections;
    bool m_libraryOpen = false;
    bool m_released = false;
};

// The program's one engine, created on first use.
inline RASEngine &rasEngine()
{
    return ProcessInstance<RASEngine>::get();
}
