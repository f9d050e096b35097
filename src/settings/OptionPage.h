#pragma once

#include "ui/HandlerError.h"

#include <QButtonGroup>
#include <QObject>
#include <QRadioButton>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

class QCheckBox;
class QLabel;
class QWidget;
class RegisterPage;

// A page of the settings dialog's tab strip. It builds its controls on its page at their
// design positions and connects its own handlers; the dialog calls its load and save steps
// in their order and sets its texts whenever the page is painted.
class OptionPage : public QObject {
    Q_OBJECT
public:
    explicit OptionPage(RegisterPage &page) : m_page(page) {}
    // The language texts of the page's controls.
    virtual void applyTexts() = 0;

protected:
    RegisterPage &m_page;
};

// What the pages of the settings dialog share to build and drive their controls.
namespace OptionControls {

QString text(int32_t id);
// A control's caption: language text id.
template <class W> void showText(W *w, int32_t id)
{
    w->setText(text(id));
}

template <class W> W *place(W *w, int x, int y, int width, int height)
{
    w->setGeometry(x, y, width, height);
    return w;
}

QLabel *label(QWidget *parent, int x, int y, int w, int h = 18);
// A check box 20 pixels high; a tristate one starts grey.
QCheckBox *check(QWidget *parent, int x, int y, int w, bool tristate = false);
// Ticks or unticks a box through its state (its handler runs when that changes); a grey
// box then stays two-state.
void setBox(QCheckBox *box, bool on);

// Option buttons one below the other, step pixels apart, in one group numbered from 0.
template <size_t N>
void optionGroup(QObject *owner, std::array<QRadioButton *, N> &buttons, QWidget *parent, int x,
                 int y, int w, int step)
{
    auto *group = new QButtonGroup(owner);
    for (size_t i = 0; i < N; ++i) {
        buttons[i] = place(new QRadioButton(parent), x, y + step * int(i), w, 20);
        group->addButton(buttons[i], int(i));
    }
}

// Selects button index of an option group; an index outside selects none.
template <size_t N> void selectOption(std::array<QRadioButton *, N> &buttons, int index)
{
    if (index >= 0 && index < int(N)) {
        buttons[size_t(index)]->setChecked(true);
        return;
    }
    QButtonGroup *group = buttons[0]->group();
    group->setExclusive(false);
    for (QRadioButton *b : buttons)
        b->setChecked(false);
    group->setExclusive(true);
}

// The index of the selected button, -1 for none.
template <size_t N> int selectedOption(const std::array<QRadioButton *, N> &buttons)
{
    for (size_t i = 0; i < N; ++i)
        if (buttons[i]->isChecked())
            return int(i);
    return -1;
}

// Runs a handler of the dialog; an error in it shows the handler's error box.
template <class F> void handle(const char *source, F &&f)
{
    try {
        f();
    } catch (...) {
        showHandlerError(QStringLiteral("Option - ") + QLatin1String(source));
    }
}

// The handler of a box ticked or unticked (not of its grey state), with the new state.
void onState(QCheckBox *box, QObject *context, const char *source, std::function<void(bool)> f);
// The handler of an option button that becomes selected.
void onSelect(QRadioButton *button, QObject *context, const char *source, std::function<void()> f);

// A 32-bit number value of the store (a truth value as -1 or 0).
void writeNumber32(const QString &section, const QString &name, int32_t value);

} // namespace OptionControls
