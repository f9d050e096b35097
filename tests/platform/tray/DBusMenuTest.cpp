/*
 * Checks how menu captions become DBus labels, over pairs of caption and expected text.
 */
#include "platform/tray/DBusMenu.h"

#include <gtest/gtest.h>

TEST(DBusMenu, LabelsKeepTheAccessKeyInTheProtocolsForm)
{
    // A literal underscore is doubled so that it marks no key; a trailing & is dropped.
    const struct {
        const char *caption, *label;
    } cases[] = {{"E&xit BRONTEL", "E_xit BRONTEL"},  {"Fish && Chips", "Fish & Chips"},
                 {"snake_case", "snake__case"},      {"&Über", "_Über"},
                 {"no key", "no key"},               {"trailing&", "trailing"}};
    for (const auto &c : cases)
        EXPECT_EQ(DBusMenu::label(QString::fromUtf8(c.caption)), QString::fromUtf8(c.label))
            << c.caption;
}
