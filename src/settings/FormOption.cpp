#include "FormOption.h"

#include "LimitsView.h"
#include "NewLauncherDialog.h"
#include "StartListFiles.h"
#include "StartListView.h"
#include "UpDown.h"

#include "dialup/OnlineTest.h"
#include "dialup/PhoneEntries.h"
#include "dialup/PhoneEntry.h"
#include "dialup/RASEngine.h"
#include "mail/FormKontoEigenschaften.h"
#include "platform/ProgramResources.h"
#include "platform/RegistryStore.h"
#include "platform/RegistryValue.h"
#include "services/AppState.h"
#include "services/AutoStart.h"
#include "services/LedScheme.h"
#include "services/MsgBoxCodes.h"
#include "services/PlayWave.h"
#include "services/Resources.h"
#include "services/ScramblePassword.h"
#include "services/ServiceHooks.h"
#include "services/SettingsStore.h"
#include "services/ShellHelpers.h"
#include "services/ShowHelp.h"
#include "services/SystemFolders.h"
#include "services/WinVersion.h"
#include "services/cRegistry.h"
#include "services/frmSprachen.h"
#include "services/mGetFileIcon.h"
#include "shell/Main.h"
#include "shell/StartList.h"
#include "status/FormAnzeige1.h"
#include "timetools/TimeServers.h"
#include "ui/BoxWait.h"
#include "ui/ErrorText.h"
#include "ui/HandlerError.h"
#include "ui/MsgBox.h"
#include "ui/TabStrip.h"
#include "ui/UiFont.h"
#include "ui/frmBusy.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

namespace {

QPointer<FormOption> s_current;

QString text(int32_t id)
{
    return AppResources().LoadResString(id);
}

template <class W> W *place(W *w, int x, int y, int width, int height)
{
    w->setGeometry(x, y, width, height);
    return w;
}

QLabel *label(QWidget *parent, int x, int y, int w, int h = 18)
{
    return place(new QLabel(parent), x, y, w, h);
}

QCheckBox *check(QWidget *parent, int x, int y, int w, bool tristate = false)
{
    auto *c = place(new QCheckBox(parent), x, y, w, 20);
    if (tristate) {
        c->setTristate(true);
        c->setCheckState(Qt::PartiallyChecked);
    }
    return c;
}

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

} // namespace

// Selects button index of an option group; an index outside selects none.
template <size_t N> static void selectOption(std::array<QRadioButton *, N> &buttons, int index)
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
template <size_t N> static int selectedOption(const std::array<QRadioButton *, N> &buttons)
{
    for (size_t i = 0; i < N; ++i)
        if (buttons[i]->isChecked())
            return int(i);
    return -1;
}

FormOption::FormOption(QWidget *owner) : SkinnedWindow(QStringLiteral("FormOption"), owner)
{
    resize(kWidth, kHeight);
    s_current = this;
    setFont(designFont(QStringLiteral("Tahoma"), 8.25));
    QWidget *body = picBody;
    RegisterTop = place(new RegisterHeader(body), 8, 4, 539, 22);
    for (int i = 0; i < kPages; ++i) {
        Register[size_t(i)] = place(new RegisterPage(body, i), 8, 26, 539, 286);
        Register[size_t(i)]->installEventFilter(this);
    }
    for (int i = 0; i < 6; ++i) {
        LOGOImage[size_t(i)] = label(Register[size_t(i)], 496, 8, 32, 32);
        LOGOImage[size_t(i)]->setObjectName(QStringLiteral("LOGOImage"));
    }
    for (int i = 0; i < 3; ++i) {
        Text1[size_t(i)] = new QLineEdit(body);
        Text1[size_t(i)]->setReadOnly(true);
        Text1[size_t(i)]->setAlignment(Qt::AlignRight);
    }
    MailIndex = new QLabel(body);
    MailIndex->hide();
    ListStartIndex = new QLabel(body);
    ListStartIndex->hide();
    for (int i = 0; i < 5; ++i) {
        LED1[size_t(i)] = new QLabel(body);
        LED1[size_t(i)]->setPixmap(QPixmap::fromImage(ProgramResources::ledDigit(i, 8)));
        LED1[size_t(i)]->hide();
    }
    buildGeneralPage();
    buildMailPage();
    buildClockPage();
    buildIdlePage();
    buildDisplayPage();
    buildLimitsPage();
    buildStartListPage();
    buildInfoPage();

    // The help buttons: the button's index picks the context, and page 7 has none.
    const int helpButton[kPages] = {0, 1, 2, 3, 4, 6, 5, 7};
    for (int page = 0; page < kPages; ++page) {
        const int index = helpButton[page];
        Bef_Help[size_t(index)] =
            place(new QPushButton(QStringLiteral("?"), Register[size_t(page)]), 502, 256, 28, 22);
        connect(Bef_Help[size_t(index)], &QPushButton::clicked, this, [this, index] {
            handle("Bef_Help_Click", [index] { ShowHelp(81000 + 1000 * index); });
        });
    }
    Bef_Help[7]->hide();

    const int buttonX[3] = {285, 370, 455};
    for (int i = 0; i < 3; ++i) {
        Bef_exit[size_t(i)] = place(new QPushButton(body), buttonX[i], 320, 82, 24);
        connect(Bef_exit[size_t(i)], &QPushButton::clicked, this,
                [this, i] { handle("Bef_exit_Click", [this, i] { Bef_exit_Click(i); }); });
    }
    Bef_exit[1]->setDefault(true);

    m_menu.StartListEntry_Add = [this](int16_t n) { StartListEntry_Add(n); };
    m_menu.StartListEntry_Del = [this](int16_t n) { StartListEntry_Del(n); };
    m_menu.StartListEntry_Edit = [this](int16_t n, int16_t verb) { StartListEntry_Edit(n, verb); };
    popupStartListMenu = [this](const QPoint &at, int16_t n) { m_menu.popup(at, n); };
    connectHandlers();
}

FormOption::~FormOption() = default;

FormOption *FormOption::current()
{
    return BoxWait::holds(s_current) ? nullptr : s_current.data();
}

void FormOption::Show(QWidget *owner)
{
    if (FormOption *w = current()) {
        w->bringToFront();
        return;
    }
    (new FormOption(owner))->open();
}

template <class F> void FormOption::handle(const char *source, F &&f)
{
    try {
        f();
    } catch (...) {
        showHandlerError(QStringLiteral("Option - ") + QLatin1String(source));
    }
}

void FormOption::buildGeneralPage()
{
    QWidget *p = Register[0];
    Frame[9] = place(new QGroupBox(p), 8, 6, 250, 150);
    CheckAuto = check(Frame[9], 10, 20, 232, true);
    CheckProto = check(Frame[9], 10, 45, 232, true);
    CheckSound = check(Frame[9], 10, 70, 232, true);
    chkLoadTipsAtStartup = check(Frame[9], 10, 95, 232, true);
    CheckSlowCpu = check(Frame[9], 10, 120, 232, true);
    CheckSlowCpu->setToolTip(QStringLiteral("slow CPU Option"));
    Frame[8] = place(new QGroupBox(p), 266, 48, 224, 108);
    Check_Status[0] = check(Frame[8], 10, 20, 206);
    Check_Status[1] = check(Frame[8], 22, 42, 194);
    Check_anim = check(Frame[8], 22, 64, 194);
    Check_CPU = check(Frame[8], 22, 86, 194);
    // Ticked before the load, so that loading them unticked runs their handlers.
    for (QCheckBox *c : {Check_Status[0], Check_Status[1], Check_CPU})
        c->setChecked(true);
    Frame[10] = place(new QGroupBox(p), 8, 164, 482, 66);
    lblLangID[0] = label(Frame[10], 10, 28, 150);
    lblLangID[1] = label(Frame[10], 166, 28, 150);
    lblLangID[1]->setFont(designFont(QStringLiteral("Tahoma"), 8.25, true));
    CmdLangID = place(new QPushButton(Frame[10]), 330, 24, 140, 26);
}

void FormOption::buildMailPage()
{
    QWidget *p = Register[1];
    Frame[7] = place(new QGroupBox(QStringLiteral("E-Mail Service"), p), 8, 6, 482, 272);
    QWidget *f = Frame[7];
    Label7 = label(f, 10, 24, 160);
    Text1[2]->setParent(f);
    place(Text1[2], 176, 22, 40, 22);
    UpDown1[2] = place(new UpDown(f, Text1[2], 1, 240), 216, 22, 16, 22);
    CheckEMail = check(f, 10, 50, 300);
    CheckEMail->setChecked(true);
    Label5[5] = label(f, 10, 78, 160);
    ProvCombo = place(new QComboBox(f), 176, 75, 200, 24);
    Label5[7] = label(f, 10, 106, 160);
    EMailText = place(new QLineEdit(f), 176, 104, 200, 22);
    EMailText->setEchoMode(QLineEdit::Password);
    Label5[6] = label(f, 10, 130, 460, 18);
    Label5[6]->setWordWrap(true);
    List1 = place(new QListWidget(f), 10, 154, 196, 110);
    List1->setSortingEnabled(true);
    Label5[3] = label(f, 214, 158, 256);
    Label5[4] = label(f, 214, 180, 256);
    const QFont bold = designFont(QStringLiteral("Tahoma"), 8.25, true);
    for (int i : {3, 4}) {
        Label5[size_t(i)]->setFont(bold);
        Label5[size_t(i)]->hide();
    }
    // Add, delete, edit: the edit button is the widest for its German text.
    const int editX[] = {214, 296, 372}, editWidth[] = {78, 72, 102};
    for (int i = 0; i < 3; ++i)
        Bef_MailEdit[size_t(i)] = place(new QPushButton(f), editX[i], 238, editWidth[i], 24);
    for (QWidget *w : {static_cast<QWidget *>(Label5[7]), static_cast<QWidget *>(Label5[6]),
                       static_cast<QWidget *>(EMailText)})
        w->hide();
}

void FormOption::buildClockPage()
{
    QWidget *p = Register[2];
    CheckATime = check(p, 12, 10, 300);
    CheckATime->setChecked(true);
    optionGroup(this, Option2, p, 28, 36, 220, 22);
    optionGroup(this, Option4, p, 260, 36, 220, 22);
    Option2[1]->setChecked(true);
    Option4[0]->setChecked(true);
    LabelTimeServer[5] = label(p, 12, 92, 300);
    LabelTimeServer[5]->setFont(designFont(QStringLiteral("Tahoma"), 8.25, true));
    ComboTimeServer = place(new QComboBox(p), 12, 114, 300, 24);
    LabelTimeServer[4] = label(p, 322, 118, 170);
    // Rows: address, IP address, name, kind of time.
    const int captions[4] = {0, 1, 3, 2};
    for (int r = 0; r < 4; ++r) {
        LabelTimeServer[size_t(captions[r])] = label(p, 12, 150 + 24 * r, 140);
        LabelServerWert[size_t(r)] = label(p, 160, 150 + 24 * r, 330);
    }
}

void FormOption::buildIdlePage()
{
    QWidget *p = Register[3];
    // The switch, the minute box with its spinner and the unit of one idle rule.
    auto minutes = [this](QWidget *f, int i, int32_t top) {
        Check_Leerlauf[size_t(i)] = check(f, 10, 20, 280);
        Text1[size_t(i)]->setParent(f);
        place(Text1[size_t(i)], 300, 19, 40, 22);
        Text1[size_t(i)]->setToolTip(QStringLiteral("Intervall 1-%1 Min.").arg(top));
        UpDown1[size_t(i)] = place(new UpDown(f, Text1[size_t(i)], 1, top), 340, 19, 16, 22);
        Label6[size_t(i)] = label(f, 362, 22, 100);
    };
    Frame[6] = place(new QGroupBox(p), 8, 6, 482, 130);
    QWidget *f6 = Frame[6];
    minutes(f6, 0, 120);
    optionGroup(this, OptionWarnung, f6, 22, 46, 200, 22);
    OptionWarnung[1]->setChecked(true);
    Command1 = place(new QPushButton(f6), 230, 66, 110, 24);
    CheckReset = check(f6, 230, 100, 240);
    CheckReset->setChecked(true);
    Frame[4] = place(new QGroupBox(p), 8, 142, 482, 136);
    QWidget *f4 = Frame[4];
    minutes(f4, 1, 240);
    Label8 = label(f4, 10, 48, 460);
    optionGroup(this, Check_Shutdown, f4, 22, 68, 440, 21);
    Check_Shutdown[0]->setChecked(true);
    for (int i = 0; i < 3; ++i)
        Text1[size_t(i)]->setFocusProxy(UpDown1[size_t(i)]);
}

void FormOption::buildDisplayPage()
{
    QWidget *p = Register[4];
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
    Combo_Speed->addItem(text(1077), 0);
    const std::pair<const char *, int32_t> speeds[] = {
        {"110", 110},        {"300", 300},     {"1200", 1200},
        {"2400", 2400},      {"4800", 4800},   {"9600", 9600},
        {"19200", 19200},    {"38400", 38400}, {"57600", 57600},
        {"64k ISDN", 64000}, {"115k", 115200}, {"128k ISDN (2*B-Kanal)", 128000},
        {"230k ", 230400},   {"460k", 460800}, {"768k ADSL", 768000},
        {"921k", 921600}};
    for (const auto &[name, bps] : speeds)
        Combo_Speed->addItem(QString::fromLatin1(name), bps);
    Frame[3] = place(new QGroupBox(p), 8, 190, 482, 70);
    optionGroup(this, Option1, Frame[3], 10, 20, 460, 22);
    Option1[0]->setText(QStringLiteral("1 kByte = 1024 Byte 1MByte = 1048576 Byte"));
    Option1[1]->setText(QStringLiteral("1 kByte = 1000 Byte 1MByte = 1000000 Byte"));
    Option1[0]->setChecked(true);
}

void FormOption::buildLimitsPage()
{
    QWidget *p = Register[5];
    FrameAlarm[0] = place(new QGroupBox(p), 8, 6, 482, 272);
    QWidget *f = FrameAlarm[0];
    ComboProv = place(new QComboBox(f), 10, 22, 240, 24);
    CheckAlarmProv = check(f, 262, 24, 210);
    FrameVol[0] = place(new QGroupBox(f), 10, 56, 226, 110);
    optionGroup(this, OptionAlarmVol, FrameVol[0], 10, 22, 200, 30);
    OptionAlarmVol[1]->setFixedWidth(20);
    TextVol = place(new QLineEdit(FrameVol[0]), 32, 52, 100, 22);
    TextVol->setAlignment(Qt::AlignRight);
    TextVol->setMaxLength(15);
    ComboME = place(new QComboBox(FrameVol[0]), 138, 51, 80, 24);
    FrameVol[1] = place(new QGroupBox(f), 246, 56, 226, 110);
    optionGroup(this, OptionAlarmTime, FrameVol[1], 10, 22, 200, 30);
    OptionAlarmTime[1]->setFixedWidth(20);
    const int32_t tops[3] = {LimitsView::kMaxHours, 59, 59};
    for (int i = 0; i < 3; ++i) {
        const int x = 32 + 62 * i;
        TimeEdit[size_t(i)] = place(new QLineEdit(FrameVol[1]), x, 52, 38, 22);
        TimeEdit[size_t(i)]->setAlignment(Qt::AlignCenter);
        TimeEdit[size_t(i)]->setMaxLength(3);
        TimeEdit[size_t(i)]->installEventFilter(this);
        UpDown2[size_t(i)] =
            place(new UpDown(FrameVol[1], TimeEdit[size_t(i)], 0, tops[i], i == 0 ? 3 : 2), x + 38,
                  52, 14, 22);
        LabelAlarm[size_t(i == 0 ? 1 : i == 1 ? 3 : 4)] = label(FrameVol[1], x, 78, 60);
    }
    TextVol->installEventFilter(this);
    FrameAlarm[1] = place(new QGroupBox(f), 10, 172, 462, 92);
    optionGroup(this, OptionAlarmArt, FrameAlarm[1], 10, 20, 440, 22);
    for (QRadioButton *b : OptionAlarmArt)
        b->setEnabled(false);
}

void FormOption::buildStartListPage()
{
    QWidget *p = Register[6];
    for (int i = 0; i < 3; ++i) {
        Label9[size_t(i)] = label(p, 8 + 162 * i, 6, 156);
        lvwIcons[size_t(i)] = place(new StartListView(p), 8 + 162 * i, 26, 156, 222);
        const auto n = int16_t(i);
        StartListView *v = lvwIcons[size_t(i)];
        v->mousePressed = [this, n](Qt::MouseButton b, int row, const QPoint &at) {
            handle("lvwIcons_MouseDown", [&] { startListPressed(n, b, row, at); });
        };
        v->mouseReleased = [this] { m_listButton = Qt::NoButton; };
        v->filesDropped = [this, n](const QStringList &paths, bool copy) {
            handle("lvwIcons_OLEDragDrop", [&] { startListDropped(n, paths, copy); });
        };
        v->dragFinished = [this, n](bool moved) {
            if (moved)
                handle("lvwIcons_OLECompleteDrag", [&] { StartList_Refresh(n); });
        };
    }
    chkDetails = check(p, 8, 256, 200);
    chkDetails->setText(QStringLiteral("&Details"));
}

void FormOption::buildInfoPage()
{
    QWidget *p = Register[7];
    Image3 = label(p, 10, 10, 240, 72);
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        Option3[size_t(i)] = place(new QPushButton(p), 270 + 110 * i, 30, 104, 26);
        Option3[size_t(i)]->setCheckable(true);
        group->addButton(Option3[size_t(i)], i);
    }
    Text2 = place(new QTextEdit(p), 10, 92, 480, 150);
    Text2->setReadOnly(true);
}

void FormOption::connectHandlers()
{
    auto onState = [this](QCheckBox *box, const char *source, auto f) {
        connect(box, &QCheckBox::stateChanged, this, [this, source, f](int state) {
            if (state != Qt::PartiallyChecked)
                handle(source, [&] { f(state == Qt::Checked); });
        });
    };
    auto onSelect = [this](QRadioButton *b, const char *source, auto f) {
        connect(b, &QRadioButton::toggled, this, [this, source, f](bool on) {
            if (on)
                handle(source, f);
        });
    };
    for (int i = 0; i < 2; ++i)
        onState(Check_Status[size_t(i)], "Check_Status_Click",
                [this, i](bool) { Check_Status_Click(i); });
    onState(Check_anim, "Check_anim_Click", [this](bool on) { PendingSettings.StatusANIM = on; });
    onState(CheckSlowCpu, "CheckSlowCpu_Click", [this](bool on) { PendingSettings.SlowCPU = on; });
    onState(chkLoadTipsAtStartup, "chkLoadTipsAtStartup_Click", [](bool on) {
        WriteSetting(QStringLiteral("Optionen"), QStringLiteral("Tipps"), on ? 1 : 0);
    });
    connect(CmdLangID, &QPushButton::clicked, this,
            [this] { handle("CmdLangID_Click", [this] { CmdLangID_Click(); }); });

    // Mail page.
    for (int i = 0; i < 3; ++i)
        connect(Bef_MailEdit[size_t(i)], &QPushButton::clicked, this,
                [this, i] { handle("Bef_MailEdit_Click", [this, i] { Bef_MailEdit_Click(i); }); });
    connect(List1, &QListWidget::itemSelectionChanged, this,
            [this] { handle("List1_Click", [this] { List1_Click(); }); });
    connect(List1, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        handle("List1_ItemCheck", [this, item] { List1_ItemCheck(item); });
    });
    onState(CheckEMail, "CheckEMail_Click", [this](bool) { CheckEMail_Click(); });
    connect(ProvCombo, &QComboBox::currentIndexChanged, this,
            [this] { handle("ProvCombo_Click", [this] { ProvCombo_Click(); }); });

    // Clock page.
    onState(CheckATime, "CheckATime_Click", [this](bool) { CheckATime_Click(); });
    connect(ComboTimeServer, &QComboBox::currentIndexChanged, this,
            [this] { handle("ComboTimeServer_Click", [this] { ComboTimeServer_Click(); }); });

    // Idle page.
    for (int i = 0; i < 2; ++i)
        onState(Check_Leerlauf[size_t(i)], "Check_Leerlauf_Click",
                [this, i](bool) { Check_Leerlauf_Click(i); });
    for (int i = 0; i < 3; ++i) {
        connect(UpDown1[size_t(i)], &UpDown::Change, this,
                [this] { handle("UpDown1_Change", [this] { UpDown1_Change(); }); });
        connect(Text1[size_t(i)], &QLineEdit::textChanged, this, [this] {
            if (isVisible())
                PlayWave(Sound::Click);
        });
        onSelect(OptionWarnung[size_t(i)], "OptionWarnung_Click",
                 [this, i] { OptionWarnung_Click(i); });
    }
    connect(Command1, &QPushButton::clicked, this,
            [this] { handle("Command1_Click", [this] { Command1_Click(); }); });

    // Display page.
    connect(Combo_Schema, &QComboBox::currentIndexChanged, this,
            [this] { handle("Combo_Schema_Click", [this] { Combo_Schema_Click(); }); });
    connect(Combo_LED, &QComboBox::currentIndexChanged, this,
            [this] { handle("Combo_LED_Click", [this] { Combo_LED_Click(); }); });
    connect(Combo_Speed, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            PendingSettings.ModemSpeed = Combo_Speed->itemData(i).toInt();
    });
    for (int i = 0; i < 2; ++i)
        onSelect(Option1[size_t(i)], "Option1_Click",
                 [this, i] { PendingSettings.mod1000 = i == 1; });

    // Limits page.
    connect(ComboProv, &QComboBox::currentIndexChanged, this,
            [this] { handle("ComboProv_Click", [this] { ComboProv_Click(); }); });
    onState(CheckAlarmProv, "CheckAlarmProv_Click", [this](bool) { CheckAlarmProv_Click(); });
    for (int i = 0; i < 3; ++i)
        onSelect(OptionAlarmArt[size_t(i)], "OptionAlarmArt_Click",
                 [this] { OptionAlarmArt_Click(); });
    for (int i = 0; i < 2; ++i) {
        onSelect(OptionAlarmVol[size_t(i)], "OptionAlarmVol_Click",
                 [this] { OptionAlarmVol_Click(); });
        onSelect(OptionAlarmTime[size_t(i)], "OptionAlarmTime_Click",
                 [this] { OptionAlarmTime_Click(); });
    }
    connect(TextVol, &QLineEdit::textChanged, this,
            [this] { handle("TextVol_Change", [this] { TextVol_Change(); }); });
    connect(ComboME, &QComboBox::currentIndexChanged, this,
            [this] { handle("ComboME_Click", [this] { ComboME_Click(); }); });
    for (int i = 0; i < 3; ++i) {
        connect(TimeEdit[size_t(i)], &QLineEdit::textChanged, this,
                [this, i] { handle("TimeEdit_Change", [this, i] { TimeEdit_Change(i); }); });
        for (auto signal : {&UpDown::UpClick, &UpDown::DownClick})
            connect(UpDown2[size_t(i)], signal, this, [] { PlayWave(Sound::Click); });
    }

    // Start lists and information.
    onState(chkDetails, "chkDetails_Click", [this](bool on) {
        for (StartListView *v : lvwIcons)
            v->setReportView(on);
    });
    for (int i = 0; i < 2; ++i)
        connect(Option3[size_t(i)], &QPushButton::toggled, this, [this, i](bool on) {
            if (on)
                Option3_Click(i);
        });
}

void FormOption::onLoad()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto step = [this](auto &&f) { handle("Form_Load", f); };
    step([] {
        frmBusy *busy = frmBusy::Show();
        busy->Label1->setText(text(437));
        busy->refresh();
    });
    step([this] {
        bool ok = false;
        const int page = appState().MarkerOption.trimmed().toInt(&ok);
        m_currentPage = ok && page >= 0 && page < kPages ? page : 0;
        RegisterInit(this, int16_t(m_currentPage), text(1000));
    });
    step([this] {
        const QSignalBlocker a(ProvCombo);
        const QSignalBlocker b(ComboProv);
        RASEngine &ras = rasEngine();
        const int16_t count = ras.PhoneEntries().Count();
        for (int16_t i = 0; i < count; ++i) {
            const QString name = ras.PhoneEntries(i)->Entryname();
            ProvCombo->addItem(name);
            ComboProv->addItem(name);
        }
        int32_t flags = 0;
        QString name;
        GetOnlineState(flags, name);
        if (flags & 2) {
            ProvCombo->addItem(name);
            ComboProv->addItem(name);
        }
        ProvCombo->setCurrentIndex(-1);
        ComboProv->setCurrentIndex(-1);
    });
    step([this] {
        const QSignalBlocker quiet(ComboME);
        for (const char *unit : LimitsView::kUnits)
            ComboME->addItem(QLatin1String(unit));
        ComboME->setCurrentIndex(0);
    });
    m_loading = true;
    step([this] { Einstellungen_laden(); });
    m_loading = false;
    step([this] {
        Bef_exit[0]->setText(text(11));
        Bef_exit[1]->setText(text(10));
        Bef_exit[2]->setText(text(12));
    });
    step([this] {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(192, 192, 192));
        pal.setColor(QPalette::Button, QColor(192, 192, 192));
        picBody->setPalette(pal);
        picBody->setAutoFillBackground(true);
        Image3->setPixmap(ProgramResources::bitmapPixmap(u"LOGO"));
        for (QLabel *l : LOGOImage)
            l->setPixmap(ProgramResources::bitmapPixmap(u"LOGOSMALL"));
    });
    step([this] { Option3[0]->setChecked(true); });
    step([this] {
        if (ComboProv->count() > 0) {
            ComboProv->setCurrentIndex(0);
            ComboProv->repaint();
        } else {
            // Without a connection there is no record to act on.
            FrameAlarm[0]->setEnabled(false);
        }
    });
    for (int16_t n = 0; n < 3; ++n)
        step([this, n] {
            StartListView *v = lvwIcons[size_t(n)];
            v->addColumn(QStringLiteral("File Name"), v->width() / 2);
            v->addColumn(QStringLiteral("Modified"), v->width() / 3);
            StartList_Refresh(n);
        });
    step([this] { Register_Paint(m_currentPage); });
    frmBusy::Unload();
    QApplication::restoreOverrideCursor();
}

void FormOption::onUnload()
{
    frmBusy::Unload();
    // The pending values go with the window; only what was saved stays.
    SetLedScheme(int16_t(RunningSettings().StatusCOLOR));
}

void FormOption::Bef_exit_Click(int index)
{
    switch (index) {
    case 0:
        close();
        break;
    case 1:
        if (Einstellungen_sichern())
            close();
        break;
    case 2:
        if (Einstellungen_sichern())
            Einstellungen_laden();
        break;
    }
}

void FormOption::changeEvent(QEvent *event)
{
    SkinnedWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !isUnloading()) {
        RegisterPaint(this);
        PaintCaption();
    }
}

void FormOption::resizeEvent(QResizeEvent *event)
{
    SkinnedWindow::resizeEvent(event);
    RegisterPaint(this);
}

void FormOption::keyPressEvent(QKeyEvent *event)
{
    // While the account dialog is open the dialog takes no keys.
    if (AccountDialogOpen())
        return;
    SkinnedWindow::keyPressEvent(event);
}

void FormOption::keyReleaseEvent(QKeyEvent *event)
{
    if (AccountDialogOpen())
        return;
    SkinnedWindow::keyReleaseEvent(event);
}

bool FormOption::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        for (int i = 0; i < kPages; ++i)
            if (watched == Register[size_t(i)])
                handle("Register_Paint", [this, i] { Register_Paint(i); });
    } else if (event->type() == QEvent::KeyPress &&
               (watched == TextVol || watched == TimeEdit[0] || watched == TimeEdit[1] ||
                watched == TimeEdit[2])) {
        // Only digits and Backspace go into the number boxes; selecting, copying and
        // cutting their text stays possible.
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString typed = key->text();
        const bool editKey = key->matches(QKeySequence::SelectAll) ||
                             key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut);
        if (!typed.isEmpty() && !editKey) {
            const QChar c = typed.at(0);
            const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
            if (!digit && c != QChar(8)) {
                PlayWave(Sound::Click);
                return true;
            }
        }
    }
    return SkinnedWindow::eventFilter(watched, event);
}

void FormOption::Register_Paint(int page)
{
    m_currentPage = page;
    setWindowTitle(text(132).remove(QRegularExpression(QStringLiteral("&(?!&)"))));
    auto set = [](auto *w, int32_t id) { w->setText(text(id)); };
    switch (page) {
    case 0:
        Frame[9]->setTitle(text(130));
        set(CheckAuto, 1009);
        set(CheckProto, 1010);
        set(CheckSound, 1011);
        set(chkLoadTipsAtStartup, 1012);
        set(CheckSlowCpu, 1042);
        Frame[8]->setTitle(text(1013));
        set(Check_Status[0], 1014);
        set(Check_Status[1], 1015);
        set(Check_anim, 1016);
        set(Check_CPU, 1017);
        Frame[10]->setTitle(text(1018));
        set(lblLangID[0], 1019);
        set(lblLangID[1], 1);
        set(CmdLangID, 1020);
        break;
    case 1:
        set(Bef_MailEdit[0], 1097);
        set(Bef_MailEdit[1], 1023);
        set(Bef_MailEdit[2], 1024);
        set(CheckEMail, 1025);
        set(Label5[5], 1026);
        set(Label5[6], 1021);
        set(Label5[7], 1027);
        set(Label7, 1030);
        break;
    case 2:
        set(CheckATime, 1032);
        CheckATime->adjustSize();
        set(Option2[1], 1033);
        set(Option2[0], 1034);
        set(Option4[0], 1035);
        set(Option4[1], 1036);
        set(LabelTimeServer[5], 1037);
        LabelTimeServer[4]->setText(AppResources().sprintf(1001, {ComboTimeServer->count()}));
        set(LabelTimeServer[0], 1038);
        set(LabelTimeServer[1], 1039);
        set(LabelTimeServer[3], 1040);
        ComboTimeServer_Click();
        set(LabelTimeServer[2], 1041);
        break;
    case 3:
        set(Label6[0], 1059);
        set(Label6[1], 1059);
        Frame[6]->setTitle(text(1050));
        set(Check_Leerlauf[0], 1051);
        set(OptionWarnung[1], 1052);
        set(OptionWarnung[2], 1053);
        set(OptionWarnung[0], 1054);
        set(Command1, 1055);
        set(CheckReset, 1056);
        Frame[4]->setTitle(text(1057));
        set(Check_Leerlauf[1], 1058);
        set(Label8, 1090);
        set(Check_Shutdown[0], 1091);
        set(Check_Shutdown[1], 1092);
        set(Check_Shutdown[2], 1093);
        break;
    case 4:
        Frame[1]->setTitle(text(1070));
        set(Label4[1], 1071);
        set(Label4[0], 1072);
        fillSchemeAndLedLists();
        Frame[5]->setTitle(text(1075));
        set(Label3, 1076);
        Combo_Speed->setItemText(0, text(1077));
        Frame[3]->setTitle(text(1078));
        break;
    case 5:
        FrameAlarm[0]->setTitle(text(1080));
        set(CheckAlarmProv, 1081);
        FrameVol[0]->setTitle(text(1082));
        set(OptionAlarmVol[0], 1083);
        FrameVol[1]->setTitle(text(1084));
        set(OptionAlarmTime[0], 1083);
        set(LabelAlarm[1], 50);
        set(LabelAlarm[3], 52);
        set(LabelAlarm[4], 54);
        FrameAlarm[1]->setTitle(text(40));
        set(OptionAlarmArt[0], 1085);
        set(OptionAlarmArt[1], 1086);
        set(OptionAlarmArt[2], 1087);
        break;
    case 6:
        for (int i = 0; i < 3; ++i)
            set(Label9[size_t(i)], 1094 + i);
        break;
    case 7:
        set(Option3[0], 1088);
        set(Option3[1], 1089);
        break;
    default:
        break;
    }
    RegisterPaint(this);
}

// Fills the scheme and LED lists from their language texts, keeping their positions.
void FormOption::fillSchemeAndLedLists()
{
    for (QComboBox *combo : {Combo_Schema, Combo_LED}) {
        const int kept = combo->currentIndex();
        {
            const QSignalBlocker quiet(combo);
            combo->clear();
            const QStringList lines = text(combo == Combo_Schema ? 1073 : 1074)
                                          .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            for (const QString &line : lines)
                combo->addItem(line, line.left(1).toInt() - 1);
            if (combo == Combo_Schema)
                combo->model()->sort(0);
            combo->setCurrentIndex(-1);
        }
        if (kept >= 0 && kept < combo->count())
            combo->setCurrentIndex(kept);
    }
}

void FormOption::CmdLangID_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QPointer<FormOption> alive(this);
    const QString file = SelectLanguage(false);
    if (!alive) {
        QApplication::restoreOverrideCursor();
        return;
    }
    if (!file.isEmpty() && file != NotSetMarker) {
        // The chosen library replaces the loaded one only once it is known to load.
        Resources trial;
        trial.Load(file);
        if (trial.isLoaded())
            AppResources().Load(file);
    }
    const int32_t number = LanguageNumber(AppResources());
    LanguageIndex() = number > 0 ? number : 3;
    WriteSetting(QStringLiteral("Global"), QStringLiteral("LangID"), LanguageIndex());
    Register_Paint(0);
    RegisterInit(this, int16_t(m_currentPage), text(1000));
    Bef_exit[0]->setText(text(11));
    Bef_exit[1]->setText(text(10));
    Bef_exit[2]->setText(text(12));
    if (Main *m = Main::instance())
        m->createMainMenu();
    if (FormAnzeige1 *status = FormAnzeige1::current())
        status->Statusfenster_INIT();
    PaintCaption();
    QApplication::restoreOverrideCursor();
}

void FormOption::Option3_Click(int index)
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

// ---- General, clock, idle and display pages ----

void FormOption::Check_Status_Click(int index)
{
    const bool on = Check_Status[size_t(index)]->isChecked();
    if (index == 1) {
        PendingSettings.StatusTOP = on;
        return;
    }
    PendingSettings.StatusON = on;
    for (QWidget *w : {static_cast<QWidget *>(Check_Status[1]), static_cast<QWidget *>(Check_anim),
                       static_cast<QWidget *>(Check_CPU)})
        w->setEnabled(on);
}

void FormOption::CheckATime_Click()
{
    const bool on = CheckATime->isChecked();
    for (QRadioButton *b : {Option2[0], Option2[1], Option4[0], Option4[1]})
        b->setEnabled(on);
}

void FormOption::ComboTimeServer_Click()
{
    const int i = ComboTimeServer->currentIndex();
    if (i < 0) {
        for (QLabel *l : LabelServerWert)
            l->clear();
        return;
    }
    const QString section = QStringLiteral("Listen\\TimeServer\\") +
                            QString::number(ComboTimeServer->itemData(i).toInt());
    LabelServerWert[0]->setText(ReadSetting(section, QStringLiteral("HostURL")));
    LabelServerWert[1]->setText(ReadSetting(section, QStringLiteral("HostIP")));
    LabelServerWert[2]->setText(ReadSetting(section, QStringLiteral("Name")));
    bool numeric = false;
    const double type = ReadSetting(section, QStringLiteral("Type")).trimmed().toDouble(&numeric);
    const bool utc = numeric && type == 0;
    LabelServerWert[3]->setText(text(utc ? 1004 : 1003));
    // A colour of its palette: a style sheet would also give the label the desktop's font.
    QPalette pal = LabelServerWert[3]->palette();
    pal.setColor(QPalette::WindowText, utc ? QColor(0, 0, 128) : QColor(128, 0, 0));
    LabelServerWert[3]->setPalette(pal);
}

void FormOption::Check_Leerlauf_Click(int index)
{
    const bool on = Check_Leerlauf[size_t(index)]->isChecked();
    UpDown1[size_t(index)]->setEnabled(on);
    if (index == 0) {
        for (QRadioButton *b : OptionWarnung)
            b->setEnabled(on);
        if (!on)
            UpDown1[1]->setMinimum(1);
    } else {
        for (QRadioButton *b : Check_Shutdown)
            b->setEnabled(on);
        Label6[1]->setEnabled(on);
    }
    if (on)
        UpDown1_Change();
}

void FormOption::UpDown1_Change()
{
    if (Check_Leerlauf[0]->isChecked() && Check_Leerlauf[1]->isChecked())
        UpDown1[1]->setMinimum(UpDown1[0]->value() + 1);
}

void FormOption::OptionWarnung_Click(int index)
{
    Command1->setVisible(index != 0);
}

void FormOption::Command1_Click()
{
    if (OptionWarnung[1]->isChecked())
        PlayWave(Sound::IdleWarning);
    else if (OptionWarnung[2]->isChecked())
        PlayWave(Sound::Click);
}

void FormOption::Combo_Schema_Click()
{
    const int i = Combo_Schema->currentIndex();
    if (i < 0)
        return;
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
    PendingSettings.StatusCOLOR = int16_t(i + 1);
}

void FormOption::Combo_LED_Click()
{
    const int i = Combo_LED->currentIndex();
    if (i < 0)
        return;
    PendingSettings.LEDColor = int16_t(Combo_LED->itemData(i).toInt());
    if (PendingSettings.LEDColor >= 0 && PendingSettings.LEDColor < 5)
        Image1->setPixmap(LED1[size_t(PendingSettings.LEDColor)]->pixmap());
}

// ---- Mail page ----

namespace {

// The list line of the account at position p: its name, its position and its mark, which
// the line also keeps to tell a change of the mark from other changes.
QListWidgetItem *addAccountItem(QListWidget *list, const clsKonto &a, int32_t p)
{
    auto *item = new QListWidgetItem(a.Bezeichnung);
    item->setData(Qt::UserRole, p);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(a.PopEin ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::UserRole + 1, item->checkState());
    list->addItem(item);
    return item;
}

void showState(QLabel *label, bool good, int32_t goodText, int32_t badText)
{
    label->setText(text(good ? goodText : badText));
    label->setStyleSheet(good ? QStringLiteral("color: rgb(0, 128, 0)")
                              : QStringLiteral("color: rgb(128, 0, 0)"));
}

} // namespace

void FormOption::Bef_MailEdit_Click(int index)
{
    if (index == 1) {
        QListWidgetItem *item = List1->currentItem();
        if (!item || !item->isSelected())
            return;
        const int32_t p = item->data(Qt::UserRole).toInt();
        const QPointer<FormOption> alive(this);
        if (ShowMsgBox(AppResources().sprintf(1060, {item->text()}),
                       MsgBoxCode::OkCancel | MsgBoxCode::Exclamation, text(1023),
                       0) != MsgBoxCode::Ok ||
            !stillOpen(alive))
            return;
        MailAccounts().Remove(p);
        {
            const QSignalBlocker quiet(List1);
            delete List1->takeItem(List1->row(item));
            for (int r = 0; r < List1->count(); ++r) {
                QListWidgetItem *other = List1->item(r);
                const int32_t q = other->data(Qt::UserRole).toInt();
                if (q > p)
                    other->setData(Qt::UserRole, q - 1);
            }
            List1->setCurrentRow(-1);
            List1->clearSelection();
        }
        List1_Click();
        List1->repaint();
        return;
    }
    QListWidgetItem *selected = List1->currentItem();
    int32_t p = index == 2 && selected && selected->isSelected()
                    ? selected->data(Qt::UserRole).toInt()
                    : MailAccounts().Count() + 1;
    MailIndex->setText(QString::number(p));
    QPointer<FormOption> alive(this);
    FormKontoEigenschaften::Show(MailIndex, this);
    // The dialog is a window of its own: only this window's controls are switched off.
    picBody->setEnabled(false);
    picCaption->setEnabled(false);
    QEventLoop wait;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &wait, [&] {
        if (!AccountDialogOpen() || !stillOpen(alive))
            wait.quit();
    });
    poll.start(20);
    if (AccountDialogOpen())
        wait.exec();
    if (!stillOpen(alive))
        return;
    picBody->setEnabled(true);
    picCaption->setEnabled(true);
    raise();
    activateWindow();
    p = MailIndex->text().trimmed().toInt();
    if (p <= 0 || p > MailAccounts().Count())
        return;
    const clsKonto &a = MailAccounts().Item(p);
    if (p > List1->count()) {
        QListWidgetItem *item = nullptr;
        {
            const QSignalBlocker quiet(List1);
            item = addAccountItem(List1, a, p);
        }
        List1->setCurrentItem(item);
    } else {
        for (int r = 0; r < List1->count(); ++r) {
            QListWidgetItem *item = List1->item(r);
            if (item->data(Qt::UserRole).toInt() != p)
                continue;
            if (item == List1->currentItem() && item->isSelected())
                List1_Click();
            else
                List1->setCurrentItem(item);
            break;
        }
    }
    List1->repaint();
}

void FormOption::List1_Click()
{
    QListWidgetItem *item = List1->currentItem();
    if (!item || !item->isSelected()) {
        Label5[3]->hide();
        Label5[4]->hide();
        return;
    }
    showAccountState(item);
    Label5[3]->show();
    Label5[4]->show();
}

void FormOption::showAccountState(QListWidgetItem *item)
{
    const int32_t p = item->data(Qt::UserRole).toInt();
    if (p < 1 || p > MailAccounts().Count())
        return;
    const clsKonto &a = MailAccounts().Item(p);
    if (item->text() != a.Bezeichnung) {
        const QSignalBlocker quiet(List1);
        item->setText(a.Bezeichnung);
    }
    showState(Label5[3], a.PopVerify && a.PopEin, 1005, 1006);
    showState(Label5[4], a.PopVerify, 1007, 1008);
}

void FormOption::List1_ItemCheck(QListWidgetItem *item)
{
    // Only a change of the check mark counts; the item keeps the mark it showed last.
    if (item->data(Qt::UserRole + 1).toInt() == item->checkState())
        return;
    {
        const QSignalBlocker quiet(List1);
        item->setData(Qt::UserRole + 1, item->checkState());
    }
    ColKonto &accounts = MailAccounts();
    for (int32_t i = 1; i <= accounts.Count(); ++i) {
        clsKonto &a = accounts.Item(i);
        if (a.Bezeichnung != item->text())
            continue;
        a.PopEin = item->checkState() == Qt::Checked;
        showState(Label5[3], a.PopVerify && a.PopEin, 1005, 1006);
        return;
    }
}

void FormOption::CheckEMail_Click()
{
    if (!CheckEMail->isChecked() && isVisible() && !m_loading)
        ShowMsgBox(AppResources().sprintf(1002, {Text1[2]->text()}), MsgBoxCode::Information,
                   QStringLiteral("BRONTEL"), 0);
}

void FormOption::ProvCombo_Click()
{
    const QString chosen = ProvCombo->currentText();
    bool found = false;
    QString saved;
    if (ProvCombo->currentIndex() >= 0) {
        RASEngine &ras = rasEngine();
        const int16_t count = ras.PhoneEntries().Count();
        for (int16_t i = 0; i < count && !found; ++i) {
            const auto entry = ras.PhoneEntries(i);
            if (entry->Entryname() == chosen) {
                found = true;
                saved = entry->Password();
            }
        }
    }
    const bool ask = found && saved.isEmpty();
    for (QWidget *w : {static_cast<QWidget *>(Label5[7]), static_cast<QWidget *>(Label5[6]),
                       static_cast<QWidget *>(EMailText)})
        w->setVisible(ask);
    if (!ask)
        return;
    const QString stored = ReadSetting(QStringLiteral("Compatibility"), chosen);
    EMailText->setText(stored == NotSetMarker ? QString()
                                              : ScramblePassword(stored, MailAccounts().PROVIDER));
}

// ---- Limits page ----

AlarmLimitRecord *FormOption::selectedRecord()
{
    const int k = ComboProv->currentIndex();
    return k >= 0 && k < DialogAlarmLimits.size() ? &DialogAlarmLimits[k] : nullptr;
}

void FormOption::ComboProv_Click()
{
    const AlarmLimitRecord *r = selectedRecord();
    if (!r)
        return;
    const LimitsView::Shown v = LimitsView::show(*r, LimitsView::kiloFactor());
    m_showingRecord = true;
    CheckAlarmProv->setChecked(v.alarm);
    OptionAlarmVol[v.volumeLimit ? 1 : 0]->setChecked(true);
    {
        const QSignalBlocker quiet(ComboME);
        ComboME->setCurrentIndex(v.unit);
    }
    TextVol->setText(v.volume);
    OptionAlarmTime[v.timeLimit ? 1 : 0]->setChecked(true);
    for (int i = 0; i < 3; ++i)
        TimeEdit[size_t(i)]->setText(v.time[size_t(i)]);
    selectOption(OptionAlarmArt, v.warning);
    m_showingRecord = false;
    // The enable rules hold also where no value changed.
    for (QRadioButton *b : OptionAlarmArt)
        b->setEnabled(CheckAlarmProv->isChecked());
    TextVol->setEnabled(OptionAlarmVol[1]->isChecked());
    ComboME->setEnabled(OptionAlarmVol[1]->isChecked());
    for (int i = 0; i < 3; ++i)
        UpDown2[size_t(i)]->setEnabled(OptionAlarmTime[1]->isChecked());
}

void FormOption::CheckAlarmProv_Click()
{
    const bool on = CheckAlarmProv->isChecked();
    for (QRadioButton *b : OptionAlarmArt)
        b->setEnabled(on);
    if (AlarmLimitRecord *r = selectedRecord(); r && !m_showingRecord)
        r->AlarmActiv = on;
}

void FormOption::OptionAlarmArt_Click()
{
    AlarmLimitRecord *r = selectedRecord();
    const int i = selectedOption(OptionAlarmArt);
    if (r && i >= 0 && !m_showingRecord)
        LimitsView::applyWarning(*r, i);
}

void FormOption::OptionAlarmVol_Click()
{
    const bool on = OptionAlarmVol[1]->isChecked();
    TextVol->setEnabled(on);
    ComboME->setEnabled(on);
    if (AlarmLimitRecord *r = selectedRecord(); r && !m_showingRecord) {
        r->VolActiv = on;
        alarmBoxFollowsLimits();
    }
}

void FormOption::OptionAlarmTime_Click()
{
    const bool on = OptionAlarmTime[1]->isChecked();
    for (UpDown *u : UpDown2)
        u->setEnabled(on);
    if (AlarmLimitRecord *r = selectedRecord(); r && !m_showingRecord) {
        r->ZeitActiv = on;
        alarmBoxFollowsLimits();
    }
}

void FormOption::alarmBoxFollowsLimits()
{
    CheckAlarmProv->setChecked(OptionAlarmVol[1]->isChecked() || OptionAlarmTime[1]->isChecked());
    CheckAlarmProv_Click();
}

void FormOption::TextVol_Change()
{
    if (AlarmLimitRecord *r = selectedRecord(); r && !m_showingRecord)
        LimitsView::applyVolume(*r, TextVol->text(), ComboME->currentIndex(),
                                LimitsView::kiloFactor(), true);
}

void FormOption::ComboME_Click()
{
    if (AlarmLimitRecord *r = selectedRecord(); r && !m_showingRecord)
        LimitsView::applyVolume(*r, TextVol->text(), ComboME->currentIndex(),
                                LimitsView::kiloFactor(), false);
}

void FormOption::TimeEdit_Change(int index)
{
    if (m_timeBusy)
        return;
    m_timeBusy = true;
    QLineEdit *box = TimeEdit[size_t(index)];
    const QString clamped = LimitsView::clampTimeBox(index, box->text());
    if (clamped != box->text())
        box->setText(clamped);
    if (AlarmLimitRecord *r = selectedRecord(); r && !m_showingRecord)
        LimitsView::applyTime(*r, {TimeEdit[0]->text(), TimeEdit[1]->text(), TimeEdit[2]->text()});
    m_timeBusy = false;
}

// ---- Loading ----

namespace {

void setBox(QCheckBox *box, bool on)
{
    box->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    box->setTristate(false);
}

} // namespace

void FormOption::Einstellungen_laden()
{
    RunningSettingsData &s = RunningSettings();
    ColKonto &accounts = MailAccounts();
    const QString defaultEntry = DefaultDialEntry();

    setBox(chkLoadTipsAtStartup,
           ReadNumber(QStringLiteral("Optionen"), QStringLiteral("Tipps"), 1, 3).toInt() != 0);

    if (ComboProv->count() > 0) {
        DialogAlarmLimits.clear();
        for (int i = 0; i < ComboProv->count(); ++i)
            DialogAlarmLimits.append(AlarmLimitRecord{ComboProv->itemText(i)});
        for (int i = 0; i < ComboProv->count(); ++i) {
            DialogAlarmLimits[i] = LoadAlarmLimit(ComboProv->itemText(i));
            if (ComboProv->itemText(i) == defaultEntry)
                ComboProv->setCurrentIndex(i);
        }
    }

    setBox(CheckATime, s.ATime);
    selectOption(Option2, s.ATimeOption);
    selectOption(Option4, s.ATimeOption2);

    {
        const QSignalBlocker quiet(ComboTimeServer);
        FillTimeServerCombo(ComboTimeServer);
    }
    ComboTimeServer_Click();
    LabelTimeServer[4]->setText(AppResources().sprintf(1001, {ComboTimeServer->count()}));

    {
        const QSignalBlocker quiet(List1);
        List1->clear();
        for (int32_t i = 1; i <= accounts.Count(); ++i)
            addAccountItem(List1, accounts.Item(i), i);
        List1->setCurrentRow(-1);
        List1->clearSelection();
    }
    Label5[3]->hide();
    Label5[4]->hide();

    setBox(CheckEMail, !accounts.OFFLINE);
    UpDown1[2]->setValue(accounts.Interval);

    int provider =
        ProvCombo->findText(accounts.PROVIDER, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (provider < 0)
        provider = ProvCombo->findText(defaultEntry, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ProvCombo->setCurrentIndex(provider);

    s.LeerLaufMSG_ZEIT1 = int16_t(
        std::clamp<int32_t>(s.LeerLaufMSG_ZEIT1, UpDown1[0]->minimum(), UpDown1[0]->maximum()));
    UpDown1[0]->setValue(s.LeerLaufMSG_ZEIT1);
    setBox(Check_Leerlauf[0], s.LeerLaufMSG_ON);
    selectOption(OptionWarnung, s.LeerLaufMSG_TON);
    // Saved with the page, so shown from the running copy too: else the next save would
    // turn it back on.
    setBox(CheckReset, s.LeerlaufRESET);

    int32_t off =
        std::clamp<int32_t>(s.LeerlaufOFF_ZEIT, UpDown1[1]->minimum(), UpDown1[1]->maximum());
    if (s.LeerLaufMSG_ZEIT1 > off && Check_Leerlauf[0]->isChecked())
        off = s.LeerLaufMSG_ZEIT1 + 1;
    UpDown1[1]->setValue(off);
    s.LeerlaufOFF_ZEIT = int16_t(UpDown1[1]->value());
    setBox(Check_Leerlauf[1], s.LeerlaufOFF_ON);
    // Ticking the switch may raise the disconnect minutes above the warning minutes.
    s.LeerlaufOFF_ZEIT = int16_t(UpDown1[1]->value());

    selectOption(
        Check_Shutdown,
        ReadNumber(QStringLiteral("Global"), QStringLiteral("DisConnectRun"), 0, 3).toInt());

    setBox(CheckSound, s.SoundOn);
    CheckSound->setEnabled(WaveOutputAvailable());
    setBox(CheckProto, s.Bericht);
    setBox(Check_CPU, s.AnzCPU);

    PendingSettings.StatusON = s.StatusON;
    setBox(Check_Status[0], PendingSettings.StatusON);
    PendingSettings.StatusTOP = s.StatusTOP;
    setBox(Check_Status[1], PendingSettings.StatusTOP);
    PendingSettings.StatusANIM = s.StatusANIM;
    setBox(Check_anim, PendingSettings.StatusANIM);
    PendingSettings.SlowCPU = s.SlowCPU;
    setBox(CheckSlowCpu, PendingSettings.SlowCPU);

    PendingSettings.mod1000 = s.mod1000;
    Option1[PendingSettings.mod1000 ? 1 : 0]->setChecked(true);

    PendingSettings.ModemSpeed = s.ModemSpeed;
    const int speed = Combo_Speed->findData(PendingSettings.ModemSpeed);
    if (speed >= 0)
        Combo_Speed->setCurrentIndex(speed);

    if (Combo_Schema->count() == 0)
        fillSchemeAndLedLists();
    PendingSettings.StatusCOLOR = int16_t(s.StatusCOLOR);
    if (PendingSettings.StatusCOLOR >= 1 && PendingSettings.StatusCOLOR <= Combo_Schema->count())
        Combo_Schema->setCurrentIndex(PendingSettings.StatusCOLOR - 1);

    PendingSettings.LEDColor = int16_t(s.LEDColor);
    const int led = Combo_LED->findData(int(PendingSettings.LEDColor));
    if (led >= 0)
        Combo_LED->setCurrentIndex(led);

    setBox(CheckAuto, AutoStart());
}

// ---- Saving ----

namespace {

const QString kGlobal = QStringLiteral("Global");
const QString kCompat = QStringLiteral("Compatibility");

void writeNumber32(const QString &section, const QString &name, int32_t value)
{
    cRegistry reg(RegRoot::CurrentUser, SettingsKey(section), name);
    reg.setValueType(RegType::Dword);
    reg.setValue(value);
}

} // namespace

void FormOption::writeSettings()
{
    for (const AlarmLimitRecord &r : std::as_const(DialogAlarmLimits)) {
        const QString section = AlarmLimitSection(r.Name);
        WriteSetting(section, QStringLiteral("AlarmActiv"), r.AlarmActiv);
        WriteSetting(section, QStringLiteral("VolActiv"), r.VolActiv);
        WriteSetting(section, QStringLiteral("vol"), r.vol);
        WriteSetting(section, QStringLiteral("ZeitActiv"), r.ZeitActiv);
        WriteSetting(section, QStringLiteral("Zeit"), r.Zeit);
        WriteSetting(section, QStringLiteral("Warnung"), r.Warnung);
    }

    // The mail key is deleted and written again; the NT family deletes no key with subkeys.
    cRegistry mail(RegRoot::CurrentUser, SettingsKey(kMailAccountsSection));
    if (WinVersion() > 3) {
        QStringList names;
        int32_t count = 0;
        mail.EnumerateSections(names, count);
        for (const QString &name : std::as_const(names)) {
            cRegistry sub(RegRoot::CurrentUser,
                          SettingsKey(kMailAccountsSection) + QLatin1Char('\\') + name);
            if (sub.KeyExists())
                sub.DeleteKey();
        }
    }
    if (mail.KeyExists())
        mail.DeleteKey();
    writeNumber32(kMailAccountsSection, QStringLiteral("OFFLINE"),
                  CheckEMail->isChecked() ? 0 : -1);
    writeNumber32(kMailAccountsSection, QStringLiteral("Zeit"), UpDown1[2]->value());
    WriteText(kMailAccountsSection, QStringLiteral("PROVIDER"), ProvCombo->currentText());
    const ColKonto &accounts = MailAccounts();
    for (int32_t i = 1; i <= accounts.Count(); ++i) {
        const clsKonto &a = accounts.Item(i);
        const QString sub = kMailAccountsSection + QLatin1Char('\\') + a.Bezeichnung;
        writeNumber32(sub, QStringLiteral("ON"), a.PopEin ? -1 : 0);
        writeNumber32(sub, QStringLiteral("OK"), a.PopVerify ? -1 : 0);
        WriteText(sub, QStringLiteral("USER"), a.UserName);
        WriteText(sub, QStringLiteral("PASS"), a.UserPass);
        WriteText(sub, QStringLiteral("Server"), a.PopServer);
        writeNumber32(sub, QStringLiteral("Port"), a.PopPort);
    }

    AutoStart(CheckAuto->isChecked());

    const RunningSettingsData &s = RunningSettings();
    const int warningSound = selectedOption(OptionWarnung);
    WriteSetting(kCompat, QStringLiteral("LeerLaufMSG.ON"), Check_Leerlauf[0]->isChecked());
    WriteSetting(kCompat, QStringLiteral("LeerLaufMSG.ZEIT1"), UpDown1[0]->value());
    WriteSetting(kCompat, QStringLiteral("LeerLaufMSG.TON"),
                 warningSound >= 0 ? warningSound : int(s.LeerLaufMSG_TON));
    WriteSetting(kCompat, QStringLiteral("LeerlaufOFF.ON"), Check_Leerlauf[1]->isChecked());
    WriteSetting(kCompat, QStringLiteral("LeerlaufOFF.ZEIT"), UpDown1[1]->value());
    WriteSetting(kCompat, QStringLiteral("LeerlaufOFF.TON"), 0);
    WriteSetting(kCompat, QStringLiteral("LeerlaufRESET"), CheckReset->isChecked());

    const int action = selectedOption(Check_Shutdown);
    if (action >= 0)
        writeNumber32(kGlobal, QStringLiteral("DisConnectRun"), action);

    const int when = selectedOption(Option2);
    const int often = selectedOption(Option4);
    const int server = ComboTimeServer->currentIndex();
    WriteSetting(kGlobal, QStringLiteral("ATime"), CheckATime->isChecked());
    WriteSetting(kGlobal, QStringLiteral("ATimeOption"), when >= 0 ? when : int(s.ATimeOption));
    WriteSetting(kGlobal, QStringLiteral("ATimeOption2"), often >= 0 ? often : int(s.ATimeOption2));
    WriteSetting(kGlobal, QStringLiteral("ATimerServer"),
                 server >= 0 ? ComboTimeServer->itemData(server).toInt() : int(s.ATimerServer));

    const Pending &p = PendingSettings;
    WriteSetting(kGlobal, QStringLiteral("SoundOn"), CheckSound->isChecked());
    WriteSetting(kGlobal, QStringLiteral("Bericht"), CheckProto->isChecked());
    WriteSetting(kGlobal, QStringLiteral("StatusON"), p.StatusON);
    WriteSetting(kGlobal, QStringLiteral("StatusTOP"), p.StatusTOP);
    WriteSetting(kGlobal, QStringLiteral("mod1000"), p.mod1000);
    WriteSetting(kGlobal, QStringLiteral("StatusANIM"), p.StatusANIM);
    WriteSetting(kGlobal, QStringLiteral("ModemSpeed"), p.ModemSpeed);
    WriteSetting(kGlobal, QStringLiteral("SlowCPU"), p.SlowCPU);
    WriteSetting(kGlobal, QStringLiteral("StatusCOLOR"), int(p.StatusCOLOR));
    WriteSetting(kGlobal, QStringLiteral("LEDColor"), int(p.LEDColor));
    WriteSetting(kGlobal, QStringLiteral("AnzCPU"), Check_CPU->isChecked());
}

void FormOption::applySettings()
{
    AppState &app = appState();
    RunningSettingsData &s = app.RunningSettings;
    ColKonto &accounts = app.MailAccounts;
    accounts.OFFLINE = !CheckEMail->isChecked();
    accounts.Interval = UpDown1[2]->value();
    accounts.PROVIDER = ProvCombo->currentText();

    s.LeerLaufMSG_ON = Check_Leerlauf[0]->isChecked();
    s.LeerLaufMSG_ZEIT1 = int16_t(UpDown1[0]->value());
    if (const int i = selectedOption(OptionWarnung); i >= 0)
        s.LeerLaufMSG_TON = int16_t(i);
    s.LeerlaufOFF_ON = Check_Leerlauf[1]->isChecked();
    s.LeerlaufOFF_ZEIT = int16_t(UpDown1[1]->value());
    s.LeerlaufOFF_TON = 0;
    s.LeerlaufRESET = CheckReset->isChecked();

    s.ATime = CheckATime->isChecked();
    if (const int i = selectedOption(Option2); i >= 0)
        s.ATimeOption = int16_t(i);
    if (const int i = selectedOption(Option4); i >= 0)
        s.ATimeOption2 = int16_t(i);
    if (const int i = ComboTimeServer->currentIndex(); i >= 0)
        s.ATimerServer = int16_t(ComboTimeServer->itemData(i).toInt());

    const Pending &p = PendingSettings;
    s.SoundOn = CheckSound->isChecked();
    s.Bericht = CheckProto->isChecked();
    s.StatusON = p.StatusON;
    s.StatusTOP = p.StatusTOP;
    s.mod1000 = p.mod1000;
    s.StatusANIM = p.StatusANIM;
    s.ModemSpeed = p.ModemSpeed;
    s.SlowCPU = p.SlowCPU;
    s.StatusCOLOR = p.StatusCOLOR;
    SetLedScheme(p.StatusCOLOR);
    s.LEDColor = p.LEDColor;
    const bool cpuBefore = s.AnzCPU;
    s.AnzCPU = Check_CPU->isChecked();

    if (app.StatusWindowOpen && s.AnzCPU != cpuBefore)
        if (FormAnzeige1 *status = FormAnzeige1::current())
            status->REGIONEN();
    if (Main *m = Main::instance())
        m->loadDigitImages();
    if (app.StatusWindowOpen && !s.StatusON)
        if (FormAnzeige1 *status = FormAnzeige1::current())
            status->close();
    if (!app.StatusWindowOpen && s.StatusON && app.OnlineFlag)
        FormAnzeige1::Show(serviceMainWindow());
    QCoreApplication::processEvents();
    if (app.StatusWindowOpen)
        if (FormAnzeige1 *status = FormAnzeige1::current())
            status->Statusfenster_INIT();
}

bool FormOption::Einstellungen_sichern()
{
    // An account name that is no key of its own would lose accounts: nothing is written.
    const ColKonto &accounts = MailAccounts();
    for (int32_t i = 1; i <= accounts.Count(); ++i) {
        const QString refusal = AccountNameRefusal(accounts, accounts.Item(i).Bezeichnung, i);
        if (!refusal.isEmpty()) {
            ShowMsgBox(refusal, MsgBoxCode::Exclamation, QStringLiteral("BRONTEL"), 0);
            return false;
        }
    }
    // Every write lands, or none: a failure leaves the store as it was.
    try {
        RegistryTransaction all;
        writeSettings();
        if (!all.commit()) {
            ShowMsgBox(text(1106) + QStringLiteral("\r\n\r\n") +
                           RegistryStore::instance().lastError(),
                       MsgBoxCode::Critical, QStringLiteral("BRONTEL"), 0);
            return false;
        }
    } catch (...) {
        showHandlerError(QStringLiteral("Option - Einstellungen_sichern"));
        return false;
    }
    applySettings();
    return true;
}

// ---- Start lists ----

namespace {

QString listFolder(int16_t n)
{
    return StartListFolder(n) + QLatin1Char('/');
}

} // namespace

void FormOption::StartList_Refresh(int16_t n)
{
    if (n < 0 || n > 2)
        return;
    StartListView *view = lvwIcons[size_t(n)];
    view->clear();
    for (const QString &path : StartListShownEntries(StartListFolder(n))) {
        const QString name = GetFileDisplayName(path);
        // One image per display name, kept while the dialog is open.
        if (!m_icons.contains(name)) {
            m_icons.insert(
                name, {GetFileIconPicture(path, 2).icon(), GetFileIconPicture(path, 1).icon()});
            m_iconDates.insert(name, GetFileDateText(path));
        }
        const auto &icons = m_icons[name];
        view->addItem({path, name, icons.first, icons.second, m_iconDates.value(name)});
    }
    view->show();
    view->tag = listFolder(n);
}

void FormOption::startListPressed(int16_t n, Qt::MouseButton button, int row, const QPoint &global)
{
    m_listButton = button;
    ListStartIndex->setText(QString::number(n));
    if (button != Qt::RightButton)
        return;
    const bool onEntry = row >= 0;
    for (mnu_FO::Item item : {mnu_FO::Open, mnu_FO::Edit, mnu_FO::Delete})
        m_menu.setEnabled(item, onEntry);
    CurrentStartEntry = onEntry ? lvwIcons[size_t(n)]->itemPath(row) : QString();
    QPointer<FormOption> alive(this);
    popupStartListMenu(global, n);
    if (!alive)
        return;
    CurrentStartEntry.clear();
    m_listButton = Qt::NoButton;
}

void FormOption::StartListEntry_Add(int16_t index)
{
    if (index < 0 || index > 2)
        return;
    QPointer<FormOption> alive(this);
    try {
        const QString folder = StartListFolder(index);
        if (!QFileInfo(folder).isDir() && !MakePath(folder))
            throw std::runtime_error("folder");
        auto *dialog = new NewLauncherDialog(folder, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QEventLoop wait;
        connect(dialog, &QDialog::finished, &wait, &QEventLoop::quit);
        // Destroyed unfinished: with this window, closed meanwhile.
        connect(dialog, &QObject::destroyed, &wait, &QEventLoop::quit);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
        wait.exec();
    } catch (...) {
        const int32_t number = currentErrorNumber();
        ShowMsgBox(ErrorText(number, QStringLiteral("Option - AddListEntryError")),
                   MsgBoxCode::OkOnly, QStringLiteral("BRONTEL"), 0);
        return;
    }
    if (stillOpen(alive))
        StartList_Refresh(index);
}

void FormOption::StartListEntry_Del(int16_t index)
{
    if (CurrentStartEntry.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QPointer<FormOption> alive(this);
    ShellDelete(CurrentStartEntry, true, true, true, false, true, nullptr);
    QApplication::restoreOverrideCursor();
    if (alive)
        StartList_Refresh(index);
}

void FormOption::StartListEntry_Edit(int16_t index, int16_t verb)
{
    Q_UNUSED(index);
    if (!CurrentStartEntry.isEmpty())
        StartProgramm(CurrentStartEntry,
                      verb == 0 ? QStringLiteral("open") : QStringLiteral("properties"));
}

void FormOption::startListDropped(int16_t n, const QStringList &paths, bool copy)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList failed;
    StartListTransfer(paths, StartListFolder(n), copy, &failed);
    QCoreApplication::processEvents();
    QApplication::restoreOverrideCursor();
    StartList_Refresh(n);
    if (!failed.isEmpty())
        ShowMsgBox(text(1107) + QStringLiteral("\r\n") + failed.join(QStringLiteral("\r\n")),
                   MsgBoxCode::Exclamation, QStringLiteral("BRONTEL"), 0);
}
