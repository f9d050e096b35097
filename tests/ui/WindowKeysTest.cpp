// The keys every window shares that no window handles itself: Alt with a letter types
// nothing, Tab follows the layout.
#include "UiTestSupport.h"

#include "ui/FocusOrder.h"
#include "ui/SkinnedWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

#include <functional>

namespace {

// A window that notes the key presses that reach it.
class NotingWindow : public SkinnedWindow {
public:
    NotingWindow() : SkinnedWindow(QStringLiteral("FormTest"), plainFrame()) { resize(400, 300); }
    QList<int> keys;

protected:
    // Notes the key before the base class handles it, so a key counts even if the base class acts
    // on it. Alt's own press is left out, since only the keys pressed with it matter.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->modifiers() & Qt::AltModifier && event->key() != Qt::Key_Alt)
            keys << event->key();
        SkinnedWindow::keyPressEvent(event);
    }

private:
    static Frame plainFrame()
    {
        Frame f;
        f.restorePosition = f.zoomOpen = f.savePosition = f.zoomClose = false;
        return f;
    }
};

class WindowKeysTest : public UiTest {
protected:
    NotingWindow *window()
    {
        auto *w = new NotingWindow;
        w->show();
        w->activateWindow();
        // EXPECT and not ASSERT: a gtest ASSERT returns without a value, which a function with a
        // result does not allow. The window must be active for focus and Alt letters to work.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
};

TEST_F(WindowKeysTest, AltWithALetterTypesNothingIntoAnyTextBox)
{
    // Each row pairs a maker with a reader of the same widget type, which is what makes the
    // static_cast in the reader valid. A new row has to keep the two in step.
    struct Box {
        const char *kind;
        std::function<QWidget *(QWidget *)> make;
        std::function<QString(QWidget *)> text;
    } boxes[] = {
        {"text box", [](QWidget *p) { return new QLineEdit(p); },
         [](QWidget *w) { return static_cast<QLineEdit *>(w)->text(); }},
        {"editable list",
         [](QWidget *p) {
             auto *c = new QComboBox(p);
             // Only an editable combo box has a text field to type into.
             c->setEditable(true);
             return c;
         },
         [](QWidget *w) { return static_cast<QComboBox *>(w)->currentText(); }},
        {"number box",
         [](QWidget *p) {
             auto *s = new QSpinBox(p);
             s->setRange(0, 99999);
             // A new spin box shows its minimum, 0; cleared, it starts as empty as the other
             // boxes, and the typed digits are all it holds.
             s->clear();
             return s;
         },
         [](QWidget *w) { return static_cast<QSpinBox *>(w)->cleanText(); }},
        {"lines", [](QWidget *p) { return new QPlainTextEdit(p); },
         [](QWidget *w) { return static_cast<QPlainTextEdit *>(w)->toPlainText(); }},
        {"rich lines", [](QWidget *p) { return new QTextEdit(p); },
         [](QWidget *w) { return static_cast<QTextEdit *>(w)->toPlainText(); }},
    };
    for (const Box &b : boxes) {
        SCOPED_TRACE(b.kind);
        // Every box gets a window of its own, deleted at the end of the round, so the noted keys
        // start empty each time.
        NotingWindow *w = window();
        // A button takes Alt+B; no control takes Alt+H.
        auto *button = new QPushButton(QStringLiteral("&Button"), w->picBody);
        button->setGeometry(10, 200, 80, 24);
        int pressed = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
        QWidget *box = b.make(w->picBody);
        box->setGeometry(10, 10, 200, 60);
        box->show();
        button->show();
        box->setFocus();
        // These two characters are the text that must survive the four Alt presses below
        // unchanged.
        QTest::keyClicks(box, QStringLiteral("12"));
        QTest::keyClick(box, Qt::Key_H, Qt::AltModifier);
        QTest::keyClick(box, Qt::Key_H, Qt::AltModifier | Qt::ShiftModifier);
        QTest::keyClick(box, Qt::Key_B, Qt::AltModifier);
        QTest::keyClick(box, Qt::Key_3, Qt::AltModifier);
        EXPECT_EQ(b.text(box), QStringLiteral("12"));
        // The window still had the keys no control took; the button took its own.
        EXPECT_EQ(w->keys, QList<int>({Qt::Key_H, Qt::Key_H, Qt::Key_3}));
        // The click comes only when the button springs back, so the count is read after a wait.
        QTest::qWait(300); // the button's pressed look
        EXPECT_EQ(pressed, 1);
        // What AltGr types (not Alt) still comes, and so do plain letters.
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_At, QStringLiteral("@"),
                            Qt::GroupSwitchModifier);
        // Some systems report AltGr as Ctrl with Alt. The press has the Alt modifier but carries a
        // typed character, so a filter that looked at Alt alone would lose it.
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_Q, QStringLiteral("@"),
                            Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClicks(box, QStringLiteral("4"));
        // The number box refuses both @ signs and keeps only the digits, 12 and then 4. Comparing
        // with a std::string compares the characters and not the pointers.
        EXPECT_EQ(b.text(box).remove(QLatin1Char(' ')), b.kind == std::string("number box")
                                                            ? QStringLiteral("124")
                                                            : QStringLiteral("12@@4"));
        delete w;
    }
}

TEST_F(WindowKeysTest, TabFollowsTheLayoutWhateverTheOrderTheControlsWereMade)
{
    // Made directly and not through window(), which would show it before it has any controls; here
    // it is shown once they are all in place.
    auto *w = new NotingWindow;
    // Made bottom up and right to left; a list on the left with buttons beside it.
    struct Control {
        const char *name;
        QRect at;
    };
    // Read by rows: address at y 10; generic, echoes and bytes at y 40 from left to right; the
    // list at y 70 with edit and delete beside it; help and close at y 240. The list reaches down
    // to 220, so delete at y 100 still comes after it and before help.
    const Control controls[] = {
        {"close", {300, 240, 80, 24}},  {"help", {10, 240, 30, 24}},
        {"delete", {300, 100, 80, 24}}, {"edit", {300, 70, 80, 24}},
        {"list", {10, 70, 280, 150}},   {"bytes", {250, 40, 60, 22}},
        {"echoes", {120, 40, 60, 22}},  {"generic", {10, 40, 100, 22}},
        {"address", {10, 10, 370, 22}},
    };
    for (const Control &c : controls) {
        QWidget *made = nullptr;
        const QString name = QString::fromLatin1(c.name);
        if (name == "list")
            made = new QListWidget(w->picBody);
        else if (name == "address" || name == "echoes" || name == "bytes")
            made = new QComboBox(w->picBody);
        else if (name == "generic")
            made = new QCheckBox(w->picBody);
        else
            made = new QPushButton(name, w->picBody);
        // An editable combo box contains a line edit. The expected order has one entry for each
        // box, so that inner field must not become a stop of its own.
        if (auto *combo = qobject_cast<QComboBox *>(made))
            combo->setEditable(true);
        made->setObjectName(name);
        made->setGeometry(c.at);
        made->show();
    }
    // Left out of the comparison below, then hidden explicitly: showing a window also shows
    // children that were never hidden, and this one would then be a tab stop.
    auto *hidden = new QPushButton(QStringLiteral("hidden"), w->picBody);
    hidden->setGeometry(10, 130, 50, 20);
    const QStringList expected = {"address", "generic", "echoes", "bytes", "list",
                                  "edit",    "delete",  "help",   "close"};
    QStringList order;
    for (QWidget *c : FocusOrder::readingOrder(w))
        if (c != hidden)
            order << c->objectName();
    EXPECT_EQ(order, expected);

    // Shown, the window's chain is in that order, from its start; Tab passes over what is
    // hidden.
    hidden->hide();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // The focus starts where the chain does, at the first control.
    const auto focused = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                           : QStringLiteral("none");
    };
    QStringList tabbed = {focused()};
    // The first control is already noted, so nine controls need eight Tabs. The loop also ends if
    // the focus is lost, which leaves the lists unequal.
    for (qsizetype i = 1; i < expected.size() && QApplication::focusWidget(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        tabbed << focused();
    }
    EXPECT_EQ(tabbed, expected);
}

} // namespace
