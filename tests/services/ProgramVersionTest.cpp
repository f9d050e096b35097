/*
 * Checks how the running program's version is compared with the parts kept in the registry. One
 * test starts from an empty store and lets CheckVersion save; the other plants Major, Minor and
 * Revision through storePart before asking. A new TestEnv precedes each set of stored parts.
 */
#include "services/ProgramVersion.h"

#include "platform/store/RegistryStore.h"
#include "services/SettingsStore.h"
#include "services/cRegistry.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

void storePart(const char *name, const QVariant &value, uint32_t type = RegType::Dword)
{
    cRegistry reg(RegRoot::CurrentUser, SettingsKey(""), name);
    reg.setValueType(static_cast<int32_t>(type));
    reg.setValue(value);
}

} // namespace

TEST(ProgramVersion, FirstRunIsNewerAndSavingStoresTheRunningVersion)
{
    TestEnv env;
    const ProgramVersion v = runningVersion();
    ASSERT_GT(v.Major + v.Minor + v.Revision, 0);
    EXPECT_TRUE(CheckVersion(false));
    // Asking with false must leave the store untouched, without even an empty key.
    EXPECT_FALSE(cRegistry(RegRoot::CurrentUser, SettingsKey("")).KeyExists());
    EXPECT_TRUE(CheckVersion(true));
    for (const auto &[name, part] : {std::pair{"Major", v.Major}, std::pair{"Minor", v.Minor},
                                     std::pair{"Revision", v.Revision}}) {
        const auto raw =
            RegistryStore::instance().value(RegRoot::CurrentUser, SettingsKey(""), name);
        ASSERT_TRUE(raw);
        EXPECT_EQ(raw->type, RegType::Dword);
        cRegistry reg(RegRoot::CurrentUser, SettingsKey(""), name);
        EXPECT_EQ(reg.Value(), part);
    }
    // The stored parts now equal the running ones, so the program no longer counts as newer.
    EXPECT_FALSE(CheckVersion(false));
}

TEST(ProgramVersion, ComparesEachPartByItself)
{
    const ProgramVersion v = runningVersion();
    struct Case {
        int32_t major, minor, revision;
        // Expected answer: true as soon as one stored part is below the running one, even under a
        // higher major. Running 2.3.4 against stored 3.2.9 gives true.
        bool older;
    } cases[] = {
        {v.Major, v.Minor, v.Revision, false},
        {v.Major + 1, v.Minor, v.Revision, false},
        {v.Major + 1, v.Minor - 1, v.Revision + 5, true},
        {v.Major, v.Minor, v.Revision - 1, true},
        {v.Major - 1, v.Minor + 9, v.Revision + 9, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.minor);
        TestEnv env;
        storePart("Major", c.major);
        storePart("Minor", c.minor);
        storePart("Revision", c.revision);
        EXPECT_EQ(CheckVersion(false), c.older);
    }
    TestEnv env;
    // A part stored as text instead of a Dword must still compare equal as a number.
    storePart("Major", QString::number(v.Major), RegType::Text);
    storePart("Minor", v.Minor);
    storePart("Revision", v.Revision);
    EXPECT_FALSE(CheckVersion(false));
}
