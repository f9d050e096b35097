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

// Whether a daytime query or a synchronisation runs: another one would fail at once.
bool TimeServiceBusy();

// Who starts a synchronisation: the user may be asked to authorise the setting of the clock.
enum class SyncRequest { Automatic, ByUser };

struct SyncResult {
    enum Outcome {
        Synchronised, // the clock was set from the server's time
        NoTime,       // the server gave no time
        Busy,         // a synchronisation or a query already runs; nothing was asked
        Refused,      // the system refused to set the clock
        NotSet,       // the system's time service gave no answer in time; nothing refused
    };
    Outcome outcome = NoTime;
    QString refusal; // why, for Refused (texts 947 to 949)
    explicit operator bool() const { return outcome == Synchronised; }
};

// Queries the selected server and sets the computer's clock from its time (the sound
// "Sonar" before the setting). Synchronised: Global\Sync holds the time set (as local time),
// Global\SyncTime the correction in whole seconds (the reading before minus the reading
// after, less the time the setting waited), and the start of a running connection moved
// with the clock. A refusal is kept for the run (AppState::SyncRefusal) until a setting
// succeeds. Otherwise (NotSet included) nothing changes.
SyncResult SyncSystemTime(SyncRequest request = SyncRequest::Automatic);

// The text of the last synchronisation: text 928, the medium date and the short time of
// Global\Sync and the correction in parentheses; text 929 when there was none.
QString LastSyncText();
// The time tools window's last-synchronisation line: LastSyncText, and on a line of its own
// why the system refused to set the clock in this run.
QString LastSyncLine();
