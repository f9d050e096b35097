#pragma once

#include <QString>

#include <cstdint>
#include <memory>

// The Windows family the program behaves as: 1 Windows 95, 2 Windows 95 OSR2, 3 Windows 98
// and ME, 4 NT 4, 5 Windows 2000. Taken from BRONTEL_WINVER (1 to 5); 5 when unset or
// anything else (the program refuses to start with anything else). Codes above 3 are the NT family. (With a test's version query installed,
// the family that query gives; 0 when it fails.)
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

    // The configured family (BRONTEL_WINVER, read at every query).
    static std::unique_ptr<WindowsVersion> makeDefault();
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
