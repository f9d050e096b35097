#pragma once

#include "services/ListRecords.h"

#include <QString>

#include <cstdint>

// The daytime client (RFC 867, TCP port 13) and the clock synchronisation. Every query goes
// through the program's one daytime connection, TimeSock(); only one runs at a time.

class TcpClientControl;

// The program's daytime control, created on first use.
TcpClientControl &TimeSock();

// The port every query goes to: 13, the daytime port; tests point it at their own servers.
int32_t &DaytimePort();

// The server's time as a date value in the time base of its type (UTC for type 0, the
// server's local time otherwise), brought forward by the time the query took; 0 when it
// gives none within 5 seconds, the answer is no time (or one far off, DaytimeAnswerTime), or
// a query already runs.
double QueryTimeServer(const TimeServerRecord &server);

// Waits up to 5 seconds, serving the event loop, for an answer of the running query; true
// when one came and begins with prefix (an empty prefix takes any). answer gets the text.
bool WaitForTimeAnswer(const QString &prefix, QString &answer);

// Data arrival on TimeSock: its received text replaces the answer buffer.
void TimeAnswerReceive();

// Queries the selected server and sets the computer's clock from its time. True when the
// clock was set; then Global\Sync holds the time set (as local time), Global\SyncTime the
// correction in whole seconds (the reading before minus the reading after), and the start of
// a running connection moved with the clock. On failure nothing changes; failure, when
// given, says why the clock refused (empty when no time came).
bool SyncSystemTime(QString *failure = nullptr);

// The text of the last synchronisation: text 928, the medium date and the short time of
// Global\Sync and the correction in parentheses; text 929 when there was none.
QString LastSyncText();
