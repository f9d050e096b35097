/*
 * Turns a family code into a version record and back: versionOfFamily() fills the record, a fixed
 * query object hands it out, and windowsFamilyOf() classifies what the installed query reports.
 * For the codes 1 to 5 the two mappings have to agree, so a number changed in one must be checked
 * against the other.
 */
#include "WindowsVersion.h"

#include "ProcessInstance.h"

#include <QSysInfo>

namespace {

class ConfiguredWindowsVersion : public WindowsVersion {
public:
    explicit ConfiguredWindowsVersion(int family) : m_info(versionOfFamily(family)) {}
    WindowsVersionInfo query() const override { return m_info; }

private:
    WindowsVersionInfo m_info;
};

} // namespace

WindowsVersionInfo versionOfFamily(int family)
{
    static const QString system = QSysInfo::prettyProductName();
    WindowsVersionInfo v;
    v.ok = true;
    v.servicePack = system;
    switch (family) {
    case 1:
        v.major = 4, v.minor = 0, v.build = 950, v.platformId = 1;
        break;
    case 2:
        v.major = 4, v.minor = 0, v.build = 1111, v.platformId = 1;
        break;
    case 3:
        v.major = 4, v.minor = 10, v.build = 2222, v.platformId = 1;
        break;
    case 4:
        v.major = 4, v.minor = 0, v.build = 1381, v.platformId = 2;
        break;
    default:
        v.major = 5, v.minor = 0, v.build = 2195, v.platformId = 2;
        break;
    }
    return v;
}

std::unique_ptr<WindowsVersion> WindowsVersion::configured(int family)
{
    return std::make_unique<ConfiguredWindowsVersion>(family >= 1 && family <= 5 ? family : 5);
}

int windowsFamilyOf(const WindowsVersionInfo &info)
{
    if (!info.ok)
        return 0;
    switch (info.major) {
    case 4:
        // The minor number is looked at first: 10 gives 3. With minor 0 the low 16 bits of the
        // build decide: 950 gives 1, 1111 gives 2.
        if (info.platformId == 1)
            return info.minor > 0 ? 3 : ((info.build & 0xFFFF) > 1000 ? 2 : 1);
        return info.platformId == 2 ? 4 : 0;
    case 5:
        return info.platformId == 2 ? 5 : 0;
    default:
        return static_cast<int>(info.platformId);
    }
}

int windowsFamily()
{
    if (!ProcessInstance<WindowsVersion>::exists())
        return 5;
    return windowsFamilyOf(ProcessInstance<WindowsVersion>::get().query());
}
