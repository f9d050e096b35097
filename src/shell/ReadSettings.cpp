/*
 * Loads the running settings and the mail accounts from the settings store into plain structures,
 * and tells whether the stored synchronisation date is today. Small helpers fix the width or type
 * of each value, and the callers supply its default. Order matters in the running settings,
 * because the warning minutes give the default for the disconnect minutes. Date text is tried in
 * the user's locale formats first and as ISO after that.
 */
#include "ReadSettings.h"

#include "platform/store/RegistryValue.h"
#include "services/RoundHalfEven.h"
#include "services/SettingsStore.h"
#include "services/cRegistry.h"

#include <QLocale>
#include <QStringList>

namespace {

const QString kGlobal = QStringLiteral("Global");
const QString kCompat = QStringLiteral("Compatibility");

int32_t number32(const QString &section, const QString &name, int32_t def)
{
    return ReadNumber(section, name, def, 3).toInt();
}

int16_t number16(const QString &section, const QString &name, int32_t def)
{
    return static_cast<int16_t>(ReadNumber(section, name, def, 2).toInt());
}

// The warning minutes, taking over an older value in seconds.
int16_t warningMinutes()
{
    // The default 0 stands for "no old value", so zero or less leads straight to the value in
    // minutes.
    const int16_t seconds = number16(kCompat, QStringLiteral("LeerLaufMSG.ZEIT"), 0);
    int16_t minutes = 0;
    if (seconds <= 0) {
        minutes = number16(kCompat, QStringLiteral("LeerLaufMSG.ZEIT1"), 5);
    } else {
        // 300 s gives 5. 20 s is 0.33 and gives 0, which the return line turns into 5; the 0 is
        // still what gets written, and the next start turns it into 5 again.
        minutes = roundHalfEvenToInt16(seconds / 60.0);
        // A store that refuses the move keeps the old value; the minutes still apply now.
        try {
            // If the delete throws, the write is skipped too, so the old seconds stay in place and
            // are converted again at the next start.
            cRegistry old(RegRoot::CurrentUser, SettingsKey(kCompat),
                          QStringLiteral("LeerLaufMSG.ZEIT"));
            old.DeleteValue();
            WriteSetting(kCompat, QStringLiteral("LeerLaufMSG.ZEIT1"), int32_t(minutes));
        } catch (...) {
        }
    }
    return minutes < 1 ? int16_t(5) : minutes;
}

bool truth(const QString &section, const QString &name, bool def)
{
    return ReadBool(section, name, def);
}

QString text(const QString &section, const QString &name)
{
    cRegistry reg(RegRoot::CurrentUser, SettingsKey(section), name);
    reg.setDefault(QString());
    return reg.Value().toString();
}

} // namespace

void ReadRunningSettings(RunningSettingsData &s, const std::function<void(int16_t)> &setLedScheme,
                         const std::function<bool()> &waveOutputAvailable)
{
    s.LEDColor = number32(kGlobal, QStringLiteral("LEDColor"), 0);
    s.StatusCOLOR = number32(kGlobal, QStringLiteral("StatusCOLOR"), 1);
    // Both callbacks may be empty: then no scheme is set here, and SoundOn keeps its stored value
    // further down.
    if (setLedScheme)
        setLedScheme(static_cast<int16_t>(s.StatusCOLOR));
    s.ModemSpeed = number32(kGlobal, QStringLiteral("ModemSpeed"), 0);
    s.Bericht = truth(kGlobal, QStringLiteral("Bericht"), true);
    s.StatusON = truth(kGlobal, QStringLiteral("StatusON"), true);
    s.StatusTOP = truth(kGlobal, QStringLiteral("StatusTOP"), true);
    s.mod1000 = truth(kGlobal, QStringLiteral("mod1000"), false);
    s.StatusANIM = truth(kGlobal, QStringLiteral("StatusANIM"), true);
    s.AnzCPU = truth(kGlobal, QStringLiteral("AnzCPU"), true);
    s.SlowCPU = truth(kGlobal, QStringLiteral("SlowCPU"), false);
    // The measurement tick compares this with the bytes of one 500 ms tick, separately for each
    // direction. With 35, a difference of 34 is idle and 35 is traffic; the line is idle only when
    // both directions are below it.
    s.LeerlaufToleranz = number32(kGlobal, QStringLiteral("LeerlaufToleranz"), 35);
    s.SoundOn = truth(kGlobal, QStringLiteral("SoundOn"), true);
    if (waveOutputAvailable && !waveOutputAvailable())
        s.SoundOn = false;
    s.LeerLaufMSG_ON = truth(kCompat, QStringLiteral("LeerLaufMSG.ON"), true);
    // Has to be read before LeerlaufOFF.Zeit, whose default is built from it.
    s.LeerLaufMSG_ZEIT1 = warningMinutes();
    s.LeerLaufMSG_TON = number16(kCompat, QStringLiteral("LeerLaufMSG.TON"), 1);
    s.LeerlaufOFF_ON = truth(kCompat, QStringLiteral("LeerlaufOFF.ON"), true);
    // The default must itself be a 16-bit number.
    const int32_t offDefault = std::min<int32_t>(s.LeerLaufMSG_ZEIT1 + 2, INT16_MAX);
    // 5 warning minutes give a default of 7. For 32767 the sum 32769 is cut to 32767; uncut, the
    // cast in number16 would turn it into -32767.
    s.LeerlaufOFF_ZEIT = number16(kCompat, QStringLiteral("LeerlaufOFF.Zeit"), offDefault);
    s.LeerlaufOFF_TON = number16(kCompat, QStringLiteral("LeerlaufOFF.TON"), 0);
    s.LeerlaufRESET = truth(kCompat, QStringLiteral("LeerlaufRESET"), true);

    s.ATime = ReadBool(kGlobal, QStringLiteral("ATime"), true);
    // The measurement tick starts the synchronisation timer in idle time only when this is 1 and
    // ATime is on.
    s.ATimeOption = number16(kGlobal, QStringLiteral("ATimeOption"), 1);
    s.ATimeOption2 = number16(kGlobal, QStringLiteral("ATimeOption2"), 0);
    s.ATimerServer = number16(kGlobal, QStringLiteral("ATimerServer"), 0);
}

ColKonto ReadMailAccounts()
{
    const QString key = SettingsKey(kMailAccountsSection);
    QStringList names;
    int32_t count = 0;
    // The loop below indexes names up to count, so the two have to agree.
    cRegistry(RegRoot::CurrentUser, key).EnumerateSections(names, count);

    ColKonto accounts;
    const QString &section = kMailAccountsSection;
    accounts.OFFLINE = truth(section, QStringLiteral("OFFLINE"), false);
    accounts.Interval = number32(section, QStringLiteral("Zeit"), 10);
    accounts.PROVIDER = text(section, QStringLiteral("PROVIDER"));
    for (int32_t i = 0; i < count; ++i) {
        // The collection key is the 1-based position as text, "1" for names[0], and not the
        // account name. The name goes into Bezeichnung and into the subkey path.
        clsKonto &a = accounts.Add(QString::number(i + 1));
        const QString sub = section + QLatin1Char('\\') + names[i];
        a.Bezeichnung = names[i];
        a.PopEin = truth(sub, QStringLiteral("ON"), true);
        a.PopVerify = truth(sub, QStringLiteral("OK"), false);
        a.UserName = text(sub, QStringLiteral("USER"));
        a.UserPass = text(sub, QStringLiteral("PASS"));
        a.PopServer = text(sub, QStringLiteral("Server"));
        // 110 is the standard POP3 port.
        a.PopPort = number32(sub, QStringLiteral("Port"), 110);
    }
    return accounts;
}

// The first form that parses wins: short date with long time, short date with short time, short
// date alone, full ISO, ISO date alone. Blank text, or text that fits none of them, gives an
// invalid value.
QDateTime readGeneralDateTime(const QString &raw)
{
    const QString t = raw.trimmed();
    if (t.isEmpty())
        return {};
    const QLocale locale;
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    // A two-digit year is read in the classic window: 00-29 this century, 30-99 the last.
    const bool twoDigitYear = !shortDate.contains(QLatin1String("yyyy"));
    // Qt's long time format carries a time zone field written with the letter t. Removing it and
    // trimming turns "HH:mm:ss t" into "HH:mm:ss", so text without a zone can match.
    const QString time = locale.timeFormat(QLocale::LongFormat).remove(QLatin1Char('t')).trimmed();
    const QStringList withTime{shortDate + QLatin1Char(' ') + time,
                               shortDate + QLatin1Char(' ') +
                                   locale.timeFormat(QLocale::ShortFormat)};
    QDateTime found;
    for (const QString &f : withTime) {
        found = locale.toDateTime(t, f);
        if (found.isValid())
            break;
    }
    if (!found.isValid()) {
        const QDate d = locale.toDate(t, shortDate);
        if (d.isValid())
            found = QDateTime(d, QTime(0, 0));
    }
    if (found.isValid()) {
        // Qt places two-digit years in the 1900s: "05" arrives as 1905 and becomes 2005, while
        // "30" stays 1930. With a four-digit format the year is taken as written.
        if (twoDigitYear && found.date().year() >= 1900 && found.date().year() < 1930)
            found = found.addYears(100);
        return found;
    }
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
    if (iso.isValid())
        return iso;
    // Only the first ten characters, yyyy-MM-dd, are looked at, so a good date with an unreadable
    // tail still gives midnight of that day.
    const QDate isoDate = QDate::fromString(t.left(10), Qt::ISODate);
    return isoDate.isValid() ? QDateTime(isoDate, QTime(0, 0)) : QDateTime();
}

QDate readGeneralDate(const QString &raw)
{
    return readGeneralDateTime(raw).date();
}

bool ReadSyncedToday(const RunningSettingsData &settings, const QDate &today)
{
    if (settings.ATimeOption2 != 0)
        return false;
    const QString stored = ReadSetting(kGlobal, QStringLiteral("Sync"));
    if (stored == NotSetMarker)
        return false;
    // Text that is no date gives an invalid QDate, which differs from a valid today and so counts
    // as not synchronised.
    return readGeneralDate(stored) == today;
}
