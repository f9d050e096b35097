/*
 * Checks help topic URLs and the forward page, a small HTML file in the user's cache folder that
 * sends the browser on to a topic with its anchor.
 */
#include "platform/desktop/HtmlHelp.h"

#include "TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(HtmlHelp, TopicUrls)
{
    EXPECT_EQ(HtmlHelp::anchorFor(11000), "ctx11000");
    const QUrl start = HtmlHelp::topicUrl("/opt/brontel/Brontel_en.html", std::nullopt);
    EXPECT_EQ(start, QUrl("file:///opt/brontel/Brontel_en.html"));
    EXPECT_FALSE(start.hasFragment());
    const QUrl topic = HtmlHelp::topicUrl("/opt/my brontel/Brontel_de.html", 20000);
    // The space in the folder name has to survive the way into the URL and back.
    EXPECT_EQ(topic.toLocalFile(), "/opt/my brontel/Brontel_de.html");
    EXPECT_EQ(topic.fragment(), "ctx20000");
}

TEST(HtmlHelp, AForwardPageCarriesTheAnchor)
{
    TestEnv env;
    const QUrl topic = HtmlHelp::topicUrl("/opt/a&b/Brontel_en.html", 53000);
    const QString page = HtmlHelp::writeForwardPage(topic);
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.startsWith(env.path("home/.cache/brontel/")));
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    // The URL stands inside an HTML attribute, so the & of the folder must be written as &amp;
    // there.
    EXPECT_TRUE(html.contains("content=\"0; url=file:///opt/a&amp;b/Brontel_en.html#ctx53000\""))
        << html.toStdString();
}
