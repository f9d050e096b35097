/*
 * Gives the settings pages their shared helpers for creating controls, connecting handlers and
 * writing numbers. Handlers connected through onState and onSelect run inside handle, so an
 * exception ends in the error box instead of leaving the slot.
 */
#include "OptionPage.h"

#include "platform/store/RegistryValue.h"
#include "services/Resources.h"
#include "services/SettingsStore.h"
#include "services/cRegistry.h"

#include <QCheckBox>
#include <QLabel>

namespace OptionControls {

QString text(int32_t id)
{
    return AppResources().LoadResString(id);
}

QLabel *label(QWidget *parent, int x, int y, int w, int h)
{
    return place(new QLabel(parent), x, y, w, h);
}

QCheckBox *check(QWidget *parent, int x, int y, int w, bool tristate)
{
    auto *c = place(new QCheckBox(parent), x, y, w, 20);
    if (tristate) {
        c->setTristate(true);
        c->setCheckState(Qt::PartiallyChecked);
    }
    return c;
}

void setBox(QCheckBox *box, bool on)
{
    // Leaving grey counts as a change even when the box becomes unticked, so an onState handler
    // then runs with false.
    box->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    box->setTristate(false);
}

void onState(QCheckBox *box, QObject *context, const char *source, std::function<void(bool)> f)
{
    // The connection ends with context. source is kept as a bare pointer, so callers must pass a
    // string that lives on, such as a literal.
    QObject::connect(box, &QCheckBox::stateChanged, context, [source, f = std::move(f)](int state) {
        if (state != Qt::PartiallyChecked)
            handle(source, [&] { f(state == Qt::Checked); });
    });
}

void onSelect(QRadioButton *button, QObject *context, const char *source, std::function<void()> f)
{
    QObject::connect(button, &QRadioButton::toggled, context, [source, f = std::move(f)](bool on) {
        // toggled also comes from the button that loses the selection; that one is ignored.
        if (on)
            handle(source, f);
    });
}

void writeNumber32(const QString &section, const QString &name, int32_t value)
{
    cRegistry reg(RegRoot::CurrentUser, SettingsKey(section), name);
    // The type is set ahead of the value so that the number is written as a Dword.
    reg.setValueType(RegType::Dword);
    reg.setValue(value);
}

} // namespace OptionControls
