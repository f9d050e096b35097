#include "PlatformSetup.h"

#include "LogindSessionEnd.h"
#include "TimedatedSystemTime.h"
#include "platform/ProcessInstance.h"
#include "platform/SimPlatform.h"
#include "services/ServiceHooks.h"
#include "shell/AppState.h"
#include "ui/ErrorText.h"
#include "ui/MsgBox.h"

void installPlatform()
{
    ServiceHooks &h = serviceHooks();
    h.msgBox = [](const QString &text, int32_t style, const QString &title, int32_t timeout) {
        return ShowMsgBox(text, style, title, timeout);
    };
    h.errorText = [](int32_t number, const QString &source) { return ErrorText(number, source); };
    h.soundOn = [] { return RunningSettings().SoundOn; };
    h.mod1000 = [] { return RunningSettings().mod1000; };
    if (!simPlatform()) {
        ProcessInstance<SessionEnd>::set(std::make_unique<LogindSessionEnd>());
        ProcessInstance<SystemTime>::set(std::make_unique<TimedatedSystemTime>());
    }
}
