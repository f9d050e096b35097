/*
 * Runs the online-state query, the dialling of the default entry and the dial-up error texts
 * against a simulated line. The fixture tests install a scenario text before they touch the
 * engine, because the scenario supplies the entries, dial results and clock that the calls then
 * see. Boxes are collected in m_boxes instead of being shown, so a failed dial can be checked by
 * its text and timeout.
 */
#include "SimLine.h"

#include "dialup/Connection.h"
#include "dialup/Connections.h"
#include "dialup/OnlineTest.h"
#include "dialup/RasErrorText.h"
#include "platform/dialup/DialupErrorText.h"
#include "platform/system/SystemMessageText.h"
#include "services/cRegistry.h"
#include "ui/ErrorText.h"

namespace {
using Online = SimLine;

TEST_F(Online, ConnectedStateQueryAnswersWhenItCan)
{
    struct Case {
        const char *online;
        bool connect;
        bool result;
        int32_t flags;
        QString name;
    } cases[] = {
        {"dialup", false, false, 16, ""},
        {"dialup", true, true, 17, "T-Online"},
        {"lan", false, true, 18, "LAN"},
        {"offline", true, false, 16, ""},
        // Without the query: connection 0 of a fresh enumeration; the name stays.
        {"unavailable", false, false, -5, "kept"},
        {"unavailable", true, true, 16, "kept"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.online) + (c.connect ? " connected" : ""));
        install(QStringLiteral("entry T-Online\ndial T-Online ok connect 1s\nonline %1\n")
                    .arg(c.online));
        if (c.connect)
            rasEngine().Connections().VBAddConnection("T-Online");
        // Start values that no answer of the query gives. In the fifth row they prove that both
        // outputs are left alone; in the last row the flags become 16 while the name stays.
        int32_t flags = -5;
        QString name = "kept";
        EXPECT_EQ(GetOnlineState(flags, name), c.result);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(name, c.name);
    }
}

TEST_F(Online, AFailingQueryFallsBackToTheEngine)
{
    // The external connection is up without a dial by the program, so the engine has one to report
    // when the query itself fails.
    install("external X at 0s connect 0s\nfail connected-state 5\n");
    int32_t flags = 0;
    QString name;
    EXPECT_TRUE(GetOnlineState(flags, name));
    EXPECT_EQ(flags, 16);
}

TEST_F(Online, DialDefaultTellsWhetherTheDialledEntryIsUp)
{
    install(
        "entry Good\nentry Bad\ndial Good ok connect 2s\ndial Bad fail 680 after 1s\nonline lan\n");
    EXPECT_EQ(DialDefault(QString()), 3); // no default entry stored
    EXPECT_TRUE(m_boxes.boxes.isEmpty());
    // A LAN is up, yet a failed dial is no success.
    EXPECT_EQ(DialDefault("Bad"), 2);
    ASSERT_EQ(m_boxes.boxes.size(), 1);
    EXPECT_EQ(m_boxes.boxes[0].timeout, 10);
    // Error 680 is 0x2A8, so the box carries 0x800402A8, read as a signed number.
    EXPECT_EQ(m_boxes.boxes[0].text, ErrorText(int32_t(0x80040000u + 680), "VBAddConnection"));
    EXPECT_EQ(DialDefault("Good"), 0);
    // The failed dial took 1 s and the good one 2 s; the call without an entry took no time.
    EXPECT_EQ(now(), 3000);
}

TEST_F(Online, TheDefaultEntryIsTheStoredOneWithoutBlanks)
{
    install("entry T-Online\ndial T-Online ok connect 1s\n");
    EXPECT_EQ(DefaultDialEntry(), "");
    cRegistry reg(RegRoot::CurrentUser, "RemoteAccess", "Default");
    reg.setValueType(1);
    reg.setValue(QStringLiteral("  T-Online \t"));
    EXPECT_EQ(DefaultDialEntry(), "T-Online");
    EXPECT_EQ(DialDefault(), 0);
    EXPECT_EQ(rasEngine().Connections(0)->Entryname(), "T-Online");
}

TEST(RasErrorText, SystemCodesUpTo600AndDialupCodesAbove)
{
    // This test has no fixture, so it puts the process-wide service in place itself and resets it
    // at the end.
    ProcessInstance<DialupService>::set(std::make_unique<DialupService>(
        std::make_unique<SimDialup>(SimScenario{}, std::make_shared<ManualClock>())));
    EXPECT_EQ(RasErrorText(6), SystemMessageText(6));
    EXPECT_FALSE(RasErrorText(6).isEmpty());
    EXPECT_EQ(RasErrorText(600), SystemMessageText(600));
    EXPECT_EQ(RasErrorText(601), DialupErrorText(601));
    EXPECT_FALSE(RasErrorText(601).isEmpty());
    EXPECT_EQ(RasErrorText(623), "The dial-up entry cannot be found.");
    EXPECT_EQ(RasErrorText(599), "");
    EXPECT_EQ(RasErrorText(99999), "");
    ProcessInstance<DialupService>::reset();
}
} // namespace
