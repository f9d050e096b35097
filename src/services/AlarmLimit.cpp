/*
 * Loads the alarm limits stored under a name from the registry, one value after another, and
 * repairs what it cannot read. Each value passes as text through a check that converts it; a text
 * the check refuses is replaced by the default, in the result and in the store.
 */
#include "AlarmLimit.h"

#include "services/NumberText.h"
#include "services/RoundHalfEven.h"
#include "services/SettingsStore.h"
#include "services/cRegistry.h"

#include "platform/store/RegistryValue.h"

#include <QCryptographicHash>

#include <optional>

namespace {

class Reader {
public:
    explicit Reader(const QString &name)
        : m_reg(RegRoot::CurrentUser, SettingsKey(AlarmLimitSection(name)))
    {
    }

    // The stored text when check() accepts it; otherwise the default, written back when
    // something was stored.
    template <class T, class Check>
    T read(const char *valueName, const QString &defaultText, Check check)
    {
        m_reg.setValueKey(QString::fromLatin1(valueName));
        m_reg.setDefault(defaultText);
        const QVariant v = m_reg.Value();
        // An integer value becomes decimal text, so the checks handle just one form.
        const QString text =
            v.typeId() == QMetaType::Int ? QString::number(v.toInt()) : v.toString();
        if (const std::optional<T> value = check(text))
            return *value;
        m_reg.setValueType(RegType::Text);
        m_reg.setValue(defaultText);
        // Dereferenced without a test: each default must pass its own check.
        return *check(defaultText);
    }

private:
    cRegistry m_reg;
};

std::optional<bool> truth(const QString &text)
{
    return truthValue(text);
}

std::optional<double> number(const QString &text)
{
    return parseNumber(text);
}

// Rounds halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. A result outside int16_t,
// such as 40000, is refused and LoadAlarmLimit() falls back to 2.
std::optional<int16_t> warning(const QString &text)
{
    const auto n = parseNumber(text);
    if (!n)
        return std::nullopt;
    bool ok = false;
    const int16_t r = roundHalfEvenToInt16(*n, &ok);
    return ok ? std::optional<int16_t>(r) : std::nullopt;
}

} // namespace

AlarmLimitRecord LoadAlarmLimit(const QString &name)
{
    Reader r(name);
    AlarmLimitRecord rec;
    rec.AlarmActiv = r.read<bool>("AlarmActiv", QStringLiteral("False"), truth);
    rec.VolActiv = r.read<bool>("VolActiv", QStringLiteral("False"), truth);
    rec.ZeitActiv = r.read<bool>("ZeitActiv", QStringLiteral("False"), truth);
    rec.vol = r.read<double>("vol", QStringLiteral("1"), number);
    rec.Zeit = r.read<double>("Zeit", QStringLiteral("1"), number);
    rec.Warnung = r.read<int16_t>("Warnung", QStringLiteral("2"), warning);
    rec.WarnungActiv = r.read<bool>("WarnungActiv", QStringLiteral("True"), truth);
    rec.Name = name;
    return rec;
}

QString AlarmLimitSection(const QString &name)
{
    constexpr int kHashDigits = 16;
    QString key = name;
    if (key.size() > kMaxKeyNameLength) {
        // Hashes the full name, so long names with the same beginning still get different keys.
        const QByteArray hash =
            QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex();
        // The cut leaves room for "~" and 16 digits, so the key is exactly kMaxKeyNameLength long.
        key = name.left(kMaxKeyNameLength - kHashDigits - 1) + QLatin1Char('~') +
              QString::fromLatin1(hash.left(kHashDigits));
    }
    return QStringLiteral("AlarmLimit\\") + key;
}
