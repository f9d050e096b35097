#pragma once

#include "platform/system/ProcessInstance.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <functional>
#include <memory>

class RunCancel;

// Status codes of an echo: 0 success, the rest why an echo got no answer or what an error
// answer said.
namespace IcmpStatus {
inline constexpr uint32_t Success = 0;
inline constexpr uint32_t BufTooSmall = 11001;
inline constexpr uint32_t DestNetUnreachable = 11002;
inline constexpr uint32_t DestHostUnreachable = 11003;
inline constexpr uint32_t DestProtocolUnreachable = 11004;
inline constexpr uint32_t DestPortUnreachable = 11005;
inline constexpr uint32_t NoResources = 11006;
inline constexpr uint32_t BadOption = 11007;
inline constexpr uint32_t HardwareError = 11008;
inline constexpr uint32_t PacketTooBig = 11009;
inline constexpr uint32_t RequestTimedOut = 11010;
inline constexpr uint32_t BadRequest = 11011;
inline constexpr uint32_t BadRoute = 11012;
inline constexpr uint32_t TtlExpiredTransit = 11013;
inline constexpr uint32_t TtlExpiredReassembly = 11014;
inline constexpr uint32_t ParameterProblem = 11015;
inline constexpr uint32_t SourceQuench = 11016;
inline constexpr uint32_t OptionTooBig = 11017;
inline constexpr uint32_t BadDestination = 11018;
inline constexpr uint32_t GeneralFailure = 11050;

// The status of an ICMP error message (type, code) and of a failed system call (errno).
uint32_t fromIcmp(int type, int code);
uint32_t fromErrno(int error);
} // namespace IcmpStatus

// The answer to one echo request.
struct IcmpEchoReply {
    uint32_t Address = 0; // who answered, network order
    uint32_t Status = 0;
    uint32_t RoundTripTime = 0; // milliseconds
    uint16_t DataSize = 0;      // bytes of echoed data
    uint8_t Ttl = 0;            // time-to-live of the answer
    int64_t roundTripMicroseconds = 0;
};

// One handle for echo requests.
class IcmpEchoHandle {
public:
    enum class Kind { None, Datagram, Raw };

    virtual ~IcmpEchoHandle() = default;
    // Sends one echo request of data with the time-to-live ttl to destination and waits at
    // most timeoutMs for its answer, timers and windows going on meanwhile; a cancel ends the
    // wait at once. Returns the number of answers stored in reply: 1 for an echo reply and
    // for an error message (time exceeded, unreachable, ...) that quotes this request, with
    // reply.Status 0 or the error's status and lastError() 0. 0 when nothing answered or the
    // request could not be sent: reply.Status and lastError() then say why, the other fields
    // keep what they held.
    virtual int sendEcho(uint32_t destination, const QByteArray &data, uint8_t ttl,
                         IcmpEchoReply &reply, uint32_t timeoutMs,
                         const RunCancel *cancel = nullptr) = 0;
    virtual uint32_t lastError() const = 0;
    // The socket kind in use; None when the system allowed neither, and then why (errno).
    virtual Kind kind() const = 0;
    virtual int openError() const { return 0; }
};

// The ICMP echo service.
class IcmpEcho {
public:
    virtual ~IcmpEcho() = default;
    virtual std::unique_ptr<IcmpEchoHandle> createFile() = 0;

    static IcmpEcho &instance() { return ProcessInstance<IcmpEcho>::get(); }
    static std::unique_ptr<IcmpEcho> makeDefault();
};

// Real echoes: an ICMP datagram socket where net.ipv4.ping_group_range admits the user's
// group, else a raw socket (root or cap_net_raw).
class SystemIcmpEcho : public IcmpEcho {
public:
    enum class Prefer { Any, DatagramOnly, RawOnly };
    explicit SystemIcmpEcho(Prefer prefer = Prefer::Any) : m_prefer(prefer) {}
    std::unique_ptr<IcmpEchoHandle> createFile() override;

private:
    Prefer m_prefer;
};

// Answers from a script, for tests: each request takes the next step (the last repeats).
class FakeIcmpEcho : public IcmpEcho {
public:
    struct Step {
        bool answered = true;
        IcmpEchoReply reply; // stored when answered
        uint32_t error = 0;  // lastError() when not answered
    };
    struct Request {
        uint32_t destination;
        QByteArray data;
        uint8_t ttl;
        uint32_t timeoutMs;
    };
    // Answers by the request, when set; otherwise the steps.
    std::function<Step(const Request &)> answer;
    QList<Step> steps;
    QList<Request> requests;
    int handlesOpen = 0, handlesMade = 0;
    IcmpEchoHandle::Kind handleKind = IcmpEchoHandle::Kind::Raw;

    std::unique_ptr<IcmpEchoHandle> createFile() override;
};
