/*
 * Shows and drives a small frameless alert about the idle time. Show reuses the current window or
 * creates one; load then fills in the texts, sets it topmost and gives Timer1 its first interval.
 * Each tick flips m_blink, takes both lines, the window title and the sound from blinkTexts and
 * repaints, so body and caption bar take their colours from the same flag. The buttons act through
 * the shared IdleSeconds value. load sets AlertWindowOpen; closeEvent clears it, or the destructor
 * if no close event came.
 */
#include "FormAlert.h"

#include "SkinCaption.h"

#include "platform/media/ProgramResources.h"
#include "platform/screen/WindowManager.h"
#include "platform/system/TimerObject.h"
#include "services/AppState.h"
#include "services/PlayWave.h"
#include "services/Resources.h"
#include "services/TextHelpers.h"
#include "ui/CaptionDrag.h"
#include "ui/CaptionImage.h"
#include "ui/FormList.h"
#include "ui/PixelDraw.h"
#include "ui/UiFont.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace {

// 244 - 4 - 13 = 227. The image's position and the caption painter both use it, so the two stay in
// line.
constexpr int kRollupLeft = FormAlert::kWidth - 4 - 13;
constexpr int kImageTop = 6; // 24 / 2 - 6

// The body paints itself in the alert's colours.
class AlertBody : public QWidget {
public:
    // The painting comes in as a callback, which lets paintBody serve this widget and bodyPicture
    // alike.
    AlertBody(QWidget *parent, std::function<void(QPainter &)> painter)
        : QWidget(parent), m_painter(std::move(painter))
    {
        // Qt no longer clears the background before a paint, so the callback has to cover the
        // whole widget; paintBody does so with its first fill.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        m_painter(p);
    }

private:
    std::function<void(QPainter &)> m_painter;
};

} // namespace

// Builds the widgets and connections but leaves texts, flags and timer interval to load, which has
// to follow.
FormAlert::FormAlert(QWidget *owner) : QWidget(owner, Qt::Window), SingleWindow("FormAlert - ")
{
    setObjectName(QStringLiteral("FormAlert"));
    ProcessInstance<WindowManager>::get().makeFrameless(this, false);
    // An accepted close deletes the object, which is why Show and rollupClicked hold it through a
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight); // tiling desktops float a window of a fixed size

    m_captionPicture = QImage(kWidth, kCaptionHeight, QImage::Format_RGB32);
    m_captionPicture.fill(PixelDraw::grey(198));
    picCaption = new CaptionBar(this, m_captionPicture);
    picCaption->setGeometry(0, 0, kWidth, kCaptionHeight);
    picCaption->setFont(designFont(QStringLiteral("Tahoma"), 8.25, true));
    imgRollup = new CaptionImage(picCaption);
    imgRollup->setPictures(ProgramResources::bitmapPixmap(u"ROLL_OBEN"),
                           ProgramResources::bitmapPixmap(u"ROLL_UNTEN"));
    imgRollup->move(kRollupLeft, kImageTop);
    // A release counts as a click if the pointer is still over the image; dragging off it cancels.
    connect(imgRollup, &CaptionImage::released, this, [this](const QPoint &at) {
        if (CaptionImage::onImage(at, imgRollup->size()))
            handle("imgRollup_Click", [this] { rollupClicked(); });
    });

    picBody = new AlertBody(this, [this](QPainter &p) { paintBody(p); });
    // Holds until PaintAlert derives the body's geometry from the window's actual size.
    picBody->setGeometry(0, kCaptionHeight, kWidth, kHeight - kCaptionHeight - 1);

    const QFont title = designFont(QStringLiteral("Tahoma"), 15.75, true);
    const QFont line = designFont(QStringLiteral("Tahoma"), 8.25, true);
    Label1[2] = new QLabel(picBody);
    Label1[2]->setFont(title);
    Label1[2]->move(98, 18);
    Label1[0] = new QLabel(picBody);
    Label1[0]->setGeometry(32, 64, 195, 14);
    Label1[1] = new QLabel(picBody);
    Label1[1]->setGeometry(32, 82, 195, 14);
    for (int i : {0, 1}) {
        Label1[i]->setFont(line);
        Label1[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Black text on a transparent ground, so the shapes painted by the body show through behind
    // it.
    for (QLabel *l : Label1) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(pal);
        l->setAttribute(Qt::WA_TranslucentBackground);
    }
    Command1 = new QPushButton(picBody);
    Command1->setGeometry(8, 110, 93, 37);
    Command2 = new QPushButton(picBody);
    Command2->setGeometry(140, 110, 93, 37);
    for (QPushButton *b : {Command1, Command2}) {
        b->setFont(line);
        b->setCursor(Qt::PointingHandCursor);
    }
    // Extending starts the idle count again from 0, and the alert is no longer needed.
    connect(Command1, &QPushButton::clicked, this, [this] {
        handle("Command1_Click", [this] {
            appState().IdleSeconds = 0;
            close();
        });
    });
    // With LeerlaufOFF_ZEIT at 20 the idle time becomes 20 * 60 + 10 = 1210 seconds.
    connect(Command2, &QPushButton::clicked, this, [this] {
        handle("Command2_Click", [] {
            // Ten seconds past the disconnect time, in whole numbers wide enough for any
            // disconnect time.
            appState().IdleSeconds = RunningSettings().LeerlaufOFF_ZEIT * 60.0 + 10;
            // The events run here may close the alert, so the inner lambda captures nothing of the
            // window.
            QCoreApplication::processEvents();
        });
    });

    Timer1 = new TimerObject(this);
    connect(Timer1, &TimerObject::ThatTime, this,
            [this] { handle("Timer1", [this] { Timer1_ThatTime(); }); });
    FormList::instance().add(this);
    becomeCurrent();
}

// Covers a window deleted without a close event, for example together with its owner. After
// closeEvent the flag is left alone, so a late deletion does not clear it a second time.
FormAlert::~FormAlert()
{
    if (m_loaded && !m_closed)
        appState().AlertWindowOpen = false;
}

// The guarded pointer turns null if the window is deleted while it loads or is shown; the caller
// then gets nullptr.
FormAlert *FormAlert::Show(QWidget *owner)
{
    QPointer<FormAlert> w = current();
    if (!w) {
        w = new FormAlert(owner);
        w->load();
    }
    if (w)
        w->show();
    return w;
}

void FormAlert::load()
{
    appState().AlertWindowOpen = true;
    m_loaded = true;
    const Resources &r = AppResources();
    setWindowTitle(r.LoadResString(200));
    Label1[2]->setText(r.LoadResString(200));
    Label1[2]->adjustSize();
    Command1->setText(r.LoadResString(201));
    Command2->setText(r.LoadResString(202));
    // Extending is offered if the settings allow it; the disconnect button stays visible either
    // way.
    Command1->setVisible(RunningSettings().LeerlaufRESET);
    move(0, 0);
    PlayWave(Sound::Click);
    SetTopMost(this, true);
    PaintAlert();
    // The first blink comes at once, then every two seconds.
    Timer1->setInterval(20);
}

// Works from its arguments and the resource texts and changes no window. Both lines are the same
// in either phase; the caption switches between them. With LeerlaufOFF_ZEIT at 10 and 540 idle
// seconds, 600 - 540 = 60 seconds are left.
FormAlert::Blink FormAlert::blinkTexts(bool blinkOn, double idleSeconds,
                                       const RunningSettingsData &s)
{
    const Resources &r = AppResources();
    Blink b;
    b.idleLine = r.LoadResString(203) + FormatSeconds(idleSeconds);
    // Text 202 is also the disconnect button's caption.
    b.disconnectLine = withoutAccessKey(r.LoadResString(202));
    if (s.LeerlaufOFF_ON)
        b.disconnectLine +=
            r.LoadResString(205) + FormatSeconds(s.LeerlaufOFF_ZEIT * 60.0 - idleSeconds);
    else
        b.disconnectLine += r.LoadResString(204);
    // Tone setting 1 sounds in the on phase alone, so at every second tick; setting 2 clicks in
    // both phases; other values stay silent.
    if (blinkOn) {
        b.caption = b.idleLine;
        b.sound = s.LeerLaufMSG_TON == 1   ? Sound::IdleWarning
                  : s.LeerLaufMSG_TON == 2 ? Sound::Click
                                           : 0;
    } else {
        b.caption = b.disconnectLine;
        b.sound = s.LeerLaufMSG_TON == 2 ? Sound::Click : 0;
    }
    return b;
}

void FormAlert::Timer1_ThatTime()
{
    // Ends the short first interval of 20 ms set by load; later ticks leave the interval as it is.
    if (Timer1->Interval() < 2000)
        Timer1->setInterval(2000);
    m_blink = !m_blink;
    const Blink b = blinkTexts(m_blink, appState().IdleSeconds, RunningSettings());
    Label1[0]->setText(b.idleLine);
    Label1[1]->setText(b.disconnectLine);
    // Has to come before PaintAlert, which draws the window title into the caption bar.
    setWindowTitle(b.caption);
    if (b.sound)
        PlayWave(b.sound);
    PaintAlert();
}

void FormAlert::paintBody(QPainter &p) const
{
    const int c = m_blink ? 255 : 0;
    const int W = picBody->width(), H = picBody->height();
    // The two blue parts swap. With blink on, the body gets min(255, 453) = 255 and the shapes 479
    // - 255 = 224, a plain grey; with blink off, the body is grey 198 and the shapes get 255.
    const QColor body(198, 198, std::min(255, 198 + c));
    const QColor shapes(224, 224, std::min(255, 479 - c));
    p.fillRect(0, 0, W, H, body);
    p.setPen(Qt::NoPen);
    p.setBrush(shapes);
    p.drawRect(8, 8, 191, 43);
    p.drawRect(40, 58, 195, 43);
    p.drawEllipse(158, 8, 83, 75);
    p.drawEllipse(6, 26, 83, 75);
    // Drawn after the shapes, this strip over rows 50 to 58 cuts a gap between the upper and the
    // lower half.
    p.setBrush(body);
    p.drawRect(4, 50, 233, 9);
    using PixelDraw::grey;
    using PixelDraw::line;
    // Light edges at the top and left and dark ones at the bottom and right make the body look
    // raised.
    line(p, 0, 0, W - 2, 0, grey(255));
    line(p, 0, 0, 0, H - 2, grey(255));
    line(p, 2, H - 1, W, H - 1, grey(132));
    line(p, W - 1, H - 1, W - 1, 1, grey(132));
}

// Uses the same painter as the widget, but labels and buttons are child widgets and do not appear
// in the image.
QImage FormAlert::bodyPicture() const
{
    QImage image(picBody->size(), QImage::Format_RGB32);
    QPainter p(&image);
    paintBody(p);
    return image;
}

void FormAlert::PaintAlert()
{
    const int c = m_blink ? 255 : 0;
    // Rolled up, the window is 24 high and the body gets height 0; the lower bound keeps it from
    // going negative.
    picBody->setGeometry(0, kCaptionHeight, width(), std::max(0, height() - kCaptionHeight));
    picBody->update();
    // The title is red in the on phase and black in the off phase.
    paintSkinCaption(m_captionPicture, kRollupLeft, kImageTop,
                     QStringLiteral("  ") + windowTitle() + QStringLiteral("  "),
                     picCaption->font(), QColor(c, 0, 0), c);
    picCaption->update();
}

// Switches the fixed height between the caption bar's 24 and the full 184 pixels; the body follows
// in PaintAlert.
void FormAlert::rollupClicked()
{
    PlayWave(Sound::Click);
    if (!m_rolledUp) {
        m_rolledUp = true;
        setFixedSize(width(), kCaptionHeight);
        imgRollup->setFrontVisible(false);
    } else {
        m_rolledUp = false;
        setFixedSize(width(), kHeight);
        imgRollup->setFrontVisible(true);
    }
    // The events may close and delete the alert, so members are touched again only after the
    // check.
    QPointer<FormAlert> self(this);
    QCoreApplication::processEvents();
    if (self)
        PaintAlert();
}

// m_closed lets the cleanup run once, even if a second close event arrives before the object is
// deleted.
void FormAlert::closeEvent(QCloseEvent *event)
{
    if (!m_closed) {
        m_closed = true;
        Timer1->setInterval(0);
        appState().AlertWindowOpen = false;
    }
    event->accept();
}

void FormAlert::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        PaintAlert();
}

void FormAlert::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    PaintAlert();
}
