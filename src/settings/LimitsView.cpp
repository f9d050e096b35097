/*
 * Turns a limit record into the texts of the limits page, and the texts of its boxes back into the
 * record. show goes one way through volumeText and timeTexts; applyVolume and applyTime go the
 * other way and read their boxes through boxNumber. A volume must be shown and read back with the
 * same factor f, because the unit position is just the power of f. The functions keep no state
 * between calls.
 */
#include "LimitsView.h"

#include "services/AppState.h"

#include <QLocale>

#include <cmath>

namespace LimitsView {

double kiloFactor()
{
    return RunningSettings().mod1000 ? 1000.0 : 1024.0;
}

void volumeText(double bytes, double f, QString &text, int &unit)
{
    if (bytes < f) {
        unit = 0;
        text = QString::number(std::round(bytes), 'f', 0);
        return;
    }
    double v = bytes / f;
    unit = 1;
    // The unit stops at 3, so larger volumes simply get longer numbers. With f = 1024, 1572864
    // bytes become 1536 with unit 1, then 1.5 with unit 2, shown as "2".
    while (v >= f && unit < 3) {
        v /= f;
        ++unit;
    }
    text = QLocale().toString(std::round(v), 'f', 0);
}

std::array<QString, 3> timeTexts(double seconds)
{
    const int64_t s = int64_t(std::llround(std::max(0.0, seconds)));
    auto pad = [](int64_t v, int width) {
        return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
    };
    // Hours are not reduced by days: 90061 seconds give "025", "01", "01".
    return {pad(s / 3600, 3), pad(s / 60 % 60, 2), pad(s % 60, 2)};
}

Shown show(const AlarmLimitRecord &r, double f)
{
    Shown out;
    out.alarm = r.AlarmActiv;
    out.volumeLimit = r.VolActiv;
    volumeText(r.vol, f, out.volume, out.unit);
    out.timeLimit = r.ZeitActiv;
    out.time = timeTexts(r.Zeit);
    out.warning = r.Warnung >= 0 && r.Warnung <= 2 ? r.Warnung : -1;
    return out;
}

bool boxNumber(const QString &text, double &number)
{
    const QString t = text.trimmed();
    qsizetype n = 0;
    const bool negative = t.startsWith(QLatin1Char('-'));
    qsizetype i = negative ? 1 : 0;
    // Reading stops at the first character that is no ASCII digit, so "12,5" counts as 12 and "-"
    // alone holds no number.
    while (i + n < t.size() && t[i + n].isDigit() && t[i + n].unicode() < 128)
        ++n;
    if (n == 0)
        return false;
    number = t.mid(i, n).toDouble();
    if (negative)
        number = -number;
    // A run of digits too long for a double becomes infinite and is refused here.
    return std::isfinite(number);
}

namespace {

// The volume box as typed, from the shown number: it shows whole units with the locale's
// thousands separator and digits, while typing adds only ASCII digits.
QString typedVolume(const QString &box)
{
    const QString group = QLocale().groupSeparator();
    QString out;
    out.reserve(box.size());
    for (const QChar c : box) {
        // boxNumber would stop at the separator and read "1.536" as 1, so it is dropped first.
        if (!group.isEmpty() && group.contains(c))
            continue;
        out += c.isDigit() ? QChar(char16_t(u'0' + c.digitValue())) : c;
    }
    return out;
}

} // namespace

void applyVolume(AlarmLimitRecord &r, const QString &box, int unit, double f, bool switchOff)
{
    double n = 0;
    if (!boxNumber(typedVolume(box), n))
        return;
    // A box of 2 with unit 2 and f = 1024 gives 2097152 bytes.
    const double v = n * std::pow(f, std::clamp(unit, 0, 3));
    if (!std::isfinite(v))
        return;
    r.vol = v;
    // A volume of 1 or more leaves VolActiv as it was; nothing here switches it on.
    if (switchOff && v < 1)
        r.VolActiv = false;
}

QString clampTimeBox(int index, const QString &text)
{
    double n = 0;
    if (!boxNumber(text, n))
        return text;
    if (n < 0)
        return index == 0 ? QStringLiteral("000") : QStringLiteral("00");
    const double top = index == 0 ? kMaxHours : 59;
    if (n > top)
        return QString::number(int(top));
    return text;
}

void applyTime(AlarmLimitRecord &r, const std::array<QString, 3> &boxes)
{
    double total = 0;
    const double weight[] = {3600, 60, 1};
    for (int i = 0; i < 3; ++i) {
        double n = 0;
        // A box without a number counts as 0: "001", "" and "30" give 3630 seconds.
        if (boxNumber(boxes[size_t(i)], n))
            total += std::trunc(n) * weight[i];
    }
    r.Zeit = total;
    if (total < 1)
        r.ZeitActiv = false;
}

} // namespace LimitsView
