/*
 * Dials a connection for a tool's own work and takes it down afterwards. Dial-up, settings, clock
 * and message box calls go through ToolDialLine::instance(), so a test line can stand in for them.
 * A dialling call returns the settings as it found them, and the caller hands that same value to
 * ToolHangUp, which hangs up, waits and then restores. Both waiting loops poll against the steady
 * clock and give up with a message after their bound.
 */
#include "ToolDial.h"

#include "dialup/Connection.h"
#include "dialup/Connections.h"
#include "dialup/OnlineTest.h"
#include "dialup/RASEngine.h"
#include "platform/system/Clock.h"
#include "platform/system/EventWait.h"
#include "services/AppState.h"
#include "services/Resources.h"
#include "ui/MsgBox.h"


#include <exception>

namespace {
const QString kTitle = QStringLiteral("BRONTEL");
constexpr int32_t kPollMs = 50;
} // namespace

bool ToolDialLine::online()
{
    int32_t flags = 0;
    QString name;
    return GetOnlineState(flags, name);
}

int16_t ToolDialLine::dial(const QString &entry)
{
    return DialDefault(entry);
}

int16_t ToolDialLine::count()
{
    return rasEngine().Connections().Count();
}

void ToolDialLine::hangUp(int32_t index)
{
    rasEngine().Connections().RemoveConnection(index);
}

QString ToolDialLine::entryName(int32_t index)
{
    return rasEngine().Connections(index)->Entryname();
}

bool ToolDialLine::onlineFlag()
{
    return appState().OnlineFlag;
}

bool ToolDialLine::statusOn()
{
    return RunningSettings().StatusON;
}

bool ToolDialLine::bericht()
{
    return RunningSettings().Bericht;
}

void ToolDialLine::setStatusOn(bool on)
{
    RunningSettings().StatusON = on;
}

void ToolDialLine::setBericht(bool on)
{
    RunningSettings().Bericht = on;
}

int16_t ToolDialLine::ask(const QString &text, int32_t style, const QString &title)
{
    return ShowMsgBox(text, style, title, 0);
}

void ToolDialLine::wait(int32_t ms)
{
    EventWait::instance().pause(ms, nullptr);
}

int64_t ToolDialLine::steadyMs()
{
    return Clock::instance().steadyMs();
}

// Both settings are read before they are cleared; the leading true marks the result as one that
// restoreToolSettings must act on.
ToolDialSaved switchToolSettingsOff()
{
    ToolDialLine &line = ToolDialLine::instance();
    ToolDialSaved saved{true, line.statusOn(), line.bericht()};
    line.setStatusOn(false);
    line.setBericht(false);
    return saved;
}

void restoreToolSettings(const ToolDialSaved &saved)
{
    // A default value comes from a run that switched nothing off, and its defaults must not
    // overwrite the live settings.
    if (!saved.switchedOff)
        return;
    ToolDialLine &line = ToolDialLine::instance();
    line.setStatusOn(saved.StatusON);
    line.setBericht(saved.Bericht);
}

ToolDialSaved ToolDialing::dialWithSettingsOff(const QString &entry)
{
    ToolDialSaved saved = switchToolSettingsOff();
    // A failed dial leaves m_own as it was, so a connection dialled by an earlier run still counts
    // as this window's own. The settings stay off in either case until ToolHangUp gets the
    // returned value.
    if (ToolDialLine::instance().dial(entry) == 0)
        m_own = true;
    return saved;
}

ToolDialSaved ToolDialing::ToolDial()
{
    ToolDialLine &line = ToolDialLine::instance();
    if (line.online())
        return {};
    if (line.ask(AppResources().LoadResString(630), 36, kTitle) != 6)
        return {};
    return dialWithSettingsOff(QString());
}

ToolDialSaved ToolDialing::ToolDialEntry(const QString &entry)
{
    if (ToolDialLine::instance().online())
        return {};
    return dialWithSettingsOff(entry);
}

void ToolDialing::ToolHangUp(ToolDialSaved &saved)
{
    if (m_own)
        HangUpDownTo(0);
    // The settings stay off until the flag has cleared or the wait has run out. Restoring them
    // earlier would put them back while the disconnect is still being handled.
    if (saved.switchedOff)
        WaitForOnlineFlagClear();
    restoreToolSettings(saved);
    // With saved emptied, a second call with it neither waits nor changes a setting.
    saved = {};
    m_own = false;
}

bool HangUpDownTo(int16_t keep)
{
    ToolDialLine &line = ToolDialLine::instance();
    const int64_t start = line.steadyMs();
    // With keep 1 and three connections, index 2 goes first, then index 1, and the next count of 1
    // ends the loop. Counting afresh on each pass means a hang-up that failed or is still under
    // way is tried again until the bound.
    for (;;) {
        int16_t n = 0;
        try {
            n = line.count();
        } catch (const std::exception &) {
            return true;
        }
        if (n <= keep)
            return true;
        if (line.steadyMs() - start > kToolHangUpBoundMs) {
            QString stuck;
            // The name comes from the enumeration that count() has just made; if reading it fails,
            // the message appears without a name.
            try {
                stuck = line.entryName(n - 1);
            } catch (const std::exception &) {
            }
            line.ask(AppResources().sprintf(631, {stuck}), 48, kTitle);
            return false;
        }
        try {
            line.hangUp(n - 1);
        } catch (const std::exception &) {
        }
        // Window messages between the hang-ups; a line going down takes a moment.
        line.wait(kPollMs);
    }
}

bool AskHangUpNewest()
{
    ToolDialLine &line = ToolDialLine::instance();
    QString name;
    try {
        const int16_t n = line.count();
        // With no connection, or after an error, the name stays empty and the question is still
        // asked.
        if (n > 0)
            name = line.entryName(n - 1);
    } catch (const std::exception &) {
    }
    return line.ask(AppResources().sprintf(728, {name}), 36, kTitle) == 6;
}

void HangUpNewerConnections(int16_t countAtLoad)
{
    int16_t n = 0;
    try {
        n = ToolDialLine::instance().count();
    } catch (const std::exception &) {
        return;
    }
    // One question covers all the newer connections: with 1 at load and 3 now, Yes hangs up two,
    // though only the newest is named.
    if (n > countAtLoad && AskHangUpNewest())
        HangUpDownTo(countAtLoad);
}

bool WaitForOnlineFlagClear()
{
    ToolDialLine &line = ToolDialLine::instance();
    const int64_t start = line.steadyMs();
    while (line.onlineFlag()) {
        if (line.steadyMs() - start > kToolOnlineFlagBoundMs) {
            line.ask(AppResources().LoadResString(632), 48, kTitle);
            return false;
        }
        line.wait(kPollMs);
    }
    return true;
}
