/*
 * Turns the connection's signals into calls on the status windows, the limit gauge and the graph.
 * Window and drawing work runs through handle, which stops an error at the slot. Two flags carry
 * state from onDisconnecting through onRecordSaved to onDisconnected, so saves made in between
 * lead to one refresh at the end; the line speed passes from onTicked to onSecondPassed through a
 * member too.
 */
#include "StatusDisplays.h"

#include "FormAlert.h"
#include "FormAnzeige1.h"
#include "FormDetails1.h"
#include "GrafikErstellen.h"
#include "LimitGauge.h"

#include "dialup/ConnectionEvents.h"
#include "dialup/cRAS_Data.h"
#include "services/AppState.h"
#include "ui/FormList.h"
#include "ui/HandlerError.h"

#include <utility>

namespace {
bool detailsVisible()
{
    return IsFormVisible(QStringLiteral("FormDetails1"));
}
} // namespace

StatusDisplays::StatusDisplays(ConnectionEvents &events, QWidget *mainWindow)
    : m_events(events), m_mainWindow(mainWindow)
{
    connect(&events, &ConnectionEvents::connected, this, &StatusDisplays::onConnected);
    connect(&events, &ConnectionEvents::disconnecting, this, &StatusDisplays::onDisconnecting);
    connect(&events, &ConnectionEvents::disconnected, this, &StatusDisplays::onDisconnected);
    connect(&events, &ConnectionEvents::ticked, this, &StatusDisplays::onTicked);
    connect(&events, &ConnectionEvents::secondPassed, this, &StatusDisplays::onSecondPassed);
    connect(&events, &ConnectionEvents::idleWarning, this, &StatusDisplays::onIdleWarning);
    connect(&events, &ConnectionEvents::recordSaved, this, &StatusDisplays::onRecordSaved);
}

template <class F> void StatusDisplays::handle(const char *source, F &&f)
{
    // Qt does not support exceptions leaving a slot through its signal delivery, so they end here;
    // the error box is raised inside the catch, while the exception is still the current one.
    try {
        f();
    } catch (...) {
        showHandlerError(QLatin1String(source));
    }
}

void StatusDisplays::onConnected()
{
    // Only the status window shows the processor load: it is read while the window is open.
    if (ProcessInstance<cRAS_Data>::exists())
        RASData().setProcessorLoadRead(FormAnzeige1::current() != nullptr);
    if (RunningSettings().StatusON)
        handle("Main - xTimerData", [this] { FormAnzeige1::Show(m_mainWindow); });
}

void StatusDisplays::onDisconnecting()
{
    // Set outside handle, so a window that fails to close cannot stop later saves from being held
    // back.
    m_inDisconnect = true;
    m_detailsRefreshDue = false;
    if (appState().StatusWindowOpen)
        handle("Main - xTimerData", [] {
            if (FormAnzeige1 *w = FormAnzeige1::current())
                w->close();
        });
}

void StatusDisplays::onDisconnected()
{
    m_inDisconnect = false;
    // The record saved while logging reaches a details window that stays open, silently.
    const bool due = std::exchange(m_detailsRefreshDue, false);
    // Both flags are cleared by now, so a refresh that fails leaves nothing due for the next
    // connection; Bericht and a due refresh together still make one call.
    handle("Main - xTimerData", [due] {
        if (RunningSettings().Bericht || (due && detailsVisible()))
            Details_Aktualisieren(true);
    });
}

void StatusDisplays::onRecordSaved()
{
    if (m_inDisconnect) {
        m_detailsRefreshDue = true;
        return;
    }
    handle("Main - RASData_RegSaveComplete", [] {
        if (detailsVisible())
            Details_Aktualisieren(false);
    });
}

void StatusDisplays::onTicked(const TickReading &reading)
{
    // Kept for onSecondPassed, whose arguments carry no speed; it is 0 until the first tick.
    m_lineSpeed = reading.sample.bps;
    handle("Main - xTimerRate", [&reading] {
        double seconds = reading.entryMonthSeconds;
        double bytes = reading.entryMonthBytes;
        LimitGauge(seconds, bytes);
    });
}

void StatusDisplays::onSecondPassed(int64_t received, int64_t sent)
{
    handle("Main - xTimerRate", [&] { GrafikErstellen(received, sent, m_lineSpeed); });
}

void StatusDisplays::onIdleWarning(bool on)
{
    handle("Main - xTimerRate", [this, on] {
        if (!on) {
            if (FormAlert *w = FormAlert::current())
                w->close();
            return;
        }
        // The alert goes to the status window while that is open, otherwise to the main window,
        // which reads as null once destroyed.
        FormAnzeige1 *status = appState().StatusWindowOpen ? FormAnzeige1::current() : nullptr;
        FormAlert::Show(status ? static_cast<QWidget *>(status) : m_mainWindow.data());
    });
}
