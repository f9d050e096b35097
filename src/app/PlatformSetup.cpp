/*
 * Prepares the environment for the display connection and wires the backends and hooks.
 * prepareDisplayConnection returns which variables it set, and displayConnected removes just
 * those, so the same record must go to both. installPlatform installs the common backends first,
 * then the message box and error text hooks; after that it adds the system's session end and clock
 * or, under sim, the recording of message boxes.
 */
#include "PlatformSetup.h"

#include "LogindSessionEnd.h"
#include "RunConfiguration.h"
#include "TimedatedSystemTime.h"

#include "platform/system/ProcessInstance.h"
#include "platform/system/SimPlatform.h"
#include "services/AppState.h"
#include "services/Resources.h"
#include "services/ServiceHooks.h"
#include "ui/ErrorText.h"
#include "ui/MsgBox.h"
#include "ui/UiHooks.h"

#include <QGuiApplication>
#include <QtGlobal>

#include <cstdio>

namespace {

// A box text on one record line.
QString oneLine(QString text)
{
    // Backslashes go first, or the ones put in for CR and LF would be doubled too. A line feed
    // becomes \n while a backslash followed by n becomes \\n, so the two stay apart.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

} // namespace

DisplayPreparation prepareDisplayConnection(const RunConfiguration &config)
{
    DisplayPreparation p;
    // An empty value counts as unset here, while for QT_XCB_NO_MITSHM even an empty value stands.
    if (!config.qtPlatform.isEmpty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        p.platform = qputenv("QT_QPA_PLATFORM", config.qtPlatform.toLatin1());
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        p.noMitShm = qputenv("QT_XCB_NO_MITSHM", "1");
    return p;
}

void displayConnected(const DisplayPreparation &prepared)
{
    if (prepared.platform)
        qunsetenv("QT_QPA_PLATFORM");
    if (prepared.noMitShm)
        qunsetenv("QT_XCB_NO_MITSHM");
    const QString limits = platformLimits(QGuiApplication::platformName());
    if (!limits.isEmpty())
        std::fprintf(stderr, "brontel: %s\n", qPrintable(limits));
}

void installPlatform(const RunConfiguration &config)
{
    for (const QString &w : config.warnings)
        std::fprintf(stderr, "brontel: %s\n", qPrintable(w));
    RunConfiguration c = config;
    if (c.tcpipStack)
        c.tcpipStack->choiceText = [](int mtu) {
            // An MTU of 1500 gives text 1322, 1492 gives 1323 and 576 gives 1324.
            return AppResources().LoadResString(mtu >= 1500 ? 1322 : mtu >= 1000 ? 1323 : 1324);
        };
    installBackends(c);
    ServiceHooks &h = serviceHooks();
    h.msgBox = [](const QString &text, int32_t style, const QString &title, int32_t timeout) {
        return ShowMsgBox(text, style, title, timeout);
    };
    h.errorText = [](int32_t number, const QString &source) { return ErrorText(number, source); };
    if (!config.sim) {
        ProcessInstance<SessionEnd>::set(std::make_unique<LogindSessionEnd>());
        ProcessInstance<SystemTime>::set(std::make_unique<TimedatedSystemTime>());
        return;
    }
    // Under sim every box goes into the record, so that a run can be checked without a
    // display.
    UiHooks &ui = UiHooks::instance();
    ui.msgBoxShown = [](const QString &text, int32_t style, const QString &title, int32_t timeout) {
        // Title and text go in through one arg call, so a "%4" inside the title is not taken for
        // the place of the text.
        simRecord(QStringLiteral("box"),
                  QStringLiteral("shown style %1 time-out %2 title \"%3\": %4")
                      .arg(style)
                      .arg(timeout)
                      .arg(oneLine(title), oneLine(text)));
    };
    ui.msgBoxAnswered = [](const QString &text, int16_t answer, bool timedOut) {
        simRecord(QStringLiteral("box"),
                  QStringLiteral("answered %1%2: %3")
                      .arg(answer)
                      .arg(timedOut ? QStringLiteral(" by time-out") : QString())
                      .arg(oneLine(text)));
    };
}
