#pragma once

#include "services/AlarmLimit.h"

#include <QString>

#include <array>
#include <cstdint>

// How the limits page shows one connection's limit record and how its boxes change the
// record. Pure: the page's widgets only carry the texts.
namespace LimitsView {

// Units of the volume list, positions 0 to 3.
inline constexpr std::array<const char *, 4> kUnits{"Byte", "KByte", "MByte", "GByte"};
// The largest online time the boxes hold: 750:59:59.
inline constexpr int32_t kMaxHours = 750;

// The kilo factor of the running settings: 1000 with mod1000, else 1024.
double kiloFactor();

struct Shown {
    bool alarm = false;
    bool volumeLimit = false;
    QString volume; // whole units, "#,##0" from KByte on
    int unit = 0;   // position in kUnits
    bool timeLimit = false;
    std::array<QString, 3> time; // "000" hours, "00" minutes, "00" seconds
    int warning = 0;             // the warning-kind button, -1 for none
};

// The page's view of a record with the factor f.
Shown show(const AlarmLimitRecord &record, double f);
// The volume text and unit of a byte count.
void volumeText(double bytes, double f, QString &text, int &unit);
// Hours, minutes and seconds of a time in seconds (whole seconds; hours beyond a day go on).
std::array<QString, 3> timeTexts(double seconds);

// The number a box holds, as the program reads it: its leading digits; nullopt-like false
// when it holds none.
bool boxNumber(const QString &text, double &number);

// The volume from the box and the unit; the record is left alone while the box holds no
// number. switchOff: an edit of the box (not of the unit) switches VolActiv off below 1.
void applyVolume(AlarmLimitRecord &record, const QString &box, int unit, double f, bool switchOff);

// The text a time box must be clamped to (index 0 hours, 1 minutes, 2 seconds), or the
// text itself when it is in range.
QString clampTimeBox(int index, const QString &text);
// The time from the three boxes; below 1 second ZeitActiv goes off.
void applyTime(AlarmLimitRecord &record, const std::array<QString, 3> &boxes);

// The warning kind of the first selected button.
inline void applyWarning(AlarmLimitRecord &record, int index)
{
    record.Warnung = int16_t(index);
}

} // namespace LimitsView
