/*
 * Runs QuotedWords::split over short texts under two sets of rules, the defaults for scenarios and
 * a changed set for peer files, and compares the words and the report of an open quote.
 */
#include "platform/dialup/QuotedWords.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

TEST(QuotedWords, SplitsByTheRulesOfEachFile)
{
    // By default an apostrophe and a backslash outside quotes are plain characters, and "#" starts
    // a comment even inside a word. The peer rules turn all three around.
    QuotedWords::Rules scenario;
    QuotedWords::Rules peer;
    peer.apostrophes = true;
    peer.escapesOutsideQuotes = true;
    peer.commentInWord = false;
    struct Case {
        const char *text;
        const QuotedWords::Rules &rules;
        QStringList words;
        bool unclosed;
    } cases[] = {
        {"entry \"T Online\" number 1", scenario, {"entry", "T Online", "number", "1"}, false},
        {"a\"b c\"d # comment", scenario, {"ab cd"}, false},
        {"name#comment\nnext", scenario, {"name", "next"}, false},
        {"\"say \\\"hi\\\"\" x\\y", scenario, {"say \"hi\"", "x\\y"}, false},
        {"'it' \"open", scenario, {"'it'", "open"}, true},
        {"user 'a b' x\\ y", peer, {"user", "a b", "x y"}, false},
        {"pass#word # rest\nconnect \"chat -v\"", peer, {"pass#word", "connect", "chat -v"}, false},
        {"'no \\escape'", peer, {"no \\escape"}, false},
        {"", peer, {}, false},
    };
    for (const Case &c : cases) {
        // An open quote does not discard the words: `"open` still yields "open", and only this
        // flag tells.
        bool unclosed = false;
        EXPECT_EQ(QuotedWords::split(QString::fromUtf8(c.text), c.rules, &unclosed), c.words)
            << c.text;
        EXPECT_EQ(unclosed, c.unclosed) << c.text;
    }
}
