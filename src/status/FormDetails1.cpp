/*
 * Builds the connection details window from one table of rows and keeps it filled from the latest
 * connection record. The constructor creates the title and value labels, applyTexts gives titles
 * and buttons their resource strings, and fill replaces the values. Details_Aktualisieren ties
 * these together: it fetches the record, then closes, creates or refills the single window and
 * opens it if needed. The table must have set each slot of Label1 before applyTexts runs and each
 * slot of DUN1 before fill runs, since both use the pointers unchecked.
 */
#include "FormDetails1.h"

#include "dialup/cRAS_Data.h"
#include "services/AppState.h"
#include "services/MsgBoxCodes.h"
#include "services/Resources.h"
#include "services/ShowHelp.h"
#include "services/WinVersion.h"
#include "ui/MsgBox.h"
#include "ui/UiFont.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

constexpr int kTop = 8;
constexpr int kRow = 16;
constexpr int kLeftTitle = 10, kLeftValue = 186, kLeftValueWidth = 78;
constexpr int kRightTitle = 286, kRightValue = 406, kRightValueWidth = 128;
constexpr int kRightTitleWidth = 120;
constexpr int kGap = 4;

// Rows top to bottom: title label, value label (-1 for a heading), column.
struct Row {
    int title;
    int value;
    bool right;
};
// The order within a column sets the position on screen. Titles 0 to 30 and values 0 to 27 each
// occur once, so no title label stays null; a value added to DetailsTexts needs a row here too, or
// fill would meet a null label.
constexpr Row kRows[] = {
    {27, -1, false}, {3, 0, false},  {4, 1, false},   {5, 2, false},   {6, 3, false},
    {7, 4, false},   {8, 5, false},  {9, 6, false},   {28, -1, false}, {10, 7, false},
    {11, 8, false},  {12, 9, false}, {13, 10, false}, {14, 11, false}, {15, 12, false},
    {16, 13, false}, {29, -1, true}, {0, 20, true},   {24, 21, true},  {25, 22, true},
    {26, 23, true},  {1, 19, true},  {2, 18, true},   {17, 17, true},  {18, 16, true},
    {19, 15, true},  {30, 14, true}, {20, 27, true},  {21, 26, true},  {22, 25, true},
    {23, 24, true},
};

} // namespace

FormDetails1::FormDetails1(QWidget *owner) : SkinnedWindow(QStringLiteral("FormDetails1"), owner)
{
    resize(kWidth, kHeight);
    becomeCurrent();
    const QFont title = designFont(QStringLiteral("Tahoma"), 8.25, true);
    const QFont value = designFont(QStringLiteral("Tahoma"), 8.25);
    const QFont heading = designFont(QStringLiteral("Tahoma"), 9.75, true, true);
    int leftRow = 0, rightRow = 0;
    for (const Row &row : kRows) {
        // Each column counts its own rows, so the fourth entry of either one has k = 3 and y = 8 +
        // 16 * 3 = 56.
        const int k = row.right ? rightRow++ : leftRow++;
        const int y = kTop + kRow * k;
        auto *t = new QLabel(picBody);
        Label1[row.title] = t;
        if (row.value < 0) {
            t->setFont(heading);
            QPalette pal = t->palette();
            pal.setColor(QPalette::WindowText, QColor(255, 0, 0));
            t->setPalette(pal);
            t->setGeometry(row.right ? kRightTitle : kLeftTitle, y, 230, kRow);
            continue;
        }
        t->setFont(title);
        // The title ends where its value's room begins.
        const int titleLeft = row.right ? kRightTitle : kLeftTitle;
        // In the right column this gives 406 - 4 - 286 = 116 pixels, in the left 186 - 4 - 10 =
        // 172.
        t->setGeometry(titleLeft, y, (row.right ? kRightValue : kLeftValue) - kGap - titleLeft,
                       kRow);
        auto *v = new QLabel(picBody);
        DUN1[row.value] = v;
        v->setFont(value);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->setGeometry(row.right ? kRightValue : kLeftValue, y,
                       row.right ? kRightValueWidth : kLeftValueWidth, kRow);
        v->setText(DetailsTexts::initialValue(row.value));
    }
    // After the loop rightRow is 15, so this row sits at y = 248, just below the last right-hand
    // value.
    const int passwordY = kTop + kRow * rightRow;
    Check1 = new QCheckBox(picBody);
    Check1->setGeometry(kRightTitle, passwordY, kRightTitleWidth, kRow);
    Check1->hide();
    Text1 = new QLineEdit(picBody);
    Text1->setGeometry(kRightValue, passwordY, kRightValueWidth, kRow);
    Text1->setReadOnly(true);
    Text1->setEchoMode(QLineEdit::Password);
    Text1->hide();

    // The 16 is the row count of the left column, the longer one: 8 + 256 + 8 = 272. A column with
    // more rows would run into the buttons unless this grows with it.
    const int buttonsY = kTop + kRow * 16 + 8;
    Command1 = new QPushButton(picBody);
    Command1->setGeometry(kWidth - 210, buttonsY, 95, 26);
    Bef_exit = new QPushButton(picBody);
    Bef_exit->setGeometry(kWidth - 105, buttonsY, 95, 26);
    Bef_exit->setDefault(true);
    // Enter closes the window: the focus starts on the default button, Tab reaches help.
    Bef_exit->setFocus();
    connect(Bef_exit, &QPushButton::clicked, this, &QWidget::close);
    connect(Command1, &QPushButton::clicked, this, [] { ShowHelp(20000); });
    applyTexts();
}

void FormDetails1::applyTexts()
{
    const Resources &r = AppResources();
    setWindowTitle(r.LoadResString(500));
    Label1[27]->setText(r.LoadResString(501));
    Label1[3]->setText(r.LoadResString(422));
    Label1[4]->setText(r.LoadResString(426));
    Label1[5]->setText(r.LoadResString(428));
    Label1[6]->setText(r.LoadResString(420));
    Label1[7]->setText(r.LoadResString(432));
    Label1[8]->setText(r.LoadResString(424));
    Label1[28]->setText(r.LoadResString(502));
    Label1[10]->setText(r.LoadResString(503));
    Label1[11]->setText(r.LoadResString(504));
    Label1[12]->setText(r.LoadResString(507));
    Label1[13]->setText(r.LoadResString(508));
    Label1[14]->setText(r.LoadResString(509));
    Label1[15]->setText(r.LoadResString(510));
    Label1[16]->setText(r.LoadResString(511));
    Label1[29]->setText(r.LoadResString(512));
    Label1[0]->setText(r.LoadResString(513));
    Label1[24]->setText(r.LoadResString(409));
    Label1[25]->setText(r.LoadResString(411));
    Label1[26]->setText(r.LoadResString(412));
    Label1[1]->setText(r.LoadResString(514));
    Label1[2]->setText(r.LoadResString(515));
    Label1[17]->setText(r.LoadResString(516));
    Label1[18]->setText(r.LoadResString(517));
    Label1[19]->setText(r.LoadResString(518));
    Label1[30]->setText(r.LoadResString(519));
    Label1[20]->setText(r.LoadResString(520));
    Label1[21]->setText(r.LoadResString(521));
    Label1[22]->setText(r.LoadResString(522));
    Label1[23]->setText(r.LoadResString(523));
    Label1[9]->setText(WinVersion() < 4 ? r.LoadResString(430) : r.LoadResString(434));
    Check1->setText(r.LoadResString(524));
    Command1->setText(r.LoadResString(18));
    Bef_exit->setText(r.LoadResString(19));
}

void FormDetails1::onLoad()
{
    applyTexts();
}

void FormDetails1::changeEvent(QEvent *event)
{
    // Qt sends this event on losing activation as well, hence the second test. Reading the strings
    // again here lets an open window pick up changed resources when the user returns to it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        applyTexts();
    SkinnedWindow::changeEvent(event);
}

void FormDetails1::fill(const SaveRecord &record)
{
    // The split keeps empty fields, so a missing entry does not shift the ones after it to other
    // positions.
    const std::array<QString, DetailsTexts::kValues> texts =
        DetailsTexts::values(record.plainText().split(QLatin1Char('|')));
    for (int i = 0; i < DetailsTexts::kValues; ++i)
        DUN1[i]->setText(texts[i]);
}

void Details_Aktualisieren(bool mute)
{
    // The record is fetched before anything else: without one, neither the message nor a new
    // window appears, whatever mute says.
    const std::optional<SaveRecord> record = RASData().lastRecord();
    if (!record) {
        if (FormDetails1 *w = FormDetails1::current())
            w->close();
        return;
    }
    if (!mute && !appState().OnlineFlag)
        ShowMsgBox(AppResources().LoadResString(527), MsgBoxCode::OkOnly, QStringLiteral("BRONTEL"),
                   0);

    // Looked up only after the message, so a window closed while the message stood is not used.
    // The QPointer turns null if the window is deleted, which the test after fill relies on.
    QPointer<FormDetails1> w = FormDetails1::current();
    if (!w)
        w = new FormDetails1;
    w->fill(*record);
    // Qt counts a minimised window as visible, so such a window gets the new values but is not
    // opened again.
    if (w && !w->isVisible())
        w->open();
}
