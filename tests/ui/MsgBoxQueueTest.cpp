/*
 * Checks the message box logic that needs no window: the queue of waiting requests, the countdown
 * of one request, and the runtime error texts. The queue works as a stack: the latest request is
 * shown, and answering it brings back the one before. A request handle stays readable after it has
 * left the queue, which is how a waiting caller gets its answer.
 */
#include "ui/MsgBoxQueue.h"
#include "ui/RuntimeErrorText.h"

#include <gtest/gtest.h>

namespace {

TEST(MsgBoxQueue, LaterRequestsTakeOverAndEarlierOnesComeBack)
{
    MsgBoxQueue q;
    // Starts as true so that the false expected below proves that request() wrote it.
    bool joined = true;
    const auto shutDown = q.request("Shut down?", 33, "BRONTEL", 10, &joined);
    EXPECT_FALSE(joined);
    EXPECT_EQ(q.shown(), shutDown);
    const auto notice = q.request("Saved.", 64, "BRONTEL", 0, &joined);
    EXPECT_FALSE(joined);
    EXPECT_EQ(q.shown(), notice) << "the later request takes the window";

    q.answerShown(1);
    EXPECT_TRUE(notice->answered);
    EXPECT_EQ(notice->answer, 1);
    EXPECT_FALSE(shutDown->answered) << "an OK on the notice does not confirm the question";
    EXPECT_EQ(q.shown(), shutDown);
    q.answerShown(2);
    EXPECT_EQ(shutDown->answer, 2);
    EXPECT_TRUE(q.isEmpty());
}

TEST(MsgBoxQueue, SameTextAndStyleJoinAWaitingRequest)
{
    MsgBoxQueue q;
    bool joined = false;
    const auto first = q.request("Line error", 16, "BRONTEL", 0, &joined);
    const auto other = q.request("Saved.", 64, "BRONTEL", 0, &joined);
    // Title and time-out differ, yet the request joins: text and style alone decide. The joined
    // one lies below "Saved.", and the size stays 2.
    EXPECT_EQ(q.request("Line error", 16, "Other title", 5, &joined), first);
    EXPECT_TRUE(joined) << "joins also below the top";
    EXPECT_EQ(q.size(), 2);
    EXPECT_NE(q.request("Line error", 0, "BRONTEL", 0, &joined), first) << "another style";
    EXPECT_FALSE(joined);
    // Three answers are needed: the request with style 0 was added as a third entry on top of the
    // two.
    q.answerShown(1);
    q.answerShown(1);
    q.answerShown(1);
    EXPECT_TRUE(q.isEmpty());
    EXPECT_NE(q.request("Line error", 16, "BRONTEL", 0, &joined), first)
        << "an answered request is not joined";
    EXPECT_FALSE(joined);
    (void)other;
}

TEST(MsgBoxQueue, AbandonAnswersMinusOne)
{
    MsgBoxQueue q;
    const auto a = q.request("a", 0, "", 0);
    const auto b = q.request("b", 0, "", 0);
    // The abandoned request lies below the shown one, so it is taken out of the middle and the
    // window's request does not change.
    q.abandon(a);
    EXPECT_EQ(a->answer, -1);
    EXPECT_EQ(q.shown(), b);
    q.abandonAll();
    EXPECT_EQ(b->answer, -1);
    EXPECT_TRUE(q.isEmpty());
}

TEST(MsgBoxRequest, CountdownAndBar)
{
    MsgBoxRequest r;
    r.timeout = 3;
    struct Step {
        bool up;
        const char *countdown;
        int progress;
    };
    // A time-out of n takes n + 1 ticks: the first n count down from n to 1, and the next one
    // reports that time is up and leaves text and bar as they were. The bar is elapsed / timeout
    // in percent, rounded: 1/3 gives 33 and 2/3 gives 67.
    const Step steps[] = {{false, "in 3 sec -> 'Yes'", 33},
                          {false, "in 2 sec -> 'Yes'", 67},
                          {false, "in 1 sec -> 'Yes'", 100},
                          {true, "in 1 sec -> 'Yes'", 100}};
    for (const Step &s : steps) {
        EXPECT_EQ(r.tick("Yes"), s.up);
        EXPECT_EQ(r.countdown.toStdString(), s.countdown);
        EXPECT_EQ(r.progress, s.progress);
    }

    MsgBoxRequest hidden;
    hidden.timeout = 8;
    EXPECT_FALSE(hidden.tick(QString()));
    EXPECT_TRUE(hidden.countdown.isEmpty()) << "a hidden default button shows no countdown";
    EXPECT_EQ(hidden.progress, 12) << "12.5 rounds to 12, the bar runs";

    MsgBoxRequest none;
    // Without a time-out a tick neither counts nor ends the request, so the box can wait without
    // limit.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(none.tick("OK"));
    EXPECT_EQ(none.elapsed, 0);
}

TEST(RuntimeErrorText, KnownGenericAndOutside)
{
    EXPECT_EQ(RuntimeErrorText(6), "Overflow");
    EXPECT_EQ(RuntimeErrorText(11), "Division by zero");
    EXPECT_EQ(RuntimeErrorText(9), "Subscript out of range");
    EXPECT_EQ(RuntimeErrorText(13), "Type mismatch");
    EXPECT_EQ(RuntimeErrorText(53), "File not found");
    EXPECT_EQ(RuntimeErrorText(91), "Object variable not set");
    EXPECT_EQ(RuntimeErrorText(999), "Undefined application or object error");
    // Numbers 1 to 999 without a text of their own get the general one. Outside that range the
    // result is empty, which lets a caller turn to another source.
    EXPECT_EQ(RuntimeErrorText(1), "Undefined application or object error");
    EXPECT_TRUE(RuntimeErrorText(0).isEmpty());
    EXPECT_TRUE(RuntimeErrorText(1000).isEmpty());
    EXPECT_TRUE(RuntimeErrorText(-6).isEmpty());
}

} // namespace
