#pragma once

#include "platform/system/ProcessInstance.h"

#include <cstdint>
#include <memory>

// The socket library's start-up and end as the network tools bracket their work with them.
// Linux sockets need neither; the system backend grants what is asked and keeps nothing.
class SocketLibrary {
public:
    // What the start-up grants: the version (low byte major, high byte minor) and the
    // number of sockets available.
    struct Granted {
        uint16_t wVersion = 0;
        int16_t iMaxSockets = 0;
    };

    virtual ~SocketLibrary() = default;
    // 0 on success, else the failure's code (also lastError()).
    virtual int32_t startup(uint16_t requestedVersion, Granted &granted) = 0;
    // Whether a blocking call of this thread is in progress, and its cancel.
    virtual bool isBlocking() = 0;
    virtual void cancelBlockingCall() = 0;
    // 0 on success.
    virtual int32_t cleanup() = 0;
    virtual int32_t lastError() = 0;

    static SocketLibrary &instance() { return ProcessInstance<SocketLibrary>::get(); }
    static std::unique_ptr<SocketLibrary> makeDefault();
};

class SystemSocketLibrary : public SocketLibrary {
public:
    int32_t startup(uint16_t requestedVersion, Granted &granted) override;
    bool isBlocking() override { return false; }
    void cancelBlockingCall() override {}
    int32_t cleanup() override { return 0; }
    int32_t lastError() override { return 0; }
};

// Answers as told and counts the calls, for tests.
class FakeSocketLibrary : public SocketLibrary {
public:
    int32_t startupResult = 0;
    Granted grant{0x0101, 32767};
    bool blocking = false;
    int32_t cleanupResult = 0;
    int32_t error = 0;

    int startups = 0, cleanups = 0, cancels = 0;

    int32_t startup(uint16_t, Granted &granted) override
    {
        ++startups;
        if (startupResult == 0)
            granted = grant;
        return startupResult;
    }
    bool isBlocking() override { return blocking; }
    void cancelBlockingCall() override { ++cancels; }
    int32_t cleanup() override
    {
        ++cleanups;
        return cleanupResult;
    }
    int32_t lastError() override { return error; }
};
