/*
 * Checks that an error built from the short code 0x458 reports it both bare and as 0x80040458,
 * negative when signed.
 */
#include "services/ProgramError.h"

#include <gtest/gtest.h>

TEST(ProgramError, CarriesNumberSourceAndDescription)
{
    const auto e = ProgramError::fromCode(0x458, "Connection - hRasConn", "not in an enumeration");
    EXPECT_EQ(e.number(), 0x80040458u);
    EXPECT_EQ(e.code(), 0x458u);
    EXPECT_LT(e.signedNumber(), 0);
    EXPECT_EQ(e.source(), "Connection - hRasConn");
    EXPECT_STREQ(e.what(), "not in an enumeration");
}
