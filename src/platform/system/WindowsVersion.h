#pragma once

#include <QString>

#include <cstdint>
#include <memory>

// The Windows family the program behaves as: 1 Windows 95, 2 Windows 95 OSR2, 3 Windows 98
// and ME, 4 NT 4, 5 Windows 2000: the family of the installed version query (the run
// configuration installs configured()); 5 when none is installed. Codes above 3 are the NT
// family; 0 when a query fails.
int windowsFamily();

// What the version query of the system reports.
struct WindowsVersionInfo {
    bool ok = false;
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    uint32_t platformId = 0; // 1 the 95/98/ME family, 2 the NT family
    QString servicePack;
};

// Maps a version query to its family code: the codes above, the platform number for any
// other major version, 0 for a failed query or a 4.x/5.x on a platform the codes do not
// name.
int windowsFamilyOf(const WindowsVersionInfo &info);

// The version query.
class WindowsVersion {
public:
    virtual ~WindowsVersion() = default;
    virtual WindowsVersionInfo query() const = 0;

    // A typical version of that family (1 to 5; anything else is 5).
    static std::unique_ptr<WindowsVersion> configured(int family);
    static std::unique_ptr<WindowsVersion> makeDefault() { return configured(5); }
};

// A typical version of the configured family; its service-pack text names the running
// Linux system.
WindowsVersionInfo versionOfFamily(int family);

// A query that answers what a test gives it.
class FakeWindowsVersion : public WindowsVersion {
public:
    explicit FakeWindowsVersion(WindowsVersionInfo info) : m_info(std::move(info)) {}
    WindowsVersionInfo query() const override { return m_info; }

private:
    WindowsVersionInfo m_info;
};
