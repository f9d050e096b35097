/*
 * Gives netDevCounters a table in the layout of /proc/net/dev and checks which line it picks for a
 * name and which column ends up in which field.
 */
#include "platform/dialup/ProcNetDev.h"

#include <gtest/gtest.h>

TEST(ProcNetDev, FindsTheLineOfTheInterface)
{
    // ppp10 stands before ppp1 and begins with the same letters, so a match by prefix would return
    // the wrong line.
    const QByteArray table =
        "Inter-|   Receive                                                |  Transmit\n"
        " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets "
        "errs drop fifo colls carrier compressed\n"
        " ppp10:      1       2    3    4    5     6          7         8        9      10   "
        "11   12   13    14      15         16\n"
        "ppp1:18446744073709551615 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n"
        "  ppp2: 1 2 3\n"
        "ppp4: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n"
        "ppp5: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16   \n";
    const auto ten = netDevCounters(table, "ppp10");
    ASSERT_TRUE(ten.has_value());
    // Listed in column order. Each column of ppp10 holds its own position, so two swapped fields
    // show up as wrong numbers at their index.
    const uint64_t got[] = {
        ten->rxBytes,      ten->rxPackets,     ten->rxErrors,        ten->rxDropped,
        ten->rxFifoErrors, ten->rxFrameErrors, ten->rxCompressed,    ten->rxMulticast,
        ten->txBytes,      ten->txPackets,     ten->txErrors,        ten->txDropped,
        ten->txFifoErrors, ten->txCollisions,  ten->txCarrierErrors, ten->txCompressed};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(got[i], uint64_t(i + 1)) << i;
    // A large counter may fill its column up to the colon.
    const auto one = netDevCounters(table, "ppp1");
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->rxBytes, UINT64_MAX);
    EXPECT_EQ(one->txCompressed, 16u);
    // Exactly sixteen counters; blanks after them are no column.
    EXPECT_TRUE(netDevCounters(table, "ppp5").has_value());
    // In turn: a mere prefix, a line with three counters, a name without a line, a line with
    // seventeen counters, a word of the heading, and no name.
    for (const char *absent : {"ppp", "ppp2", "ppp3", "ppp4", "face", ""})
        EXPECT_FALSE(netDevCounters(table, absent).has_value()) << absent;
    EXPECT_FALSE(netDevCounters({}, "ppp1").has_value());
}
