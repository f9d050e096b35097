/*
 * Arms a single-shot timer on the context object; the notification area is queried when it fires,
 * not when it is scheduled.
 */
#include "NoTrayNotice.h"

#include "platform/tray/NotificationArea.h"
#include "services/MsgBoxCodes.h"
#include "services/Resources.h"
#include "ui/HandlerError.h"
#include "ui/MsgBox.h"

#include <QTimer>

namespace {
constexpr int kText = 1330;
}

void NoTrayNotice::schedule(QObject *context, int delayMs)
{
    QTimer::singleShot(delayMs, context, [] {
        // An exception must not escape into Qt's event loop.
        try {
            if (!NotificationArea::instance().present())
                ShowMsgBox(AppResources().LoadResString(kText), MsgBoxCode::Information);
        } catch (...) {
            showHandlerError(QStringLiteral("Main - NoTrayNotice"));
        }
    });
}
