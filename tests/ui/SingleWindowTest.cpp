/*
 * Checks that a SingleWindow subclass reports the window that last called becomeCurrent, and that
 * its handler wrapper turns a thrown ProgramError into a message box. OneWindow registers itself
 * on construction and exposes the wrapper as run, while Boxes stands in for the display and
 * collects the texts.
 */
#include "UiTestSupport.h"

#include "services/ProgramError.h"
#include "ui/MsgBox.h"
#include "ui/SingleWindow.h"
#include "ui/SkinnedWindow.h"

#include <QPointer>
#include <QStringList>

namespace {

class OneWindow : public SkinnedWindow, public SingleWindow<OneWindow> {
public:
    OneWindow() : SkinnedWindow(QStringLiteral("OneWindow")), SingleWindow("OneWindow - ")
    {
        becomeCurrent();
    }
    template <class F> void run(const char *source, F &&f) { handle(source, std::forward<F>(f)); }
};

struct Boxes : MsgBoxSink {
    QStringList texts;
    int16_t answer(const QString &text, int32_t, const QString &, int32_t) override
    {
        texts << text;
        return 1;
    }
};

class SingleWindowTest : public UiTest {};

TEST_F(SingleWindowTest, TheLoadedWindowUntilItIsGone)
{
    EXPECT_EQ(OneWindow::current(), nullptr);
    QPointer<OneWindow> first = new OneWindow;
    EXPECT_EQ(OneWindow::current(), first);
    auto *second = new OneWindow;
    EXPECT_EQ(OneWindow::current(), second);
    delete second;
    // The first window is still alive here, yet it does not become current again.
    EXPECT_EQ(OneWindow::current(), nullptr);
    delete first;
}

TEST_F(SingleWindowTest, AHandlerErrorIsShownWithTheWindowsSource)
{
    Boxes boxes;
    setMsgBoxSink(&boxes);
    auto *w = new OneWindow;
    bool after = false;
    w->run("Timer1", [&] {
        throw ProgramError(0x80040000u + 1001, QStringLiteral("x"), QStringLiteral("broken"));
        after = true;
    });
    // The throw skips the assignment behind it, so only this second run can set the flag.
    w->run("Timer2", [&] { after = true; });
    setMsgBoxSink(nullptr);
    EXPECT_TRUE(after);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("OneWindow - Timer1")))
        << boxes.texts[0].toStdString();
    delete w;
}

} // namespace
