#include "platform/system/WindowsVersion.h"
#include "platform/system/ProcessInstance.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

WindowsVersionInfo v(uint32_t major, uint32_t minor, uint32_t build, uint32_t platform)
{
    WindowsVersionInfo i;
    i.ok = true;
    i.major = major;
    i.minor = minor;
    i.build = build;
    i.platformId = platform;
    return i;
}

} // namespace

TEST(WindowsVersion, FamilyOfEachVersion)
{
    struct Case {
        WindowsVersionInfo info;
        int family;
    } cases[] = {
        {v(4, 0, 950, 1), 1},        // Windows 95
        {v(4, 0, 1000, 1), 1},       // the last build that is still the first release
        {v(4, 0, 1111, 1), 2},       // OSR2
        {v(4, 0, 0x04001111, 1), 2}, // only the low 16 bits count
        {v(4, 0, 0x00010100, 1), 1}, // low 16 bits 256
        {v(4, 10, 1998, 1), 3},      // Windows 98
        {v(4, 90, 3000, 1), 3},      // ME
        {v(4, 0, 1381, 2), 4},       // NT 4
        {v(5, 0, 2195, 2), 5},       // 2000
        {v(5, 1, 2600, 2), 5},       // XP
        {v(5, 2, 3790, 2), 5},       // Server 2003
        {v(6, 1, 7601, 2), 2},       // any later NT: the platform number
        {v(3, 51, 1057, 2), 2},      // NT 3.51
        {v(4, 0, 1000, 0), 0},       // 4.x on a platform the table does not name
        {v(5, 0, 1000, 1), 0},       {WindowsVersionInfo{}, 0}, // the query failed
    };
    for (const Case &c : cases)
        EXPECT_EQ(windowsFamilyOf(c.info), c.family)
            << c.info.major << "." << c.info.minor << " build " << c.info.build << " platform "
            << c.info.platformId;
}

TEST(WindowsVersion, ConfiguredFamily)
{
    struct Case {
        int code;
        int family;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {0, 5}, {6, 5}, {-1, 5}};
    for (const Case &c : cases) {
        ProcessInstance<WindowsVersion>::set(WindowsVersion::configured(c.code));
        EXPECT_EQ(windowsFamily(), c.family) << c.code;
    }
    // None installed: Windows 2000.
    ProcessInstance<WindowsVersion>::reset();
    EXPECT_EQ(windowsFamily(), 5);
}

TEST(WindowsVersion, TestQueryDecidesTheFamily)
{
    ScopedInstance<WindowsVersion> fake(std::make_unique<FakeWindowsVersion>(v(4, 10, 2222, 1)));
    EXPECT_EQ(windowsFamily(), 3);
}
