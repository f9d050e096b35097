/*
 * Reads and writes settings by section, building a new cRegistry object for each access. The
 * readers share one helper that turns a missing value into NotSetMarker and a 32-bit value into
 * decimal text. ReadNumber and ReadBool then convert that text and fall back to the caller's
 * default when this fails.
 */
#include "SettingsStore.h"

#include "services/NumberText.h"
#include "services/RoundHalfEven.h"
#include "services/cRegistry.h"

#include <cmath>
#include <limits>

namespace {

QString readText(const QString &section, const QString &name)
{
    cRegistry reg(RegRoot::CurrentUser, SettingsKey(section), name);
    reg.setDefault(NotSetMarker);
    const QVariant v = reg.Value();
    // A 32-bit value as its plain decimal text.
    return v.typeId() == QMetaType::Int ? QString::number(v.toInt()) : v.toString();
}

} // namespace

QString SettingsKey(const QString &section)
{
    return QStringLiteral("Software\\Brontel\\") + section;
}

QString ReadSetting(const QString &section, const QString &name)
{
    return readText(section, name);
}

QVariant ReadNumber(const QString &section, const QString &name, int32_t defaultValue, int32_t kind)
{
    // A missing value needs no check of its own: its marker "XXX" does not parse as a number, so
    // it ends in the default.
    const auto number = parseNumber(readText(section, name));
    if (!number)
        return defaultValue;
    switch (kind) {
    case 2: {
        bool ok = false;
        // The range applies after rounding: 32767.4 becomes 32767 and fits, while 32767.5 goes to
        // the even 32768 and gives the default.
        const int16_t n = roundHalfEvenToInt16(*number, &ok);
        if (ok)
            return QVariant::fromValue(n);
        break;
    }
    case 3: {
        bool ok = false;
        const int32_t n = roundHalfEvenToInt32(*number, &ok);
        if (ok)
            return QVariant::fromValue(n);
        break;
    }
    case 4:
        // Checked before the cast, since a double beyond the float range must not be converted;
        // NaN fails the comparison too.
        if (std::fabs(*number) <= std::numeric_limits<float>::max())
            return QVariant::fromValue(static_cast<float>(*number));
        break;
    case 5:
        return *number;
    // An unlisted kind gives the default even when the text is a number.
    default:
        break;
    }
    return defaultValue;
}

bool ReadBool(const QString &section, const QString &name, bool defaultValue)
{
    const QString text = readText(section, name);
    if (text == NotSetMarker)
        return defaultValue;
    return truthValue(text).value_or(defaultValue);
}

void WriteSetting(const QString &section, const QString &name, const QVariant &value)
{
    cRegistry reg(RegRoot::CurrentUser, SettingsKey(section), name);
    reg.setValueType(RegType::Text);
    reg.setValue(value);
}

void WriteText(const QString &section, const QString &name, const QString &text)
{
    cRegistry(RegRoot::CurrentUser, SettingsKey(section), name).setText(text);
}

std::optional<bool> truthValue(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const auto n = parseNumber(t))
        return *n != 0;
    return std::nullopt;
}
