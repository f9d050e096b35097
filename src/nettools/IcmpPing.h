#pragma once

#include "platform/net/IcmpEcho.h"

#include <QList>
#include <QString>

#include <cstdint>

class ResultBox;
class RunCancel;

// Ping and trace route over ICMP echo. Both write their whole report into the result box
// they are given, line by line, and keep the program going while they wait: a cancel
// through the box (its window closing) ends the run at the next step.

// Sends count echoes of bytes letters "A" to the target (a name or a dotted address), one a
// second, and writes a line per echo and the statistics. False when the target cannot be
// resolved.
bool PingHost(const QString &target, ResultBox *box, int16_t count, int16_t bytes);
// Probes the route to the target with rising time-to-live values from 2 on and writes one
// line per answering hop. Always false; the report is the result.
bool TraceRoute(const QString &target, ResultBox *box, int16_t bytes);
// The round trip of one echo of bytes blanks to a dotted address in milliseconds, or the
// failed echo's status negated.
int32_t PingOnce(const QString &address, int16_t bytes, const RunCancel *cancel = nullptr);
// The text of an echo status: 0 text 20000, 2000 "Ping Timeout", 11001 to 11255 the texts
// 21001 to 21255, anything else "".
QString IcmpStatusText(uint32_t status);

// The time-to-live of the next ping or trace echo, kept between runs.
uint8_t &EchoOptionsTtl();

// The statistics of a ping run over all its echoes, failed ones (999 ms) included.
struct PingStatistics {
    int16_t received = 0;
    int16_t lost = 0;
    double lostShare = 0; // lost / count
    int32_t minimum = 999;
    int32_t maximum = 0;
    int32_t average = 0; // rounded, halves to even
};
PingStatistics PingStatisticsOf(const QList<IcmpEchoReply> &results);

// The echo time-out and the pause after each ping echo, in milliseconds.
inline constexpr uint32_t kEchoTimeoutMs = 2000;
inline constexpr int kPingPauseMs = 1000;
