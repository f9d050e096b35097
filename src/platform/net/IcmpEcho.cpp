/*
 * Sends ICMP echo requests over Linux sockets and turns replies, router errors and local failures
 * into one status code and timing. A handle owns one socket, datagram or raw, and handles one
 * request at a time: it clears leftovers, sends a packet with a new sequence number, then
 * alternates between reading the socket and waiting in a local event loop until an answer, the
 * timeout or a cancel. Both socket kinds feed the same result record, but a datagram socket
 * delivers errors through its error queue while a raw one receives them as ordinary packets. A
 * scripted counterpart records requests and returns prepared answers without any network.
 */
#include "IcmpEcho.h"

#include "platform/system/EventWait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

namespace IcmpStatus {

// Translates the type and code of an ICMP error. Unreachable codes without a case of their own,
// such as an administrative block, count as host unreachable; an unknown type is a general
// failure.
uint32_t fromIcmp(int type, int code)
{
    switch (type) {
    case ICMP_DEST_UNREACH:
        switch (code) {
        case ICMP_NET_UNREACH:
        case ICMP_NET_UNKNOWN:
        case ICMP_NET_ANO:
        case ICMP_NET_UNR_TOS:
            return DestNetUnreachable;
        case ICMP_PROT_UNREACH:
            return DestProtocolUnreachable;
        case ICMP_PORT_UNREACH:
            return DestPortUnreachable;
        case ICMP_FRAG_NEEDED:
            return PacketTooBig;
        case ICMP_SR_FAILED:
            return BadRoute;
        default:
            return DestHostUnreachable;
        }
    case ICMP_TIME_EXCEEDED:
        return code == ICMP_EXC_FRAGTIME ? TtlExpiredReassembly : TtlExpiredTransit;
    case ICMP_PARAMETERPROB:
        return ParameterProblem;
    case ICMP_SOURCE_QUENCH:
        return SourceQuench;
    default:
        return GeneralFailure;
    }
}

// Used for errors of the local system: a failed send or receive, or a queued report that did not
// come from an ICMP message.
uint32_t fromErrno(int error)
{
    switch (error) {
    case ENETUNREACH:
    case ENETDOWN:
        return DestNetUnreachable;
    case EHOSTUNREACH:
    case EHOSTDOWN:
        return DestHostUnreachable;
    case EPROTO:
        return DestProtocolUnreachable;
    case ECONNREFUSED:
        return DestPortUnreachable;
    case EMSGSIZE:
        return PacketTooBig;
    case ENOBUFS:
    case ENOMEM:
        return NoResources;
    case ETIMEDOUT:
        return RequestTimedOut;
    case EACCES:
    case EPERM:
    case EADDRNOTAVAIL:
        return BadDestination;
    case EINVAL:
        return BadRequest;
    default:
        return GeneralFailure;
    }
}

} // namespace IcmpStatus

namespace {

// Wall-clock time, because the kernel's receive timestamps use the same clock and the two are
// subtracted.
int64_t realtimeMicroseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// The Internet checksum: the one's complement of the sum of big-endian 16-bit words. The bytes 08
// 00 00 00 12 34 00 01 add up to 0x1a35 and give 0xe5ca. The checksum field itself must be zero
// while this runs.
uint16_t checksum(const uint8_t *data, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += uint32_t(data[i]) << 8 | data[i + 1];
    // An odd last byte counts as the high half of a word padded with zero.
    if (size & 1)
        sum += uint32_t(data[size - 1]) << 8;
    // Carries are added back in at the bottom until none is left: 0x1fffe becomes 0xffff.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return uint16_t(~sum);
}

uint16_t read16(const uint8_t *p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

// Keeps the bytes in network order, as s_addr holds them, so the value can be used as an address
// unchanged. The copy avoids an unaligned read.
uint32_t read32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// What one received packet was for the request that waits.
struct Received {
    bool matches = false;
    uint32_t from = 0;
    uint32_t status = 0;
    uint8_t ttl = 0;
    uint16_t dataSize = 0;
    // 0 when the packet carried no timestamp; sendEcho() then takes the time at which it handles
    // the answer.
    int64_t atMicroseconds = 0;
};

// Requests on one handle must not overlap: m_seq identifies only the latest, and m_packet is
// shared by all of them.
class SystemIcmpHandle : public IcmpEchoHandle {
public:
    explicit SystemIcmpHandle(SystemIcmpEcho::Prefer prefer)
    {
        static std::atomic<uint16_t> s_counter{0};
        // The counter gives handles of one process different identifiers, cut to 16 bits: with
        // process id 1000 the first gets 31000 and the second 38919. A raw socket sees the replies
        // to other senders too and needs this to tell them apart.
        m_id = uint16_t(::getpid() * 31 + s_counter.fetch_add(1) * 7919);
        m_seq = uint16_t(::getpid() + m_id);
        if (prefer != SystemIcmpEcho::Prefer::RawOnly) {
            // Linux grants this socket without privileges to groups within ping_group_range, while
            // the raw one below needs CAP_NET_RAW. If both are refused, m_openError holds the
            // error of the raw attempt.
            m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
            if (m_fd >= 0)
                m_kind = Kind::Datagram;
            else
                m_openError = errno;
        }
        if (m_fd < 0 && prefer != SystemIcmpEcho::Prefer::DatagramOnly) {
            m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
            if (m_fd >= 0)
                m_kind = Kind::Raw;
            else
                m_openError = errno;
        }
        // The object stays usable without a socket: kind() remains None, openError() gives the
        // reason and sendEcho() fails at once.
        if (m_fd < 0)
            return;
        m_openError = 0;
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
        // A datagram socket delivers no IP header, so the reply's time-to-live has to come as
        // control data, and ICMP errors reach the error queue only with IP_RECVERR.
        if (m_kind == Kind::Datagram) {
            ::setsockopt(m_fd, SOL_IP, IP_RECVERR, &on, sizeof on);
            ::setsockopt(m_fd, SOL_IP, IP_RECVTTL, &on, sizeof on);
        } else {
            // Only the answers an echo can get reach this socket.
            icmp_filter filter{};
            // A set bit blocks its type, hence the complement. Types 0, 3, 4, 11 and 12 pass,
            // which makes the mask 0xffffe7e6.
            filter.data = ~uint32_t((1u << ICMP_ECHOREPLY) | (1u << ICMP_DEST_UNREACH) |
                                    (1u << ICMP_SOURCE_QUENCH) | (1u << ICMP_TIME_EXCEEDED) |
                                    (1u << ICMP_PARAMETERPROB));
            ::setsockopt(m_fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
        }
    }
    ~SystemIcmpHandle() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    Kind kind() const override { return m_kind; }
    int openError() const override { return m_openError; }
    uint32_t lastError() const override { return m_lastError; }

    // Returns 1 when something answered, which includes a router's error: reply.Status tells
    // which, and lastError() is 0. Returns 0 with the same code in reply.Status and lastError()
    // when the send failed, a local error came up, the time ran out or the run was cancelled.
    int sendEcho(uint32_t destination, const QByteArray &data, uint8_t ttl, IcmpEchoReply &reply,
                 uint32_t timeoutMs, const RunCancel *cancel) override
    {
        if (m_fd < 0)
            return fail(reply, IcmpStatus::GeneralFailure);
        discardPending();
        // A new number for each request makes a late answer to an earlier one fail the match in
        // the parsers. It wraps at 16 bits.
        ++m_seq;
        // One buffer for the handle's requests: a run sends the same data again and again.
        m_packet.resize(8 + size_t(data.size()));
        uint8_t *p = m_packet.data();
        p[0] = ICMP_ECHO;
        // The checksum field has to be zero while the sum over the packet is formed; the result is
        // stored afterwards, high byte first.
        p[1] = p[2] = p[3] = 0;
        // On a datagram socket the kernel puts its own identifier in place of this one, which is
        // why only raw packets are compared with m_id.
        p[4] = uint8_t(m_id >> 8);
        p[5] = uint8_t(m_id);
        p[6] = uint8_t(m_seq >> 8);
        p[7] = uint8_t(m_seq);
        std::memcpy(p + 8, data.constData(), size_t(data.size()));
        const uint16_t sum = checksum(p, m_packet.size());
        p[2] = uint8_t(sum >> 8);
        p[3] = uint8_t(sum);
        // A run sends many echoes with one time-to-live; the socket keeps it between them.
        const int hops = ttl == 0 ? -1 : ttl;
        // -1 returns the socket to the system's default. m_hops starts at 0, which hops never is,
        // so the first request always sets the option; a failed call leaves m_hops alone and the
        // next request tries again.
        if (hops != m_hops && ::setsockopt(m_fd, SOL_IP, IP_TTL, &hops, sizeof hops) == 0)
            m_hops = hops;

        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = destination;
        // Taken before the send, as a reply from the local machine can arrive before sendto()
        // returns.
        const int64_t sentAt = realtimeMicroseconds();
        if (::sendto(m_fd, p, m_packet.size(), 0, reinterpret_cast<const sockaddr *>(&to),
                     sizeof to) < 0)
            return fail(reply, IcmpStatus::fromErrno(errno));

        // The run's stop may go away with its window while this waits: it is watched from
        // the first wait on.
        QPointer<RunCancel> stop;
        bool waiting = false;
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            Received r;
            const int got = receive(r);
            if (got < 0)
                return fail(reply, r.status);
            if (got > 0) {
                reply.Address = r.from;
                reply.Status = r.status;
                // The kernel's receive time leaves out the delay until this thread reads the
                // packet. The wall clock can be set back in between, so a negative span becomes 0.
                // The millisecond value is rounded down: 1999 microseconds give 1.
                const int64_t us = std::max<int64_t>(
                    0, (r.atMicroseconds ? r.atMicroseconds : realtimeMicroseconds()) - sentAt);
                reply.roundTripMicroseconds = us;
                reply.RoundTripTime = uint32_t(us / 1000);
                reply.DataSize = r.dataSize;
                reply.Ttl = r.ttl;
                m_lastError = 0;
                return 1;
            }
            // Done once only: from here the QPointer turns null if the object is destroyed,
            // whereas the raw argument would dangle. The const_cast is needed because QPointer is
            // declared for the non-const type.
            if (!std::exchange(waiting, true))
                stop = const_cast<RunCancel *>(cancel);
            // The socket has been read just before this check, so an answer that is already there
            // wins over an expired time, even with a timeout of 0. A cancel is reported as a
            // timeout.
            const int64_t left = int64_t(timeoutMs) - waited.elapsed();
            if (left <= 0 || (stop && stop->isCancelled()))
                return fail(reply, IcmpStatus::RequestTimedOut);
            waitReadable(int(left), stop.data());
        }
    }

private:
    int fail(IcmpEchoReply &reply, uint32_t status)
    {
        reply.Status = status;
        m_lastError = status;
        return 0;
    }

    // Waits until the socket has something, the time is up or the run is cancelled. A short
    // slice rechecks the socket in case an error report does not wake the notifier.
    void waitReadable(int ms, const RunCancel *cancel)
    {
        // The local loop keeps the thread's events running, so other handlers, including one that
        // destroys the cancel object, can run before this returns.
        QEventLoop loop;
        QSocketNotifier notifier(qintptr(m_fd), QSocketNotifier::Read);
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        if (cancel)
            QObject::connect(cancel, &RunCancel::cancelled, &loop, &QEventLoop::quit);
        // With 1000 ms left the caller comes back after at most about 250 ms, reads the socket and
        // works out the rest anew.
        timer.start(std::min(ms, 250));
        loop.exec();
    }

    // Drops what earlier requests left on a datagram socket: their error reports and a
    // pending error, either of which would fail the next send, and their answers. A raw
    // socket gets no errors (it asks for none and is not connected), and receive() passes
    // over answers to other requests.
    void discardPending()
    {
        if (m_kind != Kind::Datagram)
            return;
        char buf[2048];
        // The limit keeps a steady stream of reports from holding up the send. The contents don't
        // matter, so a cut-off packet is fine.
        for (int i = 0; i < 256; ++i) {
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT | MSG_ERRQUEUE);
            if (n < 0 && errno != EINTR)
                break;
        }
        for (int i = 0; i < 256; ++i) {
            // Any error other than an empty queue continues the loop, because reading a pending
            // socket error also clears it.
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
        }
    }

    // 1 when the answer to the request came (in r), 0 when none is there yet, -1 when the
    // request failed at once (r.status).
    int receive(Received &r)
    {
        // Reads until a packet matches or nothing is left. The bound returns control to sendEcho()
        // under a flood of foreign packets, so that timeout and cancel are still checked.
        for (int round = 0; round < 512; ++round) {
            if (m_kind == Kind::Datagram) {
                // The error queue goes first in every round, since a report about the request ends
                // it as a reply would.
                const int e = readErrorQueue(r);
                if (e != 0)
                    return e;
            }
            uint8_t buf[4096];
            uint8_t control[512];
            sockaddr_in from{};
            iovec iov{buf, sizeof buf};
            msghdr msg{};
            msg.msg_name = &from;
            msg.msg_namelen = sizeof from;
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(m_fd, &msg, MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    return 0;
                // A datagram socket reports a queued error first; read it next round.
                if (m_kind == Kind::Datagram || errno == EINTR)
                    continue;
                r.status = IcmpStatus::fromErrno(errno);
                return -1;
            }
            // A fresh record for each packet, so that a packet that doesn't match leaves nothing
            // behind in r.
            Received got;
            readControl(msg, got);
            if (m_kind == Kind::Datagram ? parseDatagram(buf, size_t(n), from, got)
                                         : parseRaw(buf, size_t(n), got)) {
                r = got;
                return 1;
            }
        }
        return 0;
    }

    // Picks up the receive time and, where IP_RECVTTL is on, the time-to-live, which arrives under
    // the type IP_TTL. Values are copied out because control data need not be aligned for them.
    void readControl(msghdr &msg, Received &r) const
    {
        for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                timespec ts;
                std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
                r.atMicroseconds = int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
            } else if (c->cmsg_level == SOL_IP && c->cmsg_type == IP_TTL) {
                int ttl;
                std::memcpy(&ttl, CMSG_DATA(c), sizeof ttl);
                r.ttl = uint8_t(ttl);
            }
        }
    }

    // Tests a copy of a sent packet, as errors quote it. checkId is false for the datagram socket,
    // whose packets carry the kernel's identifier instead of m_id.
    bool isOurRequest(const uint8_t *icmp, size_t size, bool checkId) const
    {
        return size >= 8 && icmp[0] == ICMP_ECHO && read16(icmp + 6) == m_seq &&
               (!checkId || read16(icmp + 4) == m_id);
    }

    // The buffer starts at the ICMP header here, so the data size is everything after its 8 bytes.
    // Time-to-live and timestamp were already filled in from the control data.
    bool parseDatagram(const uint8_t *buf, size_t n, const sockaddr_in &from, Received &r) const
    {
        // The kernel gives this socket only the replies to its own identifier.
        if (n < 8 || buf[0] != ICMP_ECHOREPLY || read16(buf + 6) != m_seq)
            return false;
        r.matches = true;
        r.from = from.sin_addr.s_addr;
        r.status = IcmpStatus::Success;
        r.dataSize = uint16_t(n - 8);
        return true;
    }

    // A raw socket delivers the IP header too, and its source address and time-to-live are read
    // from there. For an error the source is the host that reported it, not the destination of the
    // echo.
    bool parseRaw(const uint8_t *buf, size_t n, Received &r) const
    {
        if (n < 20)
            return false;
        // The low four bits count 32-bit words: 0x45 gives 5 and so 20 bytes. Options make the
        // header longer, so the ICMP part must be found through this length.
        const size_t ihl = size_t(buf[0] & 0x0f) * 4;
        if (ihl < 20 || n < ihl + 8)
            return false;
        const uint8_t *icmp = buf + ihl;
        const size_t icmpSize = n - ihl;
        r.from = read32(buf + 12);
        r.ttl = buf[8];
        const int type = icmp[0];
        if (type == ICMP_ECHOREPLY) {
            if (read16(icmp + 4) != m_id || read16(icmp + 6) != m_seq)
                return false;
            r.status = IcmpStatus::Success;
            r.dataSize = uint16_t(icmpSize - 8);
            return true;
        }
        if (type != ICMP_DEST_UNREACH && type != ICMP_TIME_EXCEEDED && type != ICMP_PARAMETERPROB &&
            type != ICMP_SOURCE_QUENCH)
            return false;
        // The error quotes the IP header and the start of the request it is about.
        const uint8_t *inner = icmp + 8;
        if (icmpSize < 8 + 20)
            return false;
        // The quoted header may have options as well. At least 8 bytes of the request must follow
        // it, just enough for type, identifier and sequence number: 36 bytes of ICMP in the
        // shortest case.
        const size_t innerIhl = size_t(inner[0] & 0x0f) * 4;
        if (innerIhl < 20 || icmpSize < 8 + innerIhl + 8 || inner[9] != IPPROTO_ICMP)
            return false;
        if (!isOurRequest(inner + innerIhl, 8, true))
            return false;
        r.status = IcmpStatus::fromIcmp(type, icmp[1]);
        r.dataSize = 0;
        return true;
    }

    // The datagram socket's error reports: 1 for one about our request, -1 for a local
    // failure of it, 0 when none is queued.
    int readErrorQueue(Received &r)
    {
        // Reports about earlier requests are skipped; the bound limits the work of one call.
        for (int i = 0; i < 256; ++i) {
            uint8_t buf[2048];
            uint8_t control[512];
            iovec iov{buf, sizeof buf};
            msghdr msg{};
            sockaddr_in to{};
            msg.msg_name = &to;
            msg.msg_namelen = sizeof to;
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(m_fd, &msg, MSG_DONTWAIT | MSG_ERRQUEUE);
            if (n < 0)
                return 0;
            Received got;
            readControl(msg, got);
            // The payload of a queued message is the packet that was sent; what went wrong with it
            // is in the control data.
            const sock_extended_err *ee = nullptr;
            for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
                if (c->cmsg_level == SOL_IP && c->cmsg_type == IP_RECVERR)
                    ee = reinterpret_cast<const sock_extended_err *>(CMSG_DATA(c));
            if (!ee || !isOurRequest(buf, size_t(n), false))
                continue;
            if (ee->ee_origin == SO_EE_ORIGIN_ICMP) {
                const auto *offender = reinterpret_cast<const sockaddr_in *>(SO_EE_OFFENDER(ee));
                // The offender is the host that sent the ICMP error; without an IPv4 address there
                // the reply gets address 0.
                got.from = offender->sin_family == AF_INET ? offender->sin_addr.s_addr : 0;
                got.status = IcmpStatus::fromIcmp(ee->ee_type, ee->ee_code);
                got.ttl = 0;
                got.dataSize = 0;
                r = got;
                return 1;
            }
            // Not from an ICMP message: the local system refused the packet, for instance as too
            // large, so there is no answering host to report.
            r.status = IcmpStatus::fromErrno(int(ee->ee_errno));
            return -1;
        }
        return 0;
    }

    int m_fd = -1;
    std::vector<uint8_t> m_packet;
    Kind m_kind = Kind::None;
    int m_openError = 0;
    uint16_t m_id = 0;
    uint16_t m_seq = 0;
    // 0 after any answer, even one whose status is an error.
    uint32_t m_lastError = 0;
    int m_hops = 0; // the time-to-live set on the socket; 0 until one is set
};

// Holds a reference to its owner and changes its counters, so the owner must outlive every handle
// it made.
class FakeIcmpHandle : public IcmpEchoHandle {
public:
    explicit FakeIcmpHandle(FakeIcmpEcho &owner) : m_owner(owner) { ++m_owner.handlesOpen; }
    ~FakeIcmpHandle() override { --m_owner.handlesOpen; }

    int sendEcho(uint32_t destination, const QByteArray &data, uint8_t ttl, IcmpEchoReply &reply,
                 uint32_t timeoutMs, const RunCancel *) override
    {
        const FakeIcmpEcho::Request req{destination, data, ttl, timeoutMs};
        // The index counts the requests of all the owner's handles together, so a script runs on
        // across handles.
        const int index = int(m_owner.requests.size());
        m_owner.requests << req;
        FakeIcmpEcho::Step step;
        // A callback takes precedence over the list. Past its end the last step repeats: with two
        // steps, the third request (index 2) gets the second. With neither, the request times out
        // at once, without waiting.
        if (m_owner.answer)
            step = m_owner.answer(req);
        else if (!m_owner.steps.isEmpty())
            step = m_owner.steps.value(index, m_owner.steps.last());
        else
            step.answered = false, step.error = IcmpStatus::RequestTimedOut;
        if (!step.answered) {
            reply.Status = step.error;
            m_lastError = step.error;
            return 0;
        }
        reply = step.reply;
        m_lastError = 0;
        return 1;
    }
    uint32_t lastError() const override { return m_lastError; }
    Kind kind() const override { return m_owner.handleKind; }
    // A made-up permission error stands for a socket that could not be opened.
    int openError() const override { return m_owner.handleKind == Kind::None ? EPERM : 0; }

private:
    FakeIcmpEcho &m_owner;
    uint32_t m_lastError = 0;
};

} // namespace

std::unique_ptr<IcmpEcho> IcmpEcho::makeDefault()
{
    return std::make_unique<SystemIcmpEcho>();
}

// Returns a handle even if no socket could be opened; callers learn that from kind() or
// openError().
std::unique_ptr<IcmpEchoHandle> SystemIcmpEcho::createFile()
{
    return std::make_unique<SystemIcmpHandle>(m_prefer);
}

std::unique_ptr<IcmpEchoHandle> FakeIcmpEcho::createFile()
{
    // Counts every handle ever made, while handlesOpen falls again when one is destroyed.
    ++handlesMade;
    return std::make_unique<FakeIcmpHandle>(*this);
}
