/*
 * Runs the round status window with its LED counters, rate LEDs, graph, service icons and
 * processor meter. Show reuses or creates the window; the constructor builds the parts and load
 * connects them to ConnectionEvents, whose ticks reach showReading and showLineActivity. The
 * counters sit on two wide strips behind narrow viewports, and selectPage slides both strips
 * together, called by the page buttons or TimerANIM. Some steps run the event loop, so the window
 * may close or be deleted midway; guarded pointers and busy flags deal with that. closeEvent takes
 * back the flags, connections and timer intervals that load set.
 */
#include "FormAnzeige1.h"

#include "ClickLabel.h"
#include "CpuMeter.h"
#include "FormDetails1.h"
#include "ImageElement.h"
#include "LedBank.h"
#include "LedStrip.h"
#include "LimitBar.h"
#include "PageSlide.h"
#include "RateCaption.h"
#include "RateLeds.h"
#include "ServicePictures.h"
#include "ShellWindows.h"
#include "SkinCaption.h"
#include "StripLabel.h"
#include "TrafficGraph.h"

#include "dialup/ConnectionEvents.h"
#include "dialup/cRAS_Data.h"
#include "platform/media/ProgramResources.h"
#include "platform/screen/WindowManager.h"
#include "platform/store/RegistryStore.h"
#include "platform/system/TimerObject.h"
#include "services/AppState.h"
#include "services/LedScheme.h"
#include "services/NumberText.h"
#include "services/Resources.h"
#include "services/RoundHalfEven.h"
#include "services/SettingsStore.h"
#include "services/SwatchBeats.h"
#include "services/TextHelpers.h"
#include "ui/AnimateForm.h"
#include "ui/CaptionDrag.h"
#include "ui/CaptionImage.h"
#include "ui/FormList.h"
#include "ui/FormPosition.h"
#include "ui/PixelDraw.h"
#include "ui/UiFont.h"
#include "ui/WindowFocus.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kCaptionImageTop = 5; // 22 / 2 - 6
// Places the roll-up image and is also handed to the caption painter, so the two agree.
constexpr int kRollupLeft = FormAnzeige1::kWidth - 47;

QFont labelFont()
{
    return designFont(QStringLiteral("Arial"), 6.75, true);
}

// Common finish for both makeLabel overloads, so plain labels and strip labels look the same.
QLabel *styled(QLabel *l, Qt::Alignment align)
{
    l->setAlignment(align | Qt::AlignTop);
    l->setFont(labelFont());
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

QLabel *makeLabel(QWidget *parent, const QRect &geometry, Qt::Alignment align)
{
    auto *l = new QLabel(parent);
    l->setGeometry(geometry);
    return styled(l, align);
}

// For labels that belong to a strip: the rectangle is in strip coordinates, so an x of 100 to 199
// lies on the second page.
QLabel *makeLabel(LedStrip &strip, const QRect &geometry, Qt::Alignment align)
{
    return styled(new StripLabel(strip, geometry), align);
}

// Leaves the widget alone if the colour is already set, because a new palette makes Qt send a
// change event and repaint.
void setColour(QWidget *w, QPalette::ColorRole role, const QColor &c)
{
    QPalette pal = w->palette();
    if (pal.color(role) == c)
        return;
    pal.setColor(role, c);
    w->setPalette(pal);
}

void setTextColour(QWidget *w, const QColor &c)
{
    setColour(w, QPalette::WindowText, c);
}

void setBackColour(QWidget *w, const QColor &c)
{
    setColour(w, QPalette::Window, c);
}

// Index 0 is the lowest LED. The column climbs 11 pixels a step from y 160 to 61, while x runs
// from 21 in to 5 and back to 21 along the edge of the dial.
constexpr std::array<QPoint, 10> kReceiveLeds = {{{21, 160},
                                                  {14, 149},
                                                  {9, 138},
                                                  {7, 127},
                                                  {5, 116},
                                                  {5, 105},
                                                  {7, 94},
                                                  {9, 83},
                                                  {14, 72},
                                                  {21, 61}}};
// The matching column on the right: x bulges from 156 out to 172 and back, and each LED sits one
// pixel lower than its receive partner.
constexpr std::array<QPoint, 10> kSendLeds = {{{156, 161},
                                               {163, 150},
                                               {168, 139},
                                               {171, 128},
                                               {172, 117},
                                               {172, 106},
                                               {171, 95},
                                               {168, 84},
                                               {163, 73},
                                               {156, 62}}};

} // namespace

// Creates the window and its parts. Texts, position, event connections and timer intervals come
// from load, which has to run before the window is of use.
FormAnzeige1::FormAnzeige1(QWidget *owner)
    : QWidget(owner, Qt::Window), SingleWindow("FormAnzeige1 - ")
{
    setObjectName(QStringLiteral("FormAnzeige1"));
    ProcessInstance<WindowManager>::get().makeFrameless(this, true);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);
    // Topmost, but not over the windows the user works in.
    FormList::instance().setGivesWay(this);
    // Round where the compositor draws alpha (a compositor may ignore the region): only the
    // shape is painted, the rest stays transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    build();
    FormList::instance().add(this);
    becomeCurrent();
}

// Clears the flag for a window deleted without closing. Once closeEvent has started, the flag is
// its business and is not touched here.
FormAnzeige1::~FormAnzeige1()
{
    if (m_loaded && !m_unloading)
        appState().StatusWindowOpen = false;
}

// Returns nullptr if the window is gone by the time it is loaded or shown. The pointer is checked
// after each of these steps, since the window deletes itself on close.
FormAnzeige1 *FormAnzeige1::Show(QWidget *owner)
{
    QPointer<FormAnzeige1> w = current();
    if (!w) {
        w = new FormAnzeige1(owner);
        w->load(); // SetTopMost there opens it behind a waiting box itself
    }
    if (!w)
        return nullptr;
    // Opened while a box waits (at connect), the window leaves the keys with the box.
    const bool behindBox = WindowFocus::openBehindBox(w);
    // A plain show() would leave a minimised window minimised.
    if (w->isMinimized())
        w->showNormal();
    else
        w->show();
    if (behindBox)
        WindowFocus::keepBoxInFront();
    if (w) {
        // Also reached for a window that was already open; a new one got the same two intervals in
        // load.
        w->TimerANIM->setInterval(5000);
        w->TimerCPU->setInterval(500);
    }
    return w;
}

// Receives one tick of the connection and spreads it over the LEDs, counters, title and name
// labels. The processor load is merely stored.
void FormAnzeige1::showReading(const TickReading &r)
{
    // The topmost state is set again at each tick while the setting is on.
    if (RunningSettings().StatusTOP)
        handle("xTimerRate", [this] { SetTopMost(this, true); });
    // The rate LEDs' waits run events: a disconnect meanwhile closes and deletes the window.
    const QPointer<FormAnzeige1> self(this);
    handle("xTimerRate", [&] {
        int64_t receive = r.receiveRate, send = r.sendRate;
        RateLeds(receive, send, r.modemSpeed, r.sample.bps);
    });
    if (!self)
        return;
    // TimerCPU_ThatTime picks the value up at its own pace.
    m_cpuLoad = r.sample.CPU;
    handle("xTimerRate", [&] {
        LEDTime(r.sessionSeconds, *m_LEDSession);
        LEDTime(r.entryMonthSeconds, *m_LEDmonthProv);
        LEDTime(r.allMonthSeconds, *m_LEDmonth);
    });
    handle("xTimerRate", [&] {
        LED_Byte(r.sessionBytes, *m_LEDBytSession);
        LED_Byte(r.allMonthBytes, *m_LEDBytMonth);
        LED_Byte(r.entryMonthBytes, *m_LEDBytMonthProv);
    });
    // A minimised window carries the receive and send rates in its title, receive first, so they
    // can be read from the taskbar; otherwise it shows text 307 and the program name.
    handle("xTimerRate", [&] {
        const QString caption = isMinimized()
                                    ? FormatBytes(double(r.receiveRate)) + QStringLiteral("/s / ") +
                                          FormatBytes(double(r.sendRate)) + QStringLiteral("/s")
                                    : AppResources().LoadResString(307) + QStringLiteral(" - ") +
                                          QCoreApplication::applicationName();
        if (windowTitle() != caption)
            setWindowTitle(caption);
    });
    // Writing only a changed name spares the labels a repaint at each tick.
    for (QLabel *value : WERTE)
        if (value->text() != r.sample.ConnectionName)
            value->setText(r.sample.ConnectionName);
}

// While the line is idle the picture alternates with blink. On a busy line it depends on whether
// the idle message is switched on, with the same two pictures that Statusfenster_INIT starts with.
void FormAnzeige1::showLineActivity(bool idle, bool blink)
{
    const QString picture = idle ? (blink ? QStringLiteral("!zz_rt") : QStringLiteral("!zz_ge"))
                            : RunningSettings().LeerLaufMSG_ON ? QStringLiteral("!zz_dgn")
                                                               : QStringLiteral("!zz_drt");
    setServicePicture(2, picture);
}

// Acts on the current window, and does nothing without one or for an index outside 0 to 2.
// StatusWindowOpen is also tested because closeEvent clears it while the window still exists for
// its closing animation. The signal follows the change of picture.
void FormAnzeige1::setServicePicture(int32_t index, const QString &picture)
{
    FormAnzeige1 *w = current();
    if (!w || !appState().StatusWindowOpen || index < 0 || index > 2)
        return;
    w->ServicePic[index]->setPicture(ServicePicture(picture));
    emit w->servicePictureSet(index, picture);
}

// Ignores the same cases as setServicePicture, so callers need not know whether the window is
// open.
void FormAnzeige1::setServiceToolTip(int32_t index, const QString &text)
{
    FormAnzeige1 *w = current();
    if (!w || !appState().StatusWindowOpen || index < 0 || index > 2)
        return;
    w->ServicePic[index]->setToolTip(text);
}

// Creates the child widgets, parents before children and strips before the counters that draw on
// them. Colours and texts that depend on settings are left to Statusfenster_INIT.
void FormAnzeige1::build()
{
    // Caption bar with its three image pairs.
    m_captionPicture = QImage(kWidth, kCaptionHeight, QImage::Format_RGB32);
    m_captionPicture.fill(PixelDraw::grey(198));
    picCaption = new CaptionBar(this, m_captionPicture);
    picCaption->setObjectName(QStringLiteral("picCaption"));
    picCaption->setGeometry(0, 0, kWidth, kCaptionHeight);
    picCaption->setFont(designFont(QStringLiteral("Tahoma"), 8.25, true));
    imgClose = new CaptionImage(picCaption);
    imgMinimize = new CaptionImage(picCaption);
    imgRollup = new CaptionImage(picCaption);
    imgClose->setPictures(ProgramResources::bitmapPixmap(u"CLOSE_OBEN"),
                          ProgramResources::bitmapPixmap(u"CLOSE_UNTEN"));
    imgMinimize->setPictures(ProgramResources::bitmapPixmap(u"ICON_OBEN"),
                             ProgramResources::bitmapPixmap(u"ICON_UNTEN"));
    imgRollup->setPictures(ProgramResources::bitmapPixmap(u"ROLL_OBEN"),
                           ProgramResources::bitmapPixmap(u"ROLL_UNTEN"));
    imgClose->move(kWidth - 17, kCaptionImageTop);
    imgMinimize->move(kWidth - 32, kCaptionImageTop);
    imgRollup->move(kRollupLeft, kCaptionImageTop);
    // The position is saved before minimising, while the window still has its normal place.
    CaptionImage::connectButtons(
        this, imgClose, imgMinimize, imgRollup,
        [this] {
            handle("imgMinimize", [this] {
                SaveFormPos(this);
                showMinimized();
            });
        },
        [this] { handle("imgRollup", [this] { rollupClicked(); }); });

    // The volume and time strips behind their viewports.
    Con_Volume = new QWidget(this);
    // The viewport is 100 pixels wide and its strip 300, so one of three pages shows, with the
    // strip at x 0, -100 or -200.
    Con_Volume->setGeometry(43, 45, 100, 34);
    Con_Time = new QWidget(this);
    // The time strip's last row is black and lies under the page buttons: the viewport stops
    // above it, so that moving the strip does not paint the buttons again.
    Con_Time->setGeometry(43, 146, 100, 38);
    Picture1[0] = new LedStrip(Con_Volume, QSize(300, 32));
    Picture1[1] = new LedStrip(Con_Time, QSize(300, 39));
    LedStrip &vol = *Picture1[0];
    LedStrip &time = *Picture1[1];

    // The listed numbers are digit positions along the strip. Each counter keeps to its own page:
    // 6 to 69 for the session, 106 to 170 for the whole month, 206 to 270 for the month of the
    // entry.
    m_LEDBytSession = std::make_unique<LEDCounter>(
        vol, LEDCounter::Volume, std::initializer_list<int>{6, 18, 30, 46, 58, 69}, 12);
    m_LEDBytMonth = std::make_unique<LEDCounter>(
        vol, LEDCounter::Volume, std::initializer_list<int>{106, 118, 130, 146, 158, 170}, 12);
    m_LEDBytMonthProv = std::make_unique<LEDCounter>(
        vol, LEDCounter::Volume, std::initializer_list<int>{206, 218, 230, 246, 258, 270}, 12);
    // One decimal point per page, at x 42, 142 and 242, between the third and fourth digit.
    for (int p = 0; p < 3; ++p)
        m_points[p] = vol.addElement(QRect(42 + 100 * p, 12, 4, 17));

    m_LEDSession = std::make_unique<LEDCounter>(
        time, LEDCounter::SessionTime, std::initializer_list<int>{8, 20, 37, 49, 66, 78}, 10);
    // Month counters have five digits, three before the colon and two after it; the session
    // counter above has six in three pairs.
    m_LEDmonth = std::make_unique<LEDCounter>(
        time, LEDCounter::MonthTime, std::initializer_list<int>{116, 128, 140, 157, 169}, 10);
    m_LEDmonthProv = std::make_unique<LEDCounter>(
        time, LEDCounter::MonthTime, std::initializer_list<int>{216, 228, 240, 258, 269}, 10);
    // The session page needs two colons for its three pairs of digits, each month page one.
    m_colons = {time.addElement(QRect(32, 10, 5, 17)), time.addElement(QRect(61, 10, 5, 17)),
                time.addElement(QRect(152, 10, 5, 17)), time.addElement(QRect(252, 10, 5, 17))};

    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight, centre = Qt::AlignHCenter;
    Label1[9] = makeLabel(vol, QRect(32, -2, 36, 12), centre);
    Label1[2] = makeLabel(vol, QRect(100, -2, 100, 12), centre);
    WERTE[1] = makeLabel(vol, QRect(200, -2, 100, 12), centre);
    Label1[7] = makeLabel(time, QRect(11, 0, 21, 12), right);
    Label1[5] = makeLabel(time, QRect(42, 0, 24, 12), left);
    Label1[12] = makeLabel(time, QRect(72, 0, 28, 12), left);
    Label1[8] = makeLabel(time, QRect(0, 26, 100, 12), centre);
    Label1[10] = makeLabel(time, QRect(113, 0, 39, 12), right);
    Label1[11] = makeLabel(time, QRect(162, 0, 38, 12), left);
    Label1[6] = makeLabel(time, QRect(100, 26, 100, 12), centre);
    Label1[0] = makeLabel(time, QRect(210, 0, 42, 12), right);
    Label1[1] = makeLabel(time, QRect(260, 0, 40, 12), left);
    WERTE[0] = makeLabel(time, QRect(200, 25, 100, 12), centre);

    // Graph with its service icons, labels and limit bar.
    PicCon = new TrafficGraph(this);
    ServicePic[0] = new ImageElement(PicCon, QRect(5, 2, 16, 10));
    ServicePic[1] = new ImageElement(PicCon, QRect(30, 2, 11, 11));
    ServicePic[2] = new ImageElement(PicCon, QRect(50, 2, 9, 10));
    LabelDetail = new ClickLabel(PicCon, QRect(94, 2, 31, 12));
    LabelDetail->setFont(labelFont());
    LabelDetail->setText(QStringLiteral("Details"));
    setTextColour(LabelDetail, QColor(0, 255, 0));
    Label1[4] = makeLabel(PicCon, QRect(2, 51, 60, 12), left);
    Label1[3] = makeLabel(PicCon, QRect(80, 51, 41, 12), right);
    PicALARM = new LimitBar(PicCon);
    PicALARM->setPicture(ServicePicture(QStringLiteral("ALARM1")));
    // Raised so that the bar lies above the icons and labels of the graph.
    PicALARM->raise();
    for (int i = 0; i < 3; ++i) {
        ServicePic[i]->setCursor(Qt::PointingHandCursor);
        // The index is captured by value, because the loop variable is gone when a click arrives.
        connect(ServicePic[i], &ImageElement::clicked, this,
                [this, i] { handle("ServicePic_Click", [this, i] { serviceClicked(i); }); });
    }
    LabelDetail->setCursor(Qt::PointingHandCursor);
    connect(LabelDetail, &ClickLabel::clicked, this,
            [this] { handle("LabelDetail_Click", [this] { detailsClicked(); }); });

    const QRect lines[] = {{24, 79, 146, 1}, {20, 145, 148, 1}};
    for (size_t i = 0; i < Line1.size(); ++i) {
        Line1[i] = new QWidget(this);
        Line1[i]->setGeometry(lines[i]);
        // Without this the lines would not paint the background colour that Statusfenster_INIT
        // gives them.
        Line1[i]->setAutoFillBackground(true);
    }

    Picture2 = new RateCaption(this, QRect(18, 88, 11, 51));
    Picture3 = new RateCaption(this, QRect(156, 88, 11, 51));

    for (int i = 0; i < 10; ++i) {
        LEDRescv[i] = new ImageElement(this, QRect(kReceiveLeds[i], QSize(9, 9)));
        LEDXmit[i] = new ImageElement(this, QRect(kSendLeds[i], QSize(9, 9)));
        // The lower six LEDs, 0 to 5, start with picture 1 and the upper four with picture 3.
        const QPixmap &dark = LevelLedPicture(i <= 5 ? 1 : 3);
        LEDRescv[i]->setPicture(dark);
        LEDXmit[i]->setPicture(dark);
    }

    // The page buttons: filled circled digits 1 to 3.
    for (int i = 0; i < 3; ++i) {
        // The top edge, 184, is where the time viewport ends (146 + 38). The buttons stand 13
        // pixels apart, at x 74, 87 and 100.
        Bef_Anz[i] = new ClickLabel(this, QRect(74 + 13 * i, 184, 13, 16));
        Bef_Anz[i]->setFont(designFont(QStringLiteral("DejaVu Sans"), 8.25));
        Bef_Anz[i]->setAlignment(Qt::AlignCenter);
        Bef_Anz[i]->setText(QString(QChar(0x278A + i)));
        Bef_Anz[i]->setCursor(Qt::PointingHandCursor);
        Bef_Anz[i]->raise();
        connect(Bef_Anz[i], &ClickLabel::clicked, this,
                [this, i] { handle("Bef_Anz_Click", [this, i] { selectPage(i); }); });
    }

    CPUMeter = new CpuMeter(this, ProgramResources::bitmap(u"CPUMETER"));
    CPUMeter2[0] = new QLabel(CPUMeter);
    CPUMeter2[0]->setGeometry(18, 16, 15, 11);
    CPUMeter2[0]->setAlignment(Qt::AlignCenter);
    CPUMeter2[0]->setFont(designFont(QStringLiteral("DejaVu Serif"), 6.75));
    CPUMeter2[0]->setText(QStringLiteral("0"));
    CPUMeter2[1] = new QLabel(CPUMeter);
    CPUMeter2[1]->setGeometry(20, 27, 11, 11);
    CPUMeter2[1]->setFont(CPUMeter2[0]->font());
    CPUMeter2[1]->setText(QStringLiteral("%"));
    // The two labels lie on the meter's picture, which has to show through behind the digits.
    for (QLabel *l : CPUMeter2) {
        setTextColour(l, Qt::white);
        l->setAttribute(Qt::WA_TranslucentBackground);
    }

    // The timers get their intervals in load, after the parts they work on have been filled.
    TimerBEAT = new TimerObject(this);
    TimerANIM = new TimerObject(this);
    TimerCPU = new TimerObject(this);
    connect(TimerBEAT, &TimerObject::ThatTime, this,
            [this] { handle("TimerBEAT", [this] { PaintStatusCaption(); }); });
    connect(TimerANIM, &TimerObject::ThatTime, this,
            [this] { handle("TimerANIM", [this] { TimerANIM_ThatTime(); }); });
    connect(TimerCPU, &TimerObject::ThatTime, this,
            [this] { handle("TimerCPU", [this] { TimerCPU_ThatTime(); }); });
}

// Prepares a new window before it is shown: connections, position, shape, contents, then the
// shared flags and the timers. closeEvent is the counterpart, so whatever is switched on here
// needs its step there.
void FormAnzeige1::load()
{
    ConnectionEvents &events = ConnectionEvents::instance();
    // Kept so that closeEvent can cut the connections to this same object.
    m_events = &events;
    connect(&events, &ConnectionEvents::ticked, this, &FormAnzeige1::showReading);
    connect(&events, &ConnectionEvents::lineActivity, this, &FormAnzeige1::showLineActivity);
    RestoreFormPos(this, false);
    REGIONEN(false);
    Statusfenster_INIT();
    if (RunningSettings().StatusTOP)
        SetTopMost(this, true);
    const QFont captionFont = designFont(appState().uiFontName(), 7);
    Picture2->setCaptionFont(captionFont);
    Picture3->setCaptionFont(captionFont);
    // From here on setServicePicture and setServiceToolTip take effect; before this they return
    // without doing anything.
    appState().StatusWindowOpen = true;
    // The processor load is wanted while this window is open; closeEvent switches the reading off
    // again. The check avoids reaching for cRAS_Data when there is none.
    if (ProcessInstance<cRAS_Data>::exists())
        RASData().setProcessorLoadRead(true);
    m_loaded = true;
    // Whoever opens the window, its clocks run while it is open.
    TimerBEAT->setInterval(1500);
    TimerANIM->setInterval(5000);
    TimerCPU->setInterval(500);
}

// Builds the outline from up to three parts: the caption bar, the dial and the circle of the
// processor meter. With nurLeiste the bar alone remains and anzCpu has no effect.
QRegion FormAnzeige1::shapeFor(bool nurLeiste, bool anzCpu)
{
    // Right and bottom edges are exclusive, as the corners of the Windows region calls are.
    QRegion r(QRect(QPoint(-1, -1), QPoint(kWidth, kCaptionHeight)));
    if (!nurLeiste) {
        // Widened by 5 on each side, the dial becomes a circle 181 pixels across that starts at
        // (3, 25).
        const QRect dial(8, 30, 171, 171);
        r += QRegion(dial.adjusted(-5, -5, 5, 5), QRegion::Ellipse);
        if (anzCpu)
            r += QRegion(QRect(2, 190, 50, 50).translated(1, 1), QRegion::Ellipse);
    }
    return r;
}

// The same region goes to the window manager and, through m_shape, to paintEvent, so the window's
// outline and its black ground match.
void FormAnzeige1::REGIONEN(bool nurLeiste)
{
    m_shape = shapeFor(nurLeiste, RunningSettings().AnzCPU);
    ProcessInstance<WindowManager>::get().setRegion(this, m_shape);
    update();
    PaintStatusCaption();
}

void FormAnzeige1::PaintStatusCaption()
{
    // Keeps a nested call from painting into the caption picture while an outer call is still at
    // work on it.
    if (m_captionBusy)
        return;
    m_captionBusy = true;
    const QString text =
        QStringLiteral("  STATUS  ") + QStringLiteral(" @") + QString::number(SwatchBeats());
    // The bar depends on its text alone: the same text paints the same pixels.
    if (text != m_captionText) {
        m_captionText = text;
        paintSkinCaption(m_captionPicture, kRollupLeft, kCaptionImageTop, text, picCaption->font(),
                         QColor(Qt::black));
        picCaption->update();
    }
    m_captionBusy = false;
}

// Fills the built window from the resources, the colour scheme, the settings and the shared state,
// then opens the stored page. It relies on build having created the elements.
void FormAnzeige1::Statusfenster_INIT()
{
    const Resources &r = AppResources();
    // The three labels are the same unit on the three time pages, so they share one text; the next
    // loop does likewise.
    for (int i : {10, 0, 7})
        Label1[i]->setText(r.LoadResString(51));
    for (int i : {11, 1, 5})
        Label1[i]->setText(r.LoadResString(53));
    Label1[12]->setText(r.LoadResString(55));
    Label1[6]->setText(r.LoadResString(300));
    Label1[2]->setText(r.LoadResString(300));
    Label1[9]->setText(r.LoadResString(301));
    Label1[8]->setText(r.LoadResString(301));
    Label1[3]->setText(r.LoadResString(302));
    Label1[4]->setText(r.LoadResString(303));
    Bef_Anz[0]->setToolTip(r.LoadResString(304));
    Bef_Anz[1]->setToolTip(r.LoadResString(305));
    Bef_Anz[2]->setToolTip(r.LoadResString(306));

    for (QLabel *l : Label1)
        setTextColour(l, LedSchemeDark());
    for (QLabel *l : WERTE)
        setTextColour(l, LedSchemeBright());
    for (ClickLabel *b : Bef_Anz)
        setTextColour(b, LedSchemeDark());
    for (QWidget *line : Line1)
        setBackColour(line, LedSchemeMiddle());

    // Start value of the counters until the first tick brings real figures through showReading.
    LED_Byte(-1, *m_LEDBytSession);
    LED_Byte(-1, *m_LEDBytMonth);
    LED_Byte(-1, *m_LEDBytMonthProv);
    LEDTime(-1, *m_LEDSession);
    LEDTime(-1, *m_LEDmonthProv);
    LEDTime(-1, *m_LEDmonth);

    // The colons belong to the time strip and the points to the volume strip; the stored numbers
    // are element indexes that hold for their own strip.
    const LedBank &bank = LedBank::current();
    for (int e : m_colons)
        Picture1[1]->setPicture(e, bank.colon);
    for (int e : m_points)
        Picture1[0]->setPicture(e, bank.point);

    Picture2->setForeColor(LedSchemeBright());
    Picture3->setForeColor(LedSchemeBright());

    const RunningSettingsData &s = RunningSettings();
    const AppState &st = appState();
    ServicePic[0]->setPicture(ServicePicture(MailCheckActive(st.MailAccounts)
                                                 ? QStringLiteral("!Brief_dgn")
                                                 : QStringLiteral("!Brief_drt")));
    // The clock: synchronised, refused by the system in this run, on, or off.
    const char *clock = st.SyncedToday              ? "!Uhr_gn"
                        : !st.SyncRefusal.isEmpty() ? "!Uhr_rt"
                        : s.ATime                   ? "!Uhr_dgn"
                                                    : "!Uhr_drt";
    ServicePic[1]->setPicture(ServicePicture(QString::fromLatin1(clock)));
    // Set whichever picture was chosen; an empty text means no tooltip.
    ServicePic[1]->setToolTip(st.SyncRefusal);
    ServicePic[2]->setPicture(
        ServicePicture(s.LeerLaufMSG_ON ? QStringLiteral("!zz_dgn") : QStringLiteral("!zz_drt")));

    // The bar needs the alarm switched on and at least one of the two limits. With both limits
    // active it shows ALARM2, with one ALARM1.
    const AlarmLimitRecord &limit = st.CurrentAlarmLimit;
    if (!limit.AlarmActiv || (!limit.VolActiv && !limit.ZeitActiv))
        PicALARM->hide();
    else
        PicALARM->setPicture(ServicePicture(limit.VolActiv && limit.ZeitActiv
                                                ? QStringLiteral("ALARM2")
                                                : QStringLiteral("ALARM1")));

    // A stored page that is no number, or none of the three, opens page 0.
    int page = 0;
    // A stored 1 opens page 1, and 1.5 rounds to the even 2; a 7 or a word leaves page 0.
    if (const std::optional<double> n =
            parseNumber(ReadSetting(QStringLiteral("Compatibility"), QStringLiteral("mitte")))) {
        bool ok = false;
        const int32_t p = roundHalfEvenToInt32(*n, &ok);
        if (ok && p >= 0 && p <= 2)
            page = p;
    }
    // selectPage marks the button and sets the target but does not slide while the window is
    // invisible, so placeStrips then puts the strips there in one jump.
    selectPage(page);
    placeStrips(-100 * page);
}

// Both strips move together, so volume and time show the same page.
void FormAnzeige1::placeStrips(int x)
{
    Picture1[0]->move(x, 0);
    Picture1[1]->move(x, 0);
}

// One strip answers for both, because placeStrips gives them the same x.
int FormAnzeige1::stripX() const
{
    return Picture1[0]->x();
}

// The tag on the page button is the record of the current page. selectPage leaves one button
// marked; before its first call the answer is 0.
int FormAnzeige1::currentPage() const
{
    for (int i = 0; i < 3; ++i)
        if (!Bef_Anz[i]->tag.isEmpty())
            return i;
    return 0;
}

// Marks the button and stores the page first, then slides the strips there. During a slide
// currentPage therefore already gives the page being moved to, not the one still in view.
void FormAnzeige1::selectPage(int i)
{
    i = std::clamp(i, 0, 2);
    for (ClickLabel *b : Bef_Anz) {
        setTextColour(b, LedSchemeDark());
        b->tag.clear();
    }
    setTextColour(Bef_Anz[i], LedSchemeMiddle());
    Bef_Anz[i]->tag = QStringLiteral("aktiv");
    {
        // The page comes back at the next opening; the slide does not wait for the disk.
        RegistryTransaction t(RegistryTransaction::SyncBehind);
        WriteSetting(QStringLiteral("Compatibility"), QStringLiteral("mitte"), i);
        t.commit();
    }

    // A member, not a local, so that a call made during a slide can redirect the one already
    // running. Page 2 gives -200.
    m_slideTarget = -100 * i;
    if (m_sliding)
        return; // the slide that runs goes on to the new page
    int x = stripX();
    if (x == m_slideTarget || !isVisible())
        return;
    // One pixel per PageSlide::kPixelMs; the strips move once per frame of the display, to
    // where the slide is then. Events run meanwhile.
    m_sliding = true;
    QPointer<FormAnzeige1> self(this);
    QEventLoop loop;
    QTimer frame;
    frame.setTimerType(Qt::PreciseTimer);
    // At 60 Hz a frame lasts 1000 / 60, rounded to 17 ms; at 144 Hz it is 7 ms. Without a known
    // rate 60 is assumed, and the bounds keep the interval between 4 and 50 ms.
    const qreal rate = screen() ? screen()->refreshRate() : 0;
    frame.setInterval(qBound(4, qRound(1000 / (rate > 0 ? rate : 60)), 50));
    QElapsedTimer elapsed;
    PageSlide slide(x);
    // The captured references hold because loop.exec() below does not return to the end of this
    // function before the last frame is done.
    QObject::connect(&frame, &QTimer::timeout, &loop, [&] {
        if (self && isVisible()) {
            // The position follows from the time elapsed, not from the number of frames, so late
            // frames do not slow the slide. The target is read afresh each time.
            const int to = slide.advance(elapsed.elapsed(), m_slideTarget);
            if (to != x)
                placeStrips(x = to);
        }
        // Ends the loop when the window is deleted, hidden or at its target. The pointer is tested
        // first, since the other tests need the window.
        if (!self || !isVisible() || x == m_slideTarget)
            loop.quit();
    });
    elapsed.start();
    frame.start();
    loop.exec();
    // The window may have been deleted while the loop ran, and then its flag must not be written.
    if (self)
        m_sliding = false;
}

// Moves the pages to and fro: from page 0 the order is 1, 2, 1, 0, 1. The direction turns when the
// next step would leave 0 to 2. A tick during a slide merely changes its target.
void FormAnzeige1::TimerANIM_ThatTime()
{
    if (!RunningSettings().StatusANIM)
        return;
    if (m_direction == 0)
        m_direction = 1;
    const int page = currentPage();
    if (page + m_direction < 0 || page + m_direction > 2)
        m_direction = -m_direction;
    selectPage(page + m_direction);
}

// Shows the load kept from the latest tick, limited to 0 to 100, so a value of 130 shows as 100.
// The busy flag turns away a tick that arrives while an earlier one is still drawing.
void FormAnzeige1::TimerCPU_ThatTime()
{
    if (!RunningSettings().AnzCPU || m_cpuBusy)
        return;
    m_cpuBusy = true;
    const int load = std::clamp<int32_t>(m_cpuLoad, 0, 100);
    // At load 0 the dial is not called; only the number is brought up to date.
    if (load > 0)
        CPUMeter->showLoad(load);
    if (load != m_cpuShown) {
        m_cpuShown = load;
        CPUMeter2[0]->setText(QString::number(load));
    }
    m_cpuBusy = false;
}

// 0 is the session, 1 the month of the entry and 2 the whole month; other numbers give nullptr.
// The counters belong to the window, so the pointer is good only as long as the window lives.
LEDCounter *FormAnzeige1::timeCounter(int32_t Sorte)
{
    switch (Sorte) {
    case 0:
        return m_LEDSession.get();
    case 1:
        return m_LEDmonthProv.get();
    case 2:
        return m_LEDmonth.get();
    default:
        return nullptr;
    }
}

// The order differs from timeCounter: here 1 is the whole month and 2 the month of the entry. An
// index cannot be carried from one to the other.
LEDCounter *FormAnzeige1::volumeCounter(int32_t index)
{
    switch (index) {
    case 0:
        return m_LEDBytSession.get();
    case 1:
        return m_LEDBytMonth.get();
    case 2:
        return m_LEDBytMonthProv.get();
    default:
        return nullptr;
    }
}

// Rolling up changes the region, not the window's size; the parts below the bar stay in place and
// are cut off by the shape.
void FormAnzeige1::rollupClicked()
{
    if (!m_rolledUp) {
        m_rolledUp = true;
        REGIONEN(true);
        imgRollup->setFrontVisible(false);
    } else {
        m_rolledUp = false;
        REGIONEN(false);
        imgRollup->setFrontVisible(true);
    }
}

void FormAnzeige1::serviceClicked(int i)
{
    ShellWindows &hooks = shellWindows();
    switch (i) {
    case 0:
        // The hook may be unset, and then the click does nothing. The two values it is handed are
        // not used afterwards.
        if (hooks.EMailMenuAbfrage1) {
            bool mute = false;
            QString summary;
            hooks.EMailMenuAbfrage1(mute, summary);
        }
        break;
    case 1:
        callHook(hooks.showFormTime);
        break;
    case 2:
        // Set before the options window is opened, so the marker is already there when that window
        // starts.
        appState().MarkerOption = QStringLiteral("3");
        callHook(hooks.showFormOption);
        break;
    default:
        break;
    }
}

void FormAnzeige1::detailsClicked()
{
    Details_Aktualisieren(false);
}

void FormAnzeige1::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Before the first REGIONEN call the shape is empty and the whole rectangle is painted
    // instead.
    p.setClipRegion(m_shape.isEmpty() ? QRegion(rect()) : m_shape);
    p.fillRect(rect(), Qt::black);
}

void FormAnzeige1::closeEvent(QCloseEvent *event)
{
    // The closing animation runs events, so a second close can arrive during the first. It is
    // accepted without repeating the steps below.
    if (m_unloading) {
        event->accept();
        return;
    }
    m_unloading = true;
    // A closing window follows no more ticks (its animation runs events).
    if (m_events)
        disconnect(m_events, nullptr, this, nullptr);
    // Done before the animation, as it runs events in which a tick could otherwise change pages on
    // the closing window.
    TimerBEAT->setInterval(0);
    TimerANIM->setInterval(0);
    TimerCPU->setInterval(0);
    // The open flag falls first, so pictures and tooltips set during the animation are ignored.
    // The position is saved before AnimateForm runs, while the window still stands where the user
    // left it.
    handle("Form_Unload", [this] {
        appState().StatusWindowOpen = false;
        if (ProcessInstance<cRAS_Data>::exists())
            RASData().setProcessorLoadRead(false);
        if (RunningSettings().StatusTOP)
            SetTopMost(this, false);
        SaveFormPos(this);
        AnimateForm(this, 10, 1, 0, 7, true);
    });
    event->accept();
}

// Closes on release of F4 with Alt alone: Shift+Alt+F4 does not match. Modifiers outside Shift,
// Ctrl and Alt, such as the keypad flag, are masked out and do not get in the way.
void FormAnzeige1::keyReleaseEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_F4 && mods == Qt::AltModifier) {
        event->accept();
        close();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

// Runs when the window gains or loses activation. The bar is redrawn only if its text has changed
// since the last painting.
void FormAnzeige1::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        PaintStatusCaption();
}

// Brings the beat time in the bar up to date at showing, without waiting for the first TimerBEAT
// tick.
void FormAnzeige1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    PaintStatusCaption();
}
