/*
 * Runs the time tools window: a live comparison of the computer's clock with a server's, a single
 * query of a chosen server, a world map with a city clock, and the zone and daylight-saving dates.
 * The constructor places and connects the widgets; Activate writes the captions, and onLoad fills
 * the lists, asks the server when online and starts the timer that repeats the query. Picking a
 * city or year leads to CityShow, which feeds the map and its clock. Queries run the event loop
 * and the window can be destroyed meanwhile, so a QPointer is checked after them.
 */
#include "FormTime.h"

#include "AutoSync.h"
#include "CityMap.h"
#include "CityTime.h"
#include "DaytimeClient.h"
#include "Internet.h"
#include "TimeServers.h"

#include "dialup/OnlineTest.h"
#include "platform/store/RegistryValue.h"
#include "platform/system/TimeZoneInformation.h"
#include "platform/system/TimerObject.h"
#include "services/AppState.h"
#include "services/DateValue.h"
#include "services/ListImport.h"
#include "services/MsgBoxCodes.h"
#include "services/NumberText.h"
#include "services/ProgramError.h"
#include "services/Resources.h"
#include "services/SettingsStore.h"
#include "services/ShowHelp.h"
#include "services/SwatchBeats.h"
#include "services/TextHelpers.h"
#include "services/cRegistry.h"
#include "ui/BoxWait.h"
#include "ui/ErrorText.h"
#include "ui/HandlerError.h"
#include "ui/MsgBox.h"
#include "ui/TabStrip.h"
#include "ui/UiFont.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace {

const QString kTitle = QStringLiteral("BRONTEL");
const QString kUnknownTime = QStringLiteral("??:??:??");
const QString kUnknownDate = QStringLiteral("??????");

// The table is indexed by the Led value, so its colours must stay in the enum's order.
QPixmap ledPicture(FormTime::Led led)
{
    static const QColor colours[] = {QColor(96, 0, 0), QColor(255, 40, 40), QColor(0, 80, 0),
                                     QColor(40, 255, 40)};
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(30, 30, 30));
    p.setBrush(colours[led]);
    p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
    return pm;
}

QLabel *label(QWidget *parent, const QRect &geometry)
{
    auto *l = new QLabel(parent);
    l->setGeometry(geometry);
    return l;
}

QLineEdit *display(QWidget *parent, const QRect &geometry, const QColor &colour)
{
    auto *e = new QLineEdit(parent);
    e->setGeometry(geometry);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignCenter);
    e->setFocusPolicy(Qt::NoFocus);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, colour);
    e->setPalette(pal);
    return e;
}

QString longTime(const QDateTime &t)
{
    return valueText(t.time());
}

QString longDate(const QDateTime &t)
{
    return QLocale().toString(t.date(), QLocale::LongFormat);
}

// The system's short time format without seconds, which some formats (the C locale's) show.
QString hoursAndMinutes(const QTime &t)
{
    // Cuts the seconds out of the format with the separator before them and any milliseconds:
    // "HH:mm:ss" becomes "HH:mm", "h:mm:ss AP" becomes "h:mm AP".
    static const QRegularExpression seconds(QStringLiteral("[:.]?s{1,2}(\\.z{1,3})?"));
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    format.remove(seconds);
    return QLocale().toString(t, format.trimmed());
}

QDateTime localNow()
{
    return TimeZoneSource::instance().localNow();
}

double localNowValue()
{
    return DateValue::fromDateTime(localNow());
}

bool online()
{
    int32_t flags = 0;
    QString name;
    return GetOnlineState(flags, name);
}

// "name (UTC +h:mm)" of an offset in minutes.
QString zoneText(const QString &name, int32_t offset)
{
    // The sign is set apart from the hours because whole division would lose it: -30 minutes make
    // 0 hours, yet the text must read -0:30. An offset of 330 gives +5:30, and 0 gets no sign.
    const QString sign = offset > 0   ? QStringLiteral("+")
                         : offset < 0 ? QStringLiteral("-")
                                      : QString();
    const int32_t a = std::abs(offset);
    return name + QStringLiteral(" (UTC ") + sign + QString::number(a / 60) + QLatin1Char(':') +
           QStringLiteral("%1").arg(a % 60, 2, 10, QLatin1Char('0')) + QLatin1Char(')');
}

// "+5.5", "-3.5", "+0" in the user's number format.
QString offsetText(double hours)
{
    const QString n = formatNumber(hours, 7);
    return hours < 0 ? n : QStringLiteral("+") + n;
}

QString cityKey()
{
    return SettingsKey(QString::fromLatin1(CityListKey));
}

QString citySection(int32_t number)
{
    return QString::fromLatin1(CityListKey) + QLatin1Char('\\') + QString::number(number);
}

// Reads a number kept as text, with a point as decimal sign whatever the locale, and rounds it to
// the nearest whole one. Empty or garbled text gives the fallback, so a damaged entry does not
// stop the display.
template <class T> T readAs(const QString &text, T fallback)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? T(std::lround(v)) : fallback;
}

} // namespace

// Builds the widgets but gives the labels no text. The Label1 indices are scattered over the tabs
// because Activate derives each caption's resource number from the index; all 26 must exist before
// it runs, so a new or moved label has to keep to that numbering.
FormTime::FormTime(QWidget *owner)
    : SkinnedWindow(QStringLiteral("FormTime"), owner), SingleWindow("frmTime - ")
{
    resize(kWidth, kHeight);
    becomeCurrent();
    QWidget *body = picBody;
    RegisterTop = new RegisterHeader(body);
    const int pageWidth = kWidth - 16;
    RegisterTop->setGeometry(8, 6, pageWidth, 22);
    for (int i = 0; i < 4; ++i) {
        Register[i] = new RegisterPage(body, i);
        Register[i]->setGeometry(8, 28, pageWidth, 304);
        // The filter reports when a page is shown, which is how the shared city list follows a tab
        // change.
        Register[i]->installEventFilter(this);
    }
    const QFont bold = designFont(QStringLiteral("Tahoma"), 8.25, true);
    const QFont big = designFont(QStringLiteral("Arial"), 18, true);

    // Tab 0: the live comparison.
    QWidget *p0 = Register[0];
    Label1[12] = label(p0, QRect(10, 8, 460, 18));
    Label1[12]->setFont(bold);
    const int rowY[] = {36, 64, 92, 120};
    const int captions[] = {0, 1, 7, 13};
    for (int r = 0; r < 4; ++r)
        Label1[captions[r]] = label(p0, QRect(10, rowY[r] + 3, 120, 18));
    const QColor colours[] = {Qt::yellow, Qt::green, Qt::red, Qt::cyan};
    for (int i = 0; i < 4; ++i)
        TextTime[i] = display(p0, QRect(140, rowY[i], 110, 22), colours[i]);
    TextDatum[0] = display(p0, QRect(260, 36, 220, 22), Qt::yellow);
    TextDatum[1] = display(p0, QRect(260, 64, 220, 22), Qt::green);
    for (int i = 0; i < 3; ++i) {
        Image1[i] = label(p0, QRect(500, 40 + 24 * i, 12, 12));
        Label1[14 + i] = label(p0, QRect(520, 37 + 24 * i, 110, 18));
    }
    Label1[17] = label(p0, QRect(500, 113, 108, 18));
    Label2 = label(p0, QRect(610, 113, 28, 18));
    Label2->setFont(bold);
    Label1[8] = label(p0, QRect(10, 156, 620, 36));
    Label1[8]->setWordWrap(true);
    synchronisieren = new QPushButton(p0);
    synchronisieren->setGeometry(10, 200, 150, 26);
    // Room for why the system refused to set the clock, beside the help button.
    Label1[5] = label(p0, QRect(10, 238, pageWidth - 60, 58));
    Label1[5]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1[5]->setWordWrap(true);

    // Tab 1: one query of any server.
    QWidget *p1 = Register[1];
    Label1[9] = label(p1, QRect(10, 8, 460, 18));
    Label1[9]->setFont(bold);
    ComboTimeServer = new QComboBox(p1);
    ComboTimeServer->setGeometry(10, 34, 400, 24);
    Label1[20] = label(p1, QRect(420, 38, 210, 18));
    const int serverCaptions[] = {22, 23, 25, 24, 21};
    for (int i = 0; i < 5; ++i) {
        Label1[serverCaptions[i]] = label(p1, QRect(10, 76 + 26 * i, 140, 18));
        LabelServerWert[i] = label(p1, QRect(160, 76 + 26 * i, 470, 18));
        LabelServerWert[i]->setFont(bold);
    }
    Command1 = new QPushButton(p1);
    Command1->setGeometry(10, 220, 150, 26);

    // Tab 2: the world map.
    QWidget *p2 = Register[2];
    PicMap = new CityMap(p2);
    PicMap->move(10, 8);
    // Made before LabelZeit[0] so that it lies underneath: the same text in grey, two pixels up
    // and to the left, shows through the transparent label as a shadow.
    LabelZeit[1] = label(p2, QRect(8, 242, 120, 34));
    LabelZeit[0] = label(p2, QRect(10, 244, 120, 34));
    for (int i : {0, 1})
        LabelZeit[i]->setFont(big);
    LabelZeit[1]->setStyleSheet(QStringLiteral("color: rgb(192, 192, 192)"));
    LabelZeit[0]->setStyleSheet(QStringLiteral("color: black; background: transparent"));
    LabelZeit[2] = label(p2, QRect(140, 252, 320, 18));
    Label1[18] = label(p2, QRect(10, 282, 300, 18));
    Label1[18]->setFont(bold);
    Label1[19] = label(p2, QRect(310, 282, 288, 18));

    // Tab 3: the zones.
    QWidget *p3 = Register[3];
    Label1[6] = label(p3, QRect(10, 8, 450, 18));
    Label1[6]->setFont(bold);
    LabelTimeZone[0] = label(p3, QRect(10, 30, 450, 18));
    LabelTimeZone[1] = label(p3, QRect(10, 50, 450, 18));
    Label1[4] = label(p3, QRect(10, 86, 450, 18));
    Label1[4]->setFont(bold);
    Combo1 = new QComboBox(p3);
    Combo1->setEditable(true);
    Combo1->setGeometry(10, 110, 100, 24);
    Label1[2] = label(p3, QRect(10, 148, 60, 18));
    Text1 = new QLineEdit(p3);
    Text1->setGeometry(80, 146, 240, 22);
    Text1->setReadOnly(true);
    Label1[10] = label(p3, QRect(10, 172, 450, 18));
    Label1[3] = label(p3, QRect(10, 204, 60, 18));
    Text2 = new QLineEdit(p3);
    Text2->setGeometry(80, 202, 240, 22);
    Text2->setReadOnly(true);
    Label1[11] = label(p3, QRect(10, 228, 450, 18));

    for (int i = 0; i < 4; ++i) {
        Bef_Help[i] = new QPushButton(QStringLiteral("?"), Register[i]);
        Bef_Help[i]->setGeometry(pageWidth - 40, 272, 30, 24);
        // Each tab has its own help number: 51000 for tab 0 up to 54000 for tab 3.
        connect(Bef_Help[i], &QPushButton::clicked, this,
                [this, i] { handle("Bef_Help_Click", [i] { ShowHelp(51000 + 1000 * i); }); });
    }
    // Where the city list floats on tabs 2 and 3: right of the map, wide enough for the
    // longest city and country names of the list.
    const int listWidth = pageWidth - 472;
    for (int i : {2, 3}) {
        // An empty, hidden widget that only marks a place; placeCityList reads its position.
        Listx[i] = new QWidget(Register[i]);
        Listx[i]->setGeometry(466, 8, listWidth, 230);
        Listx[i]->hide();
    }
    // There is one list for both tabs. Its parent is the body and not a page, so it does not
    // vanish with a page and is moved and hidden by placeCityList.
    conCityListe = new QWidget(body);
    conCityListe->setGeometry(0, 0, listWidth, 230);
    conCityListe->setAutoFillBackground(true);
    OptionCitySort[0] = new QRadioButton(conCityListe);
    OptionCitySort[0]->setGeometry(0, 0, 120, 20);
    OptionCitySort[1] = new QRadioButton(conCityListe);
    OptionCitySort[1]->setGeometry(124, 0, listWidth - 124, 20);
    // Set before the toggled signal is connected, so it does not start filling the list while the
    // window is still being built.
    OptionCitySort[0]->setChecked(true);
    Cityliste = new QListWidget(conCityListe);
    Cityliste->setGeometry(0, 22, listWidth, 208);
    // The widget sorts the entries by text, so a row says nothing about the city's number; that
    // travels in the item's user data.
    Cityliste->setSortingEnabled(true);
    conCityListe->hide();

    Bef_exit = new QPushButton(body);
    Bef_exit->setGeometry(kWidth - 100, 340, 92, 26);

    connect(Bef_exit, &QPushButton::clicked, this, [this] { close(); });
    connect(synchronisieren, &QPushButton::clicked, this,
            [this] { handle("synchronisieren_Click", [this] { SyncNow(); }); });
    connect(Command1, &QPushButton::clicked, this,
            [this] { handle("Command1_Click", [this] { TimeServerQueryOnce(); }); });
    connect(ComboTimeServer, &QComboBox::currentIndexChanged, this,
            [this] { handle("ComboTimeServer_Click", [this] { TimeServerShow(); }); });
    // This fires for a row set by code as well, which CityListeErstellen uses to show the stored
    // city.
    connect(Cityliste, &QListWidget::currentRowChanged, this,
            [this] { handle("Cityliste_Click", [this] { CityShow(); }); });
    connect(Combo1, &QComboBox::currentIndexChanged, this,
            [this] { handle("Combo1_Click", [this] { CityShow(); }); });
    // The year box is editable: a typed year arrives here, a picked one through the index signal
    // above as well.
    connect(Combo1, &QComboBox::editTextChanged, this,
            [this] { handle("Combo1_Change", [this] { CityShow(); }); });
    for (int i : {0, 1})
        connect(OptionCitySort[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // Changing the choice toggles both buttons, one off and one on; only the one switched
            // on rebuilds the list.
            if (on)
                handle("OptionCitySort_Click", [this, i] { CityListeErstellen(i == 0); });
        });
    for (int i = 0; i < 3; ++i)
        setLed(i, DarkRed);
}

FormTime::~FormTime() = default;

void FormTime::Show(QWidget *owner)
{
    if (FormTime *w = current()) {
        w->bringToFront();
        return;
    }
    (new FormTime(owner))->open();
}

void FormTime::setLed(int index, Led led)
{
    m_led[index] = led;
    Image1[index]->setPixmap(ledPicture(led));
    // Drawn at once, since callers go on to a query that would otherwise start before the new
    // colour is seen.
    Image1[index]->repaint();
}

void FormTime::setValue(int index, const QString &text)
{
    // The mark is what keeps Activate from writing the resource caption over this value at the
    // next activation.
    m_valueShown.set(index);
    Label1[index]->setText(text);
}

// Runs at load and again each time the window becomes active, so it must be repeatable. Label i
// takes text 902 + i: label 0 gets 902 and label 25 gets 927.
void FormTime::Activate()
{
    const Resources &r = AppResources();
    setWindowTitle(r.LoadResString(900));
    // The labels that show values keep them once written.
    for (int i = 0; i < 26; ++i)
        if (!m_valueShown.test(i))
            Label1[i]->setText(r.LoadResString(902 + i));
    Command1->setText(r.LoadResString(943));
    Bef_exit->setText(r.LoadResString(19));
    synchronisieren->setText(r.LoadResString(944));
    OptionCitySort[0]->setText(r.LoadResString(945));
    OptionCitySort[1]->setText(r.LoadResString(946));
    PaintCaption();
}

void FormTime::resizeEvent(QResizeEvent *event)
{
    SkinnedWindow::resizeEvent(event);
    RegisterPaint(this);
}

void FormTime::changeEvent(QEvent *event)
{
    SkinnedWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !isUnloading())
        Activate();
}

bool FormTime::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show)
        for (int i = 0; i < 4; ++i)
            if (watched == Register[i])
                placeCityList(i);
    return SkinnedWindow::eventFilter(watched, event);
}

void FormTime::placeCityList(int page)
{
    if (page == 2 || page == 3) {
        // The list's parent is the body, so the page's own offset is added: a page at 8, 28 and a
        // place at 466, 8 put it at 474, 36. Raising is needed because the pages are its siblings
        // and could cover it.
        conCityListe->move(Register[page]->pos() + Listx[page]->pos());
        conCityListe->raise();
        conCityListe->show();
    } else {
        conCityListe->hide();
    }
}

void FormTime::onLoad()
{
    const Resources &r = AppResources();
    // Every step catches its own failure and reports it, so one unreadable list or setting does
    // not keep the later steps from running.
    auto step = [](auto &&f) {
        try {
            f();
        } catch (const ProgramError &e) {
            ShowMsgBox(QStringLiteral("Error: ") + QString::number(e.signedNumber()) +
                           QStringLiteral(" - ") + e.description() + QStringLiteral("\r\n") +
                           QStringLiteral("TimeService - Load"),
                       MsgBoxCode::Critical, kTitle, 10);
        } catch (...) {
            ShowMsgBox(ErrorText(currentErrorNumber(), QStringLiteral("TimeService - Load")),
                       MsgBoxCode::Critical, kTitle, 10);
        }
    };
    step([&] {
        bool ok = false;
        const int tab = appState().MarkerOption.trimmed().toInt(&ok);
        RegisterInit(this, int16_t(ok ? tab : 0), r.LoadResString(901));
        RegisterPaint(this);
        placeCityList(RegisterSelected(this));
    });
    Activate();
    // On screen before the server is asked: a silent one keeps the query waiting 5 seconds.
    QPointer<FormTime> alive(this);
    step([&] { showDuringLoad(); });
    if (!alive || isUnloading())
        return;
    step([&] {
        conCityListe->setPalette(Register[0]->palette());
        conCityListe->setBackgroundRole(Register[0]->backgroundRole());
    });
    step([&] {
        // Quiet, because the first item added would become current and run CityShow before any
        // city is listed.
        const QSignalBlocker quiet(Combo1);
        Combo1->clear();
        const int year = localNow().date().year();
        // Fourteen years with the current one at index 3: in 2024 the box runs from 2021 to 2034.
        for (int y = year - 3; y <= year + 10; ++y)
            Combo1->addItem(QString::number(y));
        Combo1->setCurrentIndex(3);
    });
    // Comes after the years: selecting the stored city runs CityShow, which gives up without a
    // year in Combo1.
    step([&] { CityListeErstellen(true); });
    step([&] { FillTimeServerCombo(ComboTimeServer); });
    step([&] { setValue(20, r.sprintf(934, {ComboTimeServer->count()})); });
    step([&] { showComputerZone(); });
    // The answer goes into a local variable, since the window may be gone when the query returns.
    // It stays empty when offline, with no server chosen or after an error, and ServerTime then
    // keeps its value.
    std::optional<double> answered;
    step([&] {
        TimeServerRecord server;
        const int i = ComboTimeServer->currentIndex();
        if (i >= 0)
            ReadTimeServer(ComboTimeServer->itemData(i).toInt(), server);
        m_serverType = server.Type;
        if (i >= 0 && online())
            answered = QueryTimeServer(server);
    });
    // The window may have been closed while the query waited: nothing of it is touched then.
    if (!alive || isUnloading())
        return;
    if (answered)
        ServerTime = *answered;
    step([&] {
        const QDateTime now = localNow();
        TextTime[0]->setText(longTime(now));
        TextDatum[0]->setText(longDate(now));
        // 0 stands for no answer; the unknown marks then replace time, difference and date.
        if (ServerTime == 0) {
            TextTime[2]->setText(kUnknownTime);
            TextTime[1]->setText(kUnknownTime);
            TextDatum[1]->setText(kUnknownDate);
        } else {
            showServerTime();
        }
    });
    step([&] { showLastSync(); });
    step([&] {
        // Created last, so no tick can start a second query while the first one is still waiting.
        xTimer1 = new TimerObject(this);
        connect(xTimer1, &TimerObject::ThatTime, this,
                [this] { handle("xTimer1_ThatTime", [this] { xTimer1_ThatTime(); }); });
        xTimer1->setInterval(kTickMs);
    });
    Label2->setText(QString::number(30));
}

// The biases count minutes from local time to UTC, so the offset shown is their negated sum: a
// bias of -60 with a daylight bias of -60 gives +2:00.
void FormTime::showComputerZone()
{
    const Resources &r = AppResources();
    TimeZoneInformation tzi;
    const int32_t state = TimeZoneSource::instance().GetTimeZoneInformation(tzi);
    switch (state) {
    case TimeZoneNoDaylight:
        LabelTimeZone[0]->setText(r.LoadResString(937));
        LabelTimeZone[1]->clear();
        break;
    case TimeZoneStandard:
        LabelTimeZone[0]->setText(
            zoneText(StripNull(tzi.StandardName + QChar(0)), -(tzi.Bias + tzi.StandardBias)));
        LabelTimeZone[1]->setText(r.LoadResString(935));
        break;
    case TimeZoneDaylight: {
        QString name = StripNull(tzi.DaylightName + QChar(0));
        const qsizetype mez = name.indexOf(QLatin1String("MEZ"));
        // Turns "MEZ" into "MESZ", the German abbreviation for summer time, by putting the S
        // before the last letter.
        if (mez >= 0)
            name.insert(mez + 2, QLatin1Char('S'));
        LabelTimeZone[0]->setText(zoneText(name, -(tzi.Bias + tzi.DaylightBias)));
        LabelTimeZone[1]->setText(r.LoadResString(936));
        break;
    }
    default:
        LabelTimeZone[0]->setText(ErrorText(51, QStringLiteral("frmTime - Form Load")));
        LabelTimeZone[1]->clear();
    }
}

// The server's time in local time, the difference to the computer's and both fields.
void FormTime::showServerTime()
{
    // ServerTime is changed in place, so this may run only once per answer; a second call would
    // shift a UTC time again. m_serverType must already belong to the server that gave the answer.
    if (m_serverType == 0)
        ServerTime = UtcToLocal(ServerTime);
    TextTime[2]->setText(
        FormatSeconds(double(DateValue::wholeSecondsBetween(localNowValue(), ServerTime))));
    const QDateTime t = DateValue::toDateTime(ServerTime);
    TextTime[1]->setText(longTime(t));
    TextDatum[1]->setText(longDate(t));
}

void FormTime::xTimer1_ThatTime()
{
    const QDateTime now = localNow();
    TextTime[0]->setText(longTime(now));
    TextTime[3]->setText(QStringLiteral("@") + QString::number(SwatchBeats()));
    TextDatum[0]->setText(longDate(now));
    m_tickOn = !m_tickOn;
    setLed(1, m_tickOn ? LitRed : DarkRed);
    // An automatic synchronisation the system refused meanwhile.
    if (appState().SyncRefusal != m_refusalShown)
        showLastSync();
    // Ticks count only while online, so the countdown stands still during a break in the
    // connection and goes on from there.
    if (online()) {
        ++m_ticks;
        if (m_ticks >= 30) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            setLed(0, LitGreen);
            const int i = ComboTimeServer->currentIndex();
            // Cleared first, so a missing server and a query without an answer both end at the red
            // light below.
            ServerTime = 0;
            if (i >= 0) {
                TimeServerRecord server;
                ReadTimeServer(ComboTimeServer->itemData(i).toInt(), server);
                m_serverType = server.Type;
                QPointer<FormTime> alive(this);
                const double d = QueryTimeServer(server);
                // The wait cursor belongs to the application, not the window, so it is restored
                // even when the window is gone.
                if (!alive) {
                    QApplication::restoreOverrideCursor();
                    return;
                }
                ServerTime = d;
            }
            QApplication::restoreOverrideCursor();
            if (ServerTime > 0) {
                showServerTime();
                setLed(0, DarkRed);
            } else {
                setLed(0, LitRed);
            }
            setLed(2, DarkRed);
            m_ticks = 0;
        }
    }
    // The count left to the next query: after 7 ticks it shows 23.
    Label2->setText(QString::number(30 - m_ticks));
}

void FormTime::SyncNow()
{
    QPointer<FormTime> alive(this);
    setLed(0, LitGreen);
    // SyncSystemTime runs the event loop; a disabled window takes no clicks meanwhile.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The user asked: the desktop may ask them to authorise the setting.
    const SyncResult result = SyncSystemTime(SyncRequest::ByUser);
    QApplication::restoreOverrideCursor();
    if (!alive)
        return;
    setEnabled(true);
    // The line also says why the system refused, or no longer does.
    showLastSync();
    Label1[5]->repaint();
    if (result) {
        // The server answers: the automatic synchronisation's waits start afresh.
        AutoSyncSchedule::instance().reset();
        // The clock now follows the server, so its own reading serves as the server's time and the
        // difference is nil.
        const QDateTime now = localNow();
        TextTime[1]->setText(longTime(now));
        TextDatum[1]->setText(longDate(now));
        TextTime[2]->setText(QStringLiteral("00:00:00"));
        setLed(2, LitGreen);
    } else {
        // One text covers busy, no time, refused and not set; only a refusal adds its reason.
        QString text = AppResources().LoadResString(942);
        if (!result.refusal.isEmpty())
            text += QStringLiteral("\r\n\r\n") + result.refusal;
        ShowMsgBox(text, MsgBoxCode::OkOnly, kTitle, 5);
        if (!stillOpen(alive))
            return;
    }
    // This light tells of the last regular query, whose result ServerTime still holds; the
    // synchronisation does not change it.
    setLed(0, ServerTime > 0 ? DarkRed : LitRed);
}

void FormTime::showLastSync()
{
    m_refusalShown = appState().SyncRefusal;
    setValue(5, LastSyncLine());
}

// Besides showing the record it stores the choice, and the stored server is the one SyncSystemTime
// asks. The result line is emptied because it belonged to the server shown before.
void FormTime::TimeServerShow()
{
    const int i = ComboTimeServer->currentIndex();
    if (i < 0)
        return;
    const int32_t number = ComboTimeServer->itemData(i).toInt();
    TimeServerRecord server;
    ReadTimeServer(number, server);
    const Resources &r = AppResources();
    LabelServerWert[0]->setText(server.HostURL);
    LabelServerWert[1]->setText(server.HostIP);
    LabelServerWert[2]->setText(server.Name);
    LabelServerWert[3]->setText(r.LoadResString(server.Type == 0 ? 931 : 930));
    LabelServerWert[4]->clear();
    SelectTimeServer(number);
}

void FormTime::TimeServerQueryOnce()
{
    const Resources &r = AppResources();
    LabelServerWert[4]->setText(r.LoadResString(932));
    // Painted now, because the query that follows can hold this method for some 5 seconds.
    LabelServerWert[4]->repaint();
    const int i = ComboTimeServer->currentIndex();
    if (i < 0)
        return;
    TimeServerRecord server;
    if (!ReadTimeServer(ComboTimeServer->itemData(i).toInt(), server))
        return;
    QPointer<FormTime> alive(this);
    const double d = QueryTimeServer(server);
    if (!alive)
        return;
    // The answer is shown in the server's own time base, UTC or its local time, without
    // conversion.
    LabelServerWert[4]->setText(d != 0 ? valueText(DateValue::toDateTime(d))
                                       : r.LoadResString(933));
}

// Rebuilds the list in two stages: silently while it is emptied and filled, then with signals on,
// so that selecting the stored city runs CityShow. If that city is not in the list, nothing is
// selected and the details stay as they were.
int16_t FormTime::CityListeErstellen(bool CitySort)
{
    {
        const QSignalBlocker quiet(Cityliste);
        Cityliste->clear();
        QStringList names;
        int32_t count = 0;
        cRegistry(RegRoot::CurrentUser, cityKey()).EnumerateSections(names, count);
        for (const QString &sub : std::as_const(names)) {
            if (!IsListNumber(sub))
                continue;
            const QString section = QString::fromLatin1(CityListKey) + QLatin1Char('\\') + sub;
            const QString city = ReadSetting(section, QStringLiteral("City"));
            const QString country = ReadSetting(section, QStringLiteral("Country"));
            auto *item = new QListWidgetItem(
                CitySort ? city + QStringLiteral(" (") + country + QLatin1Char(')')
                         : country + QStringLiteral(" (") + city + QLatin1Char(')'));
            item->setData(Qt::UserRole, sub.trimmed().toInt());
            Cityliste->addItem(item);
        }
        // Without this a row could already be current, and choosing the same one below would raise
        // no signal.
        Cityliste->setCurrentRow(-1);
    }
    const int32_t wanted = SelectedListNumber(CityListKey);
    for (int i = 0; i < Cityliste->count(); ++i) {
        if (Cityliste->item(i)->data(Qt::UserRole).toInt() == wanted) {
            Cityliste->setCurrentRow(i);
            Cityliste->scrollToItem(Cityliste->item(i));
            break;
        }
    }
    return int16_t(Cityliste->count());
}

void FormTime::CityShow()
{
    const QString yearText = Combo1->currentText().trimmed();
    bool ok = false;
    const int year = yearText.toInt(&ok);
    // The year must fit the 16-bit parameter of DaylightRuleDate. Half-typed text comes through
    // here on each change, so anything unusable is passed over without a message.
    if (yearText.isEmpty() || !ok || year < -32768 || year > 32767 || Cityliste->count() == 0 ||
        !Cityliste->currentItem())
        return;
    const int32_t number = Cityliste->currentItem()->data(Qt::UserRole).toInt();
    SelectListNumber(CityListKey, number);

    const QString section = citySection(number);
    CityRecord c;
    c.City = ReadSetting(section, QStringLiteral("City"));
    c.Country = ReadSetting(section, QStringLiteral("Country"));
    // The bias is kept with "," before its fraction and read so.
    QString bias = ReadSetting(section, QStringLiteral("Bias"));
    // Both signs are accepted: "5.5" is stored as "5,5", then turned back for toFloat, which reads
    // a point only.
    bias.replace(QLatin1Char('.'), QLatin1Char(','));
    WriteSetting(section, QStringLiteral("Bias"), bias);
    bool biasOk = false;
    c.Bias = QString(bias).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toFloat(&biasOk);
    if (!biasOk)
        c.Bias = 0;
    c.Start = readAs<int16_t>(ReadSetting(section, QStringLiteral("Start")), 0);
    c.End = readAs<int16_t>(ReadSetting(section, QStringLiteral("End")), 0);
    c.MapX = readAs<int32_t>(ReadSetting(section, QStringLiteral("MapX")), 0);
    c.MapY = readAs<int32_t>(ReadSetting(section, QStringLiteral("MapY")), 0);
    // Kept for CityClockTick, which goes on using it after this method ends.
    m_city = c;

    const Resources &r = AppResources();
    setValue(18, c.City + QStringLiteral(" - ") + c.Country);
    double date = 0;
    QString text;
    DaylightRuleDate(c.Start, int16_t(year), date, text);
    setValue(10, r.LoadResString(939) + QStringLiteral(" : ") + text);
    Text1->setText(date != 0 ? QLocale().toString(DateValue::toDate(date), QLocale::LongFormat)
                             : QString());
    date = 0;
    text.clear();
    DaylightRuleDate(c.End, int16_t(year), date, text);
    setValue(11, r.LoadResString(940) + QStringLiteral(" : ") + text);
    Text2->setText(date != 0 ? QLocale().toString(DateValue::toDate(date), QLocale::LongFormat)
                             : QString());

    // The zone line tells about the present moment; the year picked in Combo1 moves only the two
    // dates above. With a bias of 1 it reads +2 inside the daylight-saving period and +1 outside.
    const double t = CityLocalTime(c.Bias, c.Start, c.End);
    QPalette pal = Label1[19]->palette();
    if (IsDaylightSaving(c.Start, c.End, t)) {
        pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
        setValue(19, r.LoadResString(941) + QStringLiteral(" : UTC (GMT) ") +
                         offsetText(double(c.Bias) + 1));
    } else {
        pal.setColor(QPalette::WindowText, Qt::black);
        setValue(19, r.LoadResString(938) + QStringLiteral(" : UTC (GMT) ") +
                         offsetText(double(c.Bias)));
    }
    Label1[19]->setPalette(pal);
    if (!xTimerMap) {
        xTimerMap = new TimerObject(this);
        connect(xTimerMap, &TimerObject::ThatTime, this,
                [this] { handle("xTimerMap_Timer", [this] { CityClockTick(); }); });
    }
    xTimerMap->setInterval(kMapTickMs);
    // Called directly too, so the new city's time appears without waiting for the first tick.
    CityClockTick();
    PicMap->CityMarkerDraw(c.MapX, c.MapY);
}

void FormTime::CityClockTick()
{
    // The city's wall reading, in UTC so that the computer's own zone cannot move it.
    const QDateTime t = DateValue::toDateTime(
        CityLocalTime(m_city.Bias, m_city.Start, m_city.End), Qt::UTC);
    const QString hm = hoursAndMinutes(t.time());
    LabelZeit[0]->setText(hm);
    LabelZeit[1]->setText(hm);
    LabelZeit[2]->setText(longDate(t));
}

void FormTime::onUnload()
{
    // Removed at unload, so no further tick starts a query for a closing window; the null pointer
    // marks it as gone.
    delete xTimer1;
    xTimer1 = nullptr;
}
