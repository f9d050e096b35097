/*
 * Carries out the limit decision: warning box first, then the stored arming flag, then the boxes
 * on the bar. A warning disarms the shared record in memory at once, while a stored change waits
 * until the box has returned. Warning and rearming exclude each other, because one needs the armed
 * flag set and the other needs it clear.
 */
#include "LimitGauge.h"

#include "FormAnzeige1.h"
#include "LimitBar.h"
#include "LimitDecision.h"

#include "services/AlarmLimit.h"
#include "services/AppState.h"
#include "services/MsgBoxCodes.h"
#include "services/Resources.h"
#include "services/SettingsStore.h"
#include "ui/MsgBox.h"

#include <optional>

namespace {
void storeArmed(const QString &name, bool armed)
{
    WriteSetting(AlarmLimitSection(name), QStringLiteral("WarnungActiv"), armed);
}
} // namespace

void LimitGauge(double &seconds, double &bytes)
{
    AlarmLimitRecord &limit = appState().CurrentAlarmLimit;
    const LimitDecision d = limitDecision(limit, seconds, bytes);
    if (!d.active)
        return;
    if (d.warnText) {
        limit.WarnungActiv = false;
        // A copy, so that the setting goes to the entry warned about even if the record changes
        // while the box is open.
        const QString name = limit.Name;
        const Resources &r = AppResources();
        ShowMsgBox(d.warnText == 156 ? r.LoadResString(156) : r.LoadResString(157),
                   MsgBoxCode::Exclamation, r.LoadResString(40), 0);
        if (d.storeDisarmed)
            storeArmed(name, false);
    }
    if (d.rearm) {
        limit.WarnungActiv = true;
        storeArmed(limit.Name, true);
    }
    // Checked only after the box, since the window may have closed meanwhile.
    if (!appState().StatusWindowOpen)
        return;
    FormAnzeige1 *w = FormAnzeige1::current();
    if (!w)
        return;
    const AlarmLimitRecord &shown = appState().CurrentAlarmLimit;
    LimitBar *bar = w->PicALARM;
    std::optional<LimitBox> volume, time;
    if (shown.VolActiv)
        volume = limitBox(shown, d, true, bar->width(), bar->height());
    if (shown.ZeitActiv)
        time = limitBox(shown, d, false, bar->width(), bar->height());
    bar->setBoxes(volume, time);
    if (!bar->toolTip().isEmpty())
        bar->setToolTip(QString());
}
