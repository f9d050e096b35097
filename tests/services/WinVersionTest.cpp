/*
 * Checks the Windows family code and version text that WinVersion() reports, by putting fake
 * version data behind it. Both come from the process-wide WindowsVersion instance, so a test must
 * install its fake before the call. Two tests hold the fake in a ScopedInstance; the last sets and
 * resets ProcessInstance directly.
 */
#include "services/WinVersion.h"
#include "platform/system/ProcessInstance.h"
#include "platform/system/WindowsVersion.h"

#include <gtest/gtest.h>

TEST(WinVersion, CodeAndTextPerFamily)
{
    struct Case {
        uint32_t major, minor, build, platform;
        const char *servicePack;
        int32_t code;
        // Major.minor, a blank, then the service pack in lower case: an empty pack still leaves
        // the blank of "4.0 ", and " B" gives two blanks.
        const char *text;
    } cases[] = {
        {4, 0, 950, 1, "", 1, "4.0 "},
        {4, 0, 1111, 1, " B", 2, "4.0  b"},
        {4, 10, 2222, 1, " A ", 3, "4.10  a "},
        {4, 0, 1381, 2, "Service Pack 6", 4, "4.0 service pack 6"},
        {5, 0, 2195, 2, "Service Pack 4", 5, "5.0 service pack 4"},
        {5, 1, 2600, 2, "Service Pack 3", 5, "5.1 service pack 3"},
        {10, 0, 19045, 2, "", 2, "10.0 "},
    };
    for (const Case &c : cases) {
        WindowsVersionInfo info;
        info.ok = true;
        info.major = c.major;
        info.minor = c.minor;
        info.build = c.build;
        info.platformId = c.platform;
        info.servicePack = c.servicePack;
        // Declared inside the loop so that one case's fake is gone before the next is installed.
        ScopedInstance<WindowsVersion> fake(std::make_unique<FakeWindowsVersion>(info));
        QString text;
        EXPECT_EQ(WinVersion(&text), c.code) << c.major << "." << c.minor;
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(WinVersion(), c.code);
    }
}

TEST(WinVersion, FailedQueryLeavesTheTextAlone)
{
    ScopedInstance<WindowsVersion> fake(std::make_unique<FakeWindowsVersion>(WindowsVersionInfo{}));
    QString text = "unchanged";
    EXPECT_EQ(WinVersion(&text), 0);
    EXPECT_EQ(text, "unchanged");
}

TEST(WinVersion, ConfiguredFamilyByDefault)
{
    ProcessInstance<WindowsVersion>::reset();
    ProcessInstance<WindowsVersion>::set(WindowsVersion::configured(4));
    QString text;
    EXPECT_EQ(WinVersion(&text), 4);
    EXPECT_TRUE(text.startsWith("4.0 "));
    EXPECT_EQ(text, text.toLower());
    // Drops the configured family 4, so the next call meets the default, family 5.
    ProcessInstance<WindowsVersion>::reset();
    EXPECT_EQ(WinVersion(), 5);
    ProcessInstance<WindowsVersion>::reset();
}
