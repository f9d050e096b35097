/*
 * Lets the user pick the status window's colour scheme, the LED colour, the line speed and the
 * byte factor, and previews the first two. Each pick goes through a change handler into the
 * pending values, which belong to the owner and are held here by reference. load sets the pending
 * values first and then moves the controls, whose handlers write the same values again. The scheme
 * and LED lists are refilled each time the texts are applied.
 */
#include "DisplayPage.h"

#include "PendingSettings.h"

#include "platform/media/ProgramResources.h"
#include "services/AppState.h"
#include "services/LedScheme.h"
#include "ui/TabStrip.h"
#include "ui/UiFont.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>

using namespace OptionControls;

DisplayPage::DisplayPage(RegisterPage &page, PendingSettingsData &pending)
    : OptionPage(page), m_pending(pending)
{
    QWidget *p = &page;
    // The digits are rendered once; Combo_LED_Click later just copies the pixmap out of the
    // matching label.
    for (int i = 0; i < 5; ++i) {
        LED1[size_t(i)] = new QLabel(p);
        LED1[size_t(i)]->setPixmap(QPixmap::fromImage(ProgramResources::ledDigit(i, 8)));
        LED1[size_t(i)]->hide();
    }
    Frame[1] = place(new QGroupBox(p), 8, 6, 482, 112);
    QWidget *f1 = Frame[1];
    Label4[1] = label(f1, 10, 24, 120);
    Combo_Schema = place(new QComboBox(f1), 136, 20, 150, 24);
    Label4[0] = label(f1, 10, 60, 120);
    Combo_LED = place(new QComboBox(f1), 136, 56, 150, 24);
    Image1 = label(f1, 296, 58, 12, 17);
    // The scheme's preview: dark and bright text inside a frame of the middle colour.
    auto *preview = place(new QFrame(f1), 330, 16, 140, 84);
    preview->setStyleSheet(QStringLiteral("background: black"));
    Shape1 = place(new QFrame(preview), 4, 4, 132, 76);
    Label1 = label(preview, 14, 14, 112, 22);
    Label2 = label(preview, 14, 46, 112, 22);
    Label1->setText(QStringLiteral("88:88:88"));
    Label2->setText(QStringLiteral("88:88:88"));
    for (QLabel *l : {Label1, Label2})
        l->setFont(designFont(QStringLiteral("Tahoma"), 12, true));
    Line1[0] = place(new QFrame(preview), 10, 40, 120, 1);
    Line1[1] = place(new QFrame(preview), 10, 72, 120, 1);
    Frame[5] = place(new QGroupBox(p), 8, 124, 482, 60);
    Label3 = label(Frame[5], 10, 26, 200);
    Combo_Speed = place(new QComboBox(Frame[5]), 220, 22, 200, 24);
    Combo_Speed->setToolTip(QString::fromUtf8(
        "Wenn die Automatik die Geschwindigkeit Ihres Modem  nicht richtig erkennt, wählen Sie "
        "bitte hier die max Baudrate Ihres Modem aus."));
    // Row 0 carries the speed 0 and is the one row with a language text, so applyTexts renames it
    // alone.
    Combo_Speed->addItem(text(1077), 0);
    const std::pair<const char *, int32_t> speeds[] = {
        {"110", 110},        {"300", 300},     {"1200", 1200},
        {"2400", 2400},      {"4800", 4800},   {"9600", 9600},
        {"19200", 19200},    {"38400", 38400}, {"57600", 57600},
        {"64k ISDN", 64000}, {"115k", 115200}, {"128k ISDN (2*B-Kanal)", 128000},
        {"230k ", 230400},   {"460k", 460800}, {"768k ADSL", 768000},
        {"921k", 921600}};
    // The number travels as item data, which leaves the label free: "64k ISDN" stands for 64000.
    for (const auto &[name, bps] : speeds)
        Combo_Speed->addItem(QString::fromLatin1(name), bps);
    Frame[3] = place(new QGroupBox(p), 8, 190, 482, 70);
    optionGroup(this, Option1, Frame[3], 10, 20, 460, 22);
    Option1[0]->setText(QStringLiteral("1 kByte = 1024 Byte 1MByte = 1048576 Byte"));
    Option1[1]->setText(QStringLiteral("1 kByte = 1000 Byte 1MByte = 1000000 Byte"));
    Option1[0]->setChecked(true);

    connect(Combo_Schema, &QComboBox::currentIndexChanged, this,
            [this] { handle("Combo_Schema_Click", [this] { Combo_Schema_Click(); }); });
    connect(Combo_LED, &QComboBox::currentIndexChanged, this,
            [this] { handle("Combo_LED_Click", [this] { Combo_LED_Click(); }); });
    // Connected after the list is filled, because adding the first item to an empty box selects it
    // and would put 0 into the pending speed.
    connect(Combo_Speed, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            m_pending.ModemSpeed = Combo_Speed->itemData(i).toInt();
    });
    for (int i = 0; i < 2; ++i)
        onSelect(Option1[size_t(i)], this, "Option1_Click",
                 [this, i] { m_pending.mod1000 = i == 1; });
}

void DisplayPage::applyTexts()
{
    Frame[1]->setTitle(text(1070));
    showText(Label4[1], 1071);
    showText(Label4[0], 1072);
    fillSchemeAndLedLists();
    Frame[5]->setTitle(text(1075));
    showText(Label3, 1076);
    Combo_Speed->setItemText(0, text(1077));
    Frame[3]->setTitle(text(1078));
}

void DisplayPage::load(const RunningSettingsData &s)
{
    // Set directly rather than left to the button's handler, since checking a button that is
    // already checked changes nothing.
    m_pending.mod1000 = s.mod1000;
    Option1[m_pending.mod1000 ? 1 : 0]->setChecked(true);

    m_pending.ModemSpeed = s.ModemSpeed;
    // A speed that is not in the list, such as 14400, leaves the box on its row while the pending
    // value still holds 14400.
    const int speed = Combo_Speed->findData(m_pending.ModemSpeed);
    if (speed >= 0)
        Combo_Speed->setCurrentIndex(speed);

    // Loading can come before the first applyTexts, and a selection needs rows to land on.
    if (Combo_Schema->count() == 0)
        fillSchemeAndLedLists();
    m_pending.StatusCOLOR = int16_t(s.StatusCOLOR);
    // Schemes count from 1 and rows from 0, so scheme 3 selects row 2. A number outside the list
    // moves nothing.
    if (m_pending.StatusCOLOR >= 1 && m_pending.StatusCOLOR <= Combo_Schema->count())
        Combo_Schema->setCurrentIndex(m_pending.StatusCOLOR - 1);

    m_pending.LEDColor = int16_t(s.LEDColor);
    // The LED list is not sorted, so the colour is found by its item data and not by its row.
    const int led = Combo_LED->findData(int(m_pending.LEDColor));
    if (led >= 0)
        Combo_LED->setCurrentIndex(led);
}

// Fills the scheme and LED lists from their language texts, keeping their positions.
void DisplayPage::fillSchemeAndLedLists()
{
    for (QComboBox *combo : {Combo_Schema, Combo_LED}) {
        const int kept = combo->currentIndex();
        {
            // Clearing and adding move the current index; unblocked, the handlers would overwrite
            // the pending choices halfway through.
            const QSignalBlocker quiet(combo);
            combo->clear();
            const QStringList lines = text(combo == Combo_Schema ? 1073 : 1074)
                                          .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            // The first character gives the item's number: a line starting with "3" gets 2, and
            // one without a leading digit gets -1.
            for (const QString &line : lines)
                combo->addItem(line, line.left(1).toInt() - 1);
            // Combo_Schema_Click takes the scheme from the row, so the lines have to sort into
            // scheme order by their text.
            if (combo == Combo_Schema)
                combo->model()->sort(0);
            // Going to -1 first makes the later selection a real change, so the handler runs and
            // redraws the preview. On the first fill there is no kept row, and nothing is selected
            // until load.
            combo->setCurrentIndex(-1);
        }
        if (kept >= 0 && kept < combo->count())
            combo->setCurrentIndex(kept);
    }
}

void DisplayPage::Combo_Schema_Click()
{
    const int i = Combo_Schema->currentIndex();
    if (i < 0)
        return;
    // The colour functions answer for the scheme set last, so all three colours must be read
    // before the running scheme is put back below.
    SetLedScheme(int16_t(i + 1));
    auto colour = [](const QColor &c) { return c.name(); };
    Label1->setStyleSheet(
        QStringLiteral("color: %1; background: transparent").arg(colour(LedSchemeDark())));
    Label2->setStyleSheet(
        QStringLiteral("color: %1; background: transparent").arg(colour(LedSchemeBright())));
    const QString middle = colour(LedSchemeMiddle());
    Shape1->setStyleSheet(
        QStringLiteral("border: 1px solid %1; background: transparent").arg(middle));
    for (QFrame *l : Line1)
        l->setStyleSheet(QStringLiteral("background: %1").arg(middle));
    // Only the preview changes; the program keeps its colours until the settings are saved.
    SetLedScheme(int16_t(RunningSettings().StatusCOLOR));
    m_pending.StatusCOLOR = int16_t(i + 1);
}

void DisplayPage::Combo_LED_Click()
{
    const int i = Combo_LED->currentIndex();
    if (i < 0)
        return;
    m_pending.LEDColor = int16_t(Combo_LED->itemData(i).toInt());
    // There are five sample digits; a value outside 0 to 4 leaves the shown sample as it was.
    if (m_pending.LEDColor >= 0 && m_pending.LEDColor < 5)
        Image1->setPixmap(LED1[size_t(m_pending.LEDColor)]->pixmap());
}
