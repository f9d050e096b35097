/*
 * Checks how help topic addresses are built: a topic number becomes the fragment "ctx" plus its
 * digits, and no topic leaves the URL without a fragment.
 */
#include "platform/HtmlHelp.h"

#include <gtest/gtest.h>

TEST(HtmlHelp, TopicUrls)
{
    EXPECT_EQ(HtmlHelp::anchorFor(11000), "ctx11000");
    const QUrl start = HtmlHelp::topicUrl("/opt/brontel/Brontel_en.html", std::nullopt);
    EXPECT_EQ(start, QUrl("file:///opt/brontel/Brontel_en.html"));
    EXPECT_FALSE(start.hasFragment());
    const QUrl topic = HtmlHelp::topicUrl("/opt/my brontel/Brontel_de.html", 20000);
    EXPECT_EQ(topic.toLocalFile(), "/opt/my brontel/Brontel_de.html");
    EXPECT_EQ(topic.fragment(), "ctx20000");
}
