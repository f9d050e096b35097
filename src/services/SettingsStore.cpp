#include "SettingsStore.h"

#include "services/NumberText.h"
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

// Rounds to the nearest whole number, halves to the even one.
std::optional<double> whole(double value, double low, double high)
{
    const double r = std::nearbyint(value);
    if (r < low || r > high)
        return std::nullopt;
    return r;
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
    const auto number = parseNumber(readText(section, name));
    if (!number)
        return defaultValue;
    switch (kind) {
    case 2:
        if (const auto r = whole(*number, std::numeric_limits<int16_t>::min(),
                                 std::numeric_limits<int16_t>::max()))
            return QVariant::fromValue(static_cast<int16_t>(*r));
        break;
    case 3:
        if (const auto r = whole(*number, std::numeric_limits<int32_t>::min(),
                                 std::numeric_limits<int32_t>::max()))
            return QVariant::fromValue(static_cast<int32_t>(*r));
        break;
    case 4:
        if (std::fabs(*number) <= std::numeric_limits<float>::max())
            return QVariant::fromValue(static_cast<float>(*number));
        break;
    case 5:
        return *number;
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
