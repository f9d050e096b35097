/*
 * Checks the link between help context numbers, the shipped HTML pages and the language that is
 * loaded. The first test reads each page next to the program and looks for the anchor of every
 * listed context. The second puts a RecordingHtmlHelp in place, loads one language library after
 * the other and compares the addresses that ShowHelp opened.
 */
#include "services/ShowHelp.h"
#include "platform/desktop/HtmlHelp.h"
#include "platform/system/ProcessInstance.h"
#include "services/Resources.h"

#include "TestEnv.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Every help context the program's windows open.
const int32_t kContexts[] = {11000, 20000, 31000, 32000, 33000, 34000, 41000, 42000, 43000, 51000,
                             52000, 53000, 54000, 81000, 82000, 83000, 84000, 85000, 86000, 87000};

} // namespace

TEST(ShowHelp, EveryShippedPageHasATopicForEveryContext)
{
    for (const char *name : {"Brontel_en.html", "Brontel_de.html"}) {
        QFile f(appDir() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QString html = QString::fromUtf8(f.readAll());
        // The count must be exactly 1: a missing anchor gives 0 and a doubled one gives 2, which
        // would leave the jump target unclear.
        for (int32_t c : kContexts)
            EXPECT_EQ(html.count(QStringLiteral("id=\"%1\"").arg(HtmlHelp::anchorFor(c))), 1)
                << name << " " << c;
        EXPECT_EQ(QFile(sourceDir() + "/resources/help/" + name).size(), f.size()) << name;
    }
}

TEST(ShowHelp, OpensThePageOfTheLoadedLanguage)
{
    ScopedInstance<HtmlHelp> scoped(std::make_unique<RecordingHtmlHelp>());
    auto &help = *static_cast<RecordingHtmlHelp *>(scoped.get());
    struct Case {
        const char *library, *page;
    } cases[] = {{"BR_English.rcc", "Brontel_en.html"}, {"BR_German.rcc", "Brontel_de.html"}};
    for (const Case &c : cases) {
        // The recorder keeps the addresses of earlier cases, so each case counts from its own
        // start: 0 for the first, 3 for the second.
        const auto from = help.opened().size();
        AppResources().Load(appDir() + "/" + c.library);
        const QString page = QCoreApplication::applicationDirPath() + "/" + c.page;
        ShowHelp(11000);
        // Without a context the page opens at its top, as a plain file address with no fragment.
        ShowHelp();
        ShowHelp(87000);
        ASSERT_EQ(help.opened().size(), from + 3) << c.library;
        EXPECT_EQ(help.opened()[from], HtmlHelp::topicUrl(page, 11000));
        EXPECT_EQ(help.opened()[from].fragment(), "ctx11000");
        EXPECT_EQ(help.opened()[from + 1], QUrl::fromLocalFile(page));
        EXPECT_EQ(help.opened()[from + 2].fragment(), "ctx87000");
    }
    // Without a language there is no help file to name: nothing opens, nothing is reported.
    AppResources().Unload();
    const auto before = help.opened().size();
    ShowHelp(20000);
    EXPECT_EQ(help.opened().size(), before);
}
