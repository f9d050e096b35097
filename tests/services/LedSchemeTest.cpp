/*
 * Sets LED schemes by number and checks the dark, bright and middle colours then in force.
 */
#include "services/LedScheme.h"

#include <gtest/gtest.h>

TEST(LedScheme, ColoursOfEachScheme)
{
    // Numbers outside 1 to 5, here 0, 6 and -1, give the greens of scheme 1.
    struct Case {
        int16_t scheme;
        QColor dark, bright, middle;
    } cases[] = {
        {1, {0, 128, 0}, {0, 255, 0}, {0, 192, 0}},
        {2, {128, 0, 0}, {255, 0, 0}, {192, 0, 0}},
        {3, {128, 128, 0}, {255, 255, 0}, {192, 192, 0}},
        {4, {0, 128, 128}, {0, 255, 255}, {0, 192, 192}},
        {5, {128, 128, 128}, {255, 255, 255}, {192, 192, 192}},
        {0, {0, 128, 0}, {0, 255, 0}, {0, 192, 0}},
        {6, {0, 128, 0}, {0, 255, 0}, {0, 192, 0}},
        {-1, {0, 128, 0}, {0, 255, 0}, {0, 192, 0}},
    };
    for (const Case &c : cases) {
        SetLedScheme(c.scheme);
        EXPECT_EQ(LedSchemeDark(), c.dark) << c.scheme;
        EXPECT_EQ(LedSchemeBright(), c.bright) << c.scheme;
        EXPECT_EQ(LedSchemeMiddle(), c.middle) << c.scheme;
    }
    // The chosen scheme is shared state that outlives the test, so it goes back to 1.
    SetLedScheme(1);
}
