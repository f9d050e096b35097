#pragma once

#include "platform/system/ProcessInstance.h"

#include <QString>

#include <cstdint>
#include <memory>

// What dialling for a tool's own work uses of the dial-up engine and the shell. The default
// goes to the real ones; tests install their own line.
class ToolDialLine {
public:
    virtual ~ToolDialLine() = default;
    virtual bool online();                      // GetOnlineState
    virtual int16_t dial(const QString &entry); // DialDefault: 0 online, 2 not, 3 no entry
    virtual int16_t count();                    // Connections.Count, enumerated anew
    virtual void hangUp(int32_t index);         // Connections.RemoveConnection
    virtual QString entryName(int32_t index);   // Entryname of the last enumeration
    virtual bool onlineFlag();                  // OnlineFlag of the connection monitor
    virtual bool statusOn();
    virtual bool bericht();
    virtual void setStatusOn(bool on);
    virtual void setBericht(bool on);
    virtual int16_t ask(const QString &text, int32_t style, const QString &title);
    // Processes window messages for that long (timers run, nothing spins).
    virtual void wait(int32_t ms);
    // Milliseconds of a clock that only moves forwards.
    virtual int64_t steadyMs();

    static ToolDialLine &instance() { return ProcessInstance<ToolDialLine>::get(); }
};

// StatusON and Bericht as one tool run found them, when it switched them off.
struct ToolDialSaved {
    bool switchedOff = false;
    bool StatusON = true;
    bool Bericht = true;
};

// Dialling a connection for a tool's own work and hanging it up again. One object per
// window: its own-connection flag is shared by the tools of that window. The saved settings
// belong to the run that saved them, so a run started while another one waits restores its
// own values.
class ToolDialing {
public:
    // The network tools: offline, asks whether to dial (language text 630) and on Yes dials
    // the default entry with StatusON and Bericht off. The tool runs afterwards whatever
    // happened.
    ToolDialSaved ToolDial();
    // The mail notifier: offline, dials the entry (empty: the default entry) without asking.
    ToolDialSaved ToolDialEntry(const QString &entry);
    // Hangs up every connection when this window dialled, waits until the connection monitor
    // has handled the disconnect, restores the settings and clears the flag.
    void ToolHangUp(ToolDialSaved &saved);

    bool ownConnection() const { return m_own; }

private:
    ToolDialSaved dialWithSettingsOff(const QString &entry);

    bool m_own = false;
};

// Switches StatusON and Bericht off and returns their former values.
ToolDialSaved switchToolSettingsOff();
void restoreToolSettings(const ToolDialSaved &saved);

// Hangs up the connection with the highest index until no more than `keep` are left, with
// window messages handled between the hang-ups. Errors are ignored; an error while counting
// ends the loop. A connection that will not go away ends the loop after a bound with a
// message (language text 631); false then.
bool HangUpDownTo(int16_t keep);

// The question of language text 728 naming the connection with the highest index; true on
// Yes.
bool AskHangUpNewest();

// The closing hang-up of the network diagnostics window: when more connections are up than
// when it opened, asks (language text 728) and on Yes hangs up down to that count.
void HangUpNewerConnections(int16_t countAtLoad);

// Waits while OnlineFlag is set, processing window messages; ends with a message (language
// text 632) when the flag stays set past the bound. False then.
bool WaitForOnlineFlagClear();

// The bounds of the two waits above, in milliseconds.
constexpr int32_t kToolHangUpBoundMs = 30000;
constexpr int32_t kToolOnlineFlagBoundMs = 30000;
