// The checks of every window catch what they look for: a text too long for its control,
// two access keys with one letter, Tab against the layout.
#include "KeyCheck.h"
#include "TestEnv.h"
#include "TextFit.h"

#include "services/Resources.h"
#include "ui/TabStrip.h"
#include "ui/UiFont.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A plain window with a design font, as the program's windows have.
std::unique_ptr<QWidget> window()
{
    auto w = std::make_unique<QWidget>();
    w->setObjectName(QStringLiteral("FormTest"));
    w->setFont(designFont(QStringLiteral("Tahoma"), 8.25));
    w->resize(400, 300);
    // The window is returned unshown; a test adds its controls and then shows it. They have to lie
    // within 400 x 300, or TextFit would also report them as cut off.
    return w;
}

// The parent owns the button, so the returned pointer must not be deleted. The name is what a
// finding calls the control.
QPushButton *button(QWidget *parent, const QString &text, const QRect &at, const char *name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(at);
    return b;
}

// The expected single finding also shows that the short caption passes and that the two buttons,
// 16 px apart in height, do not count as overlapping.
TEST(WindowChecks, ATextTooLongForItsButtonIsNamed)
{
    auto w = window();
    button(w.get(), QStringLiteral("OK"), QRect(10, 10, 80, 24), "Fits");
    button(w.get(), QStringLiteral("A caption far too long for its button"), QRect(10, 50, 60, 24),
           "TooLong");
    w->show();
    const QStringList findings = TextFit::check(w.get(), QStringLiteral("FormTest"), "-");
    // An ASSERT, not an EXPECT: it ends the test before findings[0] is read from an empty list.
    ASSERT_EQ(findings.size(), 1) << findings.join('\n').toStdString();
    EXPECT_TRUE(findings[0].startsWith(
        QStringLiteral("FormTest / -: TooLong at 10,50 60x24 \"A caption far too long")))
        << findings[0].toStdString();
    // The pixel numbers depend on the font of the machine, so only the wording around them is
    // compared. The ending "wide" shows that it was the width that failed.
    EXPECT_TRUE(findings[0].contains(QStringLiteral(" px, has ")) &&
                findings[0].endsWith(QStringLiteral(" px wide")))
        << findings[0].toStdString();
}

TEST(WindowChecks, TwoAccessKeysOfTheProgramWithOneLetterAreNamed)
{
    TestEnv env;
    AppResources().Load(appDir() + QStringLiteral("/BR_English.rcc"));
    const QString close = AppResources().LoadResString(19); // "&Close"
    // The test rests on string 19 having C as its access key, so it stops here if the loaded
    // resources say otherwise.
    ASSERT_TRUE(close.startsWith(QLatin1Char('&')));
    auto w = window();
    button(w.get(), close, QRect(300, 260, 80, 24), "Bef_exit");
    // A check box of the window's own with C, and two fixed texts with J.
    auto *cpu = new QCheckBox(QStringLiteral("&CPU"), w.get());
    cpu->setObjectName(QStringLiteral("Check_CPU"));
    cpu->setGeometry(10, 10, 100, 20);
    // These two share J, yet the one finding expected below is for C, so this pair must raise
    // none.
    button(w.get(), QStringLiteral("&Jump"), QRect(10, 260, 80, 24), "Jump");
    button(w.get(), QStringLiteral("Ad&just"), QRect(100, 260, 80, 24), "Adjust");
    // A hidden one counts not.
    button(w.get(), close, QRect(200, 260, 80, 24), "Hidden")->hide();
    w->show();
    QStringList findings = KeyCheck::accessKeys(w.get(), QStringLiteral("FormTest"), "-");
    ASSERT_EQ(findings.size(), 1) << findings.join('\n').toStdString();
    EXPECT_TRUE(findings[0].startsWith(QStringLiteral("FormTest / -: Alt+C for ")))
        << findings[0].toStdString();
    // Both partners of the clash have to be named, as either could be the one to change.
    EXPECT_TRUE(findings[0].contains(QStringLiteral("Bef_exit at 300,260 80x24 \"&Close\"")))
        << findings[0].toStdString();
    EXPECT_TRUE(findings[0].contains(QStringLiteral("Check_CPU"))) << findings[0].toStdString();
    AppResources().Unload();
}

TEST(WindowChecks, ATabAndAControlWithOneLetterAreNamed)
{
    TestEnv env;
    AppResources().Load(appDir() + QStringLiteral("/BR_English.rcc"));
    auto w = window();
    auto *header = new RegisterHeader(w.get());
    header->setGeometry(10, 10, 380, 21);
    auto *page = new RegisterPage(w.get(), 0);
    page->resize(380, 200);
    (new RegisterPage(w.get(), 1))->resize(380, 200);
    // One caption for each page, split at the comma, in the order of the page indexes. The letters
    // taken by the tabs are G and C.
    RegisterInit(w.get(), 0, QStringLiteral("&General,&Clock"));
    // Text 1017, "CPU di&al": A is no tab's letter.
    auto *cpu = new QCheckBox(AppResources().LoadResString(1017), page);
    cpu->move(10, 10);
    w->show();
    // The quiet case comes first: A clashes with neither G nor C. The new text below then brings
    // in C, so the finding can come only from that change.
    EXPECT_TRUE(KeyCheck::accessKeys(w.get(), QStringLiteral("FormTest"), "-").isEmpty());
    cpu->setText(QStringLiteral("&Clock face"));
    const QStringList findings = KeyCheck::accessKeys(w.get(), QStringLiteral("FormTest"), "-");
    ASSERT_EQ(findings.size(), 1) << findings.join('\n').toStdString();
    // The tab is named by its caption without the ampersand.
    EXPECT_TRUE(findings[0].startsWith(QStringLiteral("FormTest / -: Alt+C for tab \"Clock\"")))
        << findings[0].toStdString();
    AppResources().Unload();
}

TEST(WindowChecks, TabAgainstTheLayoutIsNamed)
{
    auto w = window();
    // Made in reading order, then Close moved before OK in the chain.
    auto *edit = new QLineEdit(w.get());
    edit->setObjectName(QStringLiteral("Address"));
    edit->setGeometry(10, 10, 200, 22);
    QPushButton *ok = button(w.get(), QStringLiteral("OK"), QRect(220, 260, 80, 24), "OK");
    QPushButton *close = button(w.get(), QStringLiteral("Close"), QRect(310, 260, 80, 24), "Close");
    w->show();
    // Qt's focus chain starts out in the order the widgets were made, here Address, OK, Close,
    // which matches the layout.
    EXPECT_TRUE(KeyCheck::tabOrder(w.get(), QStringLiteral("FormTest"), "-").isEmpty());
    // Puts Close directly after Address, so the chain becomes Address, Close, OK. OK stands left
    // of Close in the same row, at x 220 against 310, and is now reached after it.
    QWidget::setTabOrder(edit, close);
    EXPECT_EQ(KeyCheck::tabOrder(w.get(), QStringLiteral("FormTest"), "-"),
              QStringList({"FormTest / -: Tab reaches OK at 220,260 80x24 after Close at "
                           "310,260 80x24"}));
}

} // namespace
