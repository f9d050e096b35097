/*
 * Supplies the version and build day fixed at build time and compares that version with the one
 * stored for the user.
 */
#include "ProgramVersion.h"

#include "platform/store/RegistryStore.h"
#include "services/NumberText.h"
#include "services/RoundHalfEven.h"
#include "services/SettingsStore.h"
#include "services/cRegistry.h"

ProgramVersion runningVersion()
{
    return {BRONTEL_VERSION_MAJOR, BRONTEL_VERSION_MINOR, BRONTEL_VERSION_PATCH};
}

QDate buildDay()
{
    // The day is one decimal number: 20240315 splits into 2024, 3 and 15.
    constexpr int day = BRONTEL_BUILD_DAY;
    return QDate(day / 10000, day / 100 % 100, day % 100);
}

bool CheckVersion(bool save)
{
    const ProgramVersion running = runningVersion();
    const std::pair<const char *, int32_t> parts[] = {
        {"Major", running.Major}, {"Minor", running.Minor}, {"Revision", running.Revision}};
    RegistryTransaction group;
    bool older = false;
    for (const auto &[name, part] : parts) {
        cRegistry reg(RegRoot::CurrentUser, SettingsKey(QString()), QString::fromLatin1(name));
        reg.setDefault(0);
        const QVariant v = reg.Value();
        int64_t stored = 0;
        // A value that is no Int is read as text in the user's number format and rounded;
        // unreadable text counts as 0.
        if (v.typeId() == QMetaType::Int)
            stored = v.toInt();
        else if (const auto n = parseNumber(v.toString()))
            stored = static_cast<int64_t>(roundHalfEven(*n));
        // Stored 2.0.0 is older than running 1.5.0, since 0 < 5.
        older = older || stored < part;
        if (save) {
            reg.setValueType(RegType::Dword);
            reg.setValue(part);
        }
    }
    group.commit();
    return older;
}
