/*
 * Shows the logo and, in a read-only box, either the program's text or its credits, as chosen by
 * two buttons of which at most one is down. showProgramText() makes the first choice through the
 * same signal as a click.
 */
#include "InfoPage.h"

#include "platform/media/ProgramResources.h"
#include "ui/TabStrip.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

using namespace OptionControls;

InfoPage::InfoPage(RegisterPage &page) : OptionPage(page)
{
    QWidget *p = &page;
    Image3 = label(p, 10, 10, 240, 72);
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        Option3[size_t(i)] = place(new QPushButton(p), 270 + 110 * i, 30, 104, 26);
        Option3[size_t(i)]->setCheckable(true);
        group->addButton(Option3[size_t(i)], i);
    }
    Text2 = place(new QTextEdit(p), 10, 92, 480, 150);
    Text2->setReadOnly(true);

    for (int i = 0; i < 2; ++i)
        connect(Option3[size_t(i)], &QPushButton::toggled, this, [this, i](bool on) {
            // Changing the choice toggles both buttons of the exclusive group; only the one going
            // down fills the box.
            if (on)
                Option3_Click(i);
        });
}

void InfoPage::applyTexts()
{
    showText(Option3[0], 1088);
    showText(Option3[1], 1089);
}

void InfoPage::showLogo()
{
    Image3->setPixmap(ProgramResources::bitmapPixmap(u"LOGO"));
}

void InfoPage::showProgramText()
{
    // Checking the button in code fires toggled, which fills the box; if it is already down,
    // nothing is refilled.
    Option3[0]->setChecked(true);
}

void InfoPage::Option3_Click(int index)
{
    if (index == 0) {
        Text2->setPlainText(text(3));
        QTextCursor c(Text2->document());
        c.select(QTextCursor::Document);
        QTextCharFormat f;
        f.setFontWeight(QFont::Bold);
        c.mergeCharFormat(f);
    } else {
        QStringList lines;
        for (int id = 5; id <= 9; ++id)
            lines << text(id);
        Text2->setPlainText(lines.join(QLatin1Char('\n')));
    }
}
