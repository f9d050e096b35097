/*
 * Carries one set of general settings to two places: write puts them into the "Global" section of
 * the store, apply copies them into the running settings. Neither calls the other, so a new
 * setting has to be added to both.
 */
#include "PendingSettings.h"

#include "services/AppState.h"
#include "services/LedScheme.h"
#include "services/SettingsStore.h"

void PendingSettingsData::write() const
{
    const QString global = QStringLiteral("Global");
    WriteSetting(global, QStringLiteral("StatusON"), StatusON);
    WriteSetting(global, QStringLiteral("StatusTOP"), StatusTOP);
    WriteSetting(global, QStringLiteral("mod1000"), mod1000);
    WriteSetting(global, QStringLiteral("StatusANIM"), StatusANIM);
    WriteSetting(global, QStringLiteral("ModemSpeed"), ModemSpeed);
    WriteSetting(global, QStringLiteral("SlowCPU"), SlowCPU);
    WriteSetting(global, QStringLiteral("StatusCOLOR"), int(StatusCOLOR));
    WriteSetting(global, QStringLiteral("LEDColor"), int(LEDColor));
}

void PendingSettingsData::apply(RunningSettingsData &s) const
{
    s.StatusON = StatusON;
    s.StatusTOP = StatusTOP;
    s.mod1000 = mod1000;
    s.StatusANIM = StatusANIM;
    s.ModemSpeed = ModemSpeed;
    s.SlowCPU = SlowCPU;
    s.StatusCOLOR = StatusCOLOR;
    // The LED scheme is told separately, as copying the field alone makes no call to it.
    SetLedScheme(StatusCOLOR);
    s.LEDColor = LEDColor;
}
