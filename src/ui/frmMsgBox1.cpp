#include "frmMsgBox1.h"

#include "MsgBoxTimer.h"
#include "PixelDraw.h"
#include "UiFont.h"

#include "platform/media/MessageBeep.h"
#include "platform/media/ProgramResources.h"
#include "services/Resources.h"
#include "services/RoundHalfEven.h"
#include "services/ServiceHooks.h"
#include "services/TextHelpers.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>

using PixelDraw::grey;

namespace {
// The caption of text 10-17; before a language library is loaded (a notice at start-up),
// the English one, so that no button is blank.
QString buttonCaption(int32_t text)
{
    const QString caption = AppResources().LoadResString(text);
    if (!caption.isEmpty())
        return caption;
    static const char *const english[] = {"OK",    "Cancel", "Apply", "Abort",
                                          "Retry", "Ignore", "Yes",   "No"};
    return text >= 10 && text <= 17 ? QString::fromLatin1(english[text - 10]) : QString();
}
} // namespace

namespace {

QPointer<frmMsgBox1> s_current;

constexpr int kFace = 198;
constexpr int kCountdownWidth = 85;
constexpr int kTextBoxHeight = 149;

// PrgBar: a box filled from the left across the top of the bar, in ten segments.
class ProgressBar : public QWidget {
public:
    ProgressBar(QWidget *parent, const int &progress) : QWidget(parent), m_progress(progress) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), grey(kFace));
        auto x = [this](int scaled) { return roundHalfEvenToInt32(scaled * width() / 100.0); };
        if (m_progress > 0)
            p.fillRect(QRect(0, 0, x(m_progress), 6), QColor(0, 0, 192));
        for (int s = 10; s <= 90; s += 10)
            p.fillRect(QRect(x(s), 0, 1, height()), grey(kFace));
    }

private:
    const int &m_progress;
};

// Line1: the divider above the buttons.
class DividerLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), grey(132));
    }
};

SkinnedWindow::Frame boxFrame()
{
    SkinnedWindow::Frame f;
    f.restorePosition = true;
    f.centre = true;
    f.zoomOpen = false;
    f.savePosition = true;
    f.zoomClose = true;
    f.inTaskbar = false;
    // In front of every window of the program, also of one that stays on top (the about
    // box, the status window).
    f.inFront = true;
    return f;
}

} // namespace

frmMsgBox1::frmMsgBox1(QWidget *owner)
    : SkinnedWindow(QStringLiteral("frmMsgBox1"), boxFrame(), owner)
{
    resize(442, 222);
    QWidget *body = picBody;
    const QFont bold = designFont(QStringLiteral("Tahoma"), 8.25, true);
    const QFont plain = designFont(QStringLiteral("Tahoma"), 8.25);

    Image1 = new QLabel(body);
    Image1->setGeometry(8, 24, 76, 90);
    IconImage = new QLabel(body);
    IconImage->setGeometry(8, 8, 32, 32);
    Label = new QLabel(body);
    Label->setFont(bold);
    Label->setWordWrap(true);
    // Texts can carry what a server sent; none of it is markup.
    Label->setTextFormat(Qt::PlainText);
    Label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label->setGeometry(85, 8, 343, 20);
    Text1 = new QTextEdit(body);
    Text1->setGeometry(88, 4, 345, kTextBoxHeight);
    Text1->setReadOnly(true);
    Text1->setFrameShape(QFrame::NoFrame);
    Text1->setFont(plain);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->hide();
    QPalette textPalette = Text1->palette();
    textPalette.setColor(QPalette::Base, grey(kFace));
    Text1->setPalette(textPalette);
    auto *line = new DividerLine(body);
    line->setGeometry(1, 149, 436, 1);
    const int xs[3] = {296, 156, 16};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(body);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        b->setGeometry(xs[i], 156, 129, 29);
        b->setFont(bold);
        connect(b, &QPushButton::clicked, this,
                [this, b] { answerWith(int16_t(b->property("Tag").toInt())); });
        Command1[size_t(i)] = b;
    }
    Label1 = new QLabel(body);
    Label1->setGeometry(2, 132, kCountdownWidth, 12);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(plain);
    PrgBar = new ProgressBar(body, m_progress);
    PrgBar->setGeometry(8, 117, 70, 11);
    IconImage->raise();
}

frmMsgBox1::~frmMsgBox1()
{
    // A box that closed earlier is destroyed later, maybe while a new box counts down on
    // the one timer: only the open box stops it.
    if (s_current == this) {
        ProcessInstance<MsgBoxTimer>::get().stop();
        s_current = nullptr;
    }
    // Destroyed from outside (its owner went away): nobody is left to answer.
    if (!isUnloading())
        MsgBoxQueue::instance().abandonAll();
}

frmMsgBox1 *frmMsgBox1::current()
{
    return s_current;
}

void frmMsgBox1::present()
{
    MsgBoxQueue &queue = MsgBoxQueue::instance();
    const std::shared_ptr<MsgBoxRequest> top = queue.shown();
    frmMsgBox1 *box = s_current;
    if (!top) {
        if (box)
            box->close();
        return;
    }
    if (box) {
        if (box->m_request != top) {
            box->configure(top);
            box->bringToFront();
            ProcessInstance<MessageBeep>::get().play(box->m_layout.icon);
        }
        return;
    }
    box = new frmMsgBox1(serviceMainWindow());
    s_current = box;
    box->configure(top);
    QPointer<frmMsgBox1> guard(box);
    box->open();
    if (guard)
        ProcessInstance<MessageBeep>::get().play(box->m_layout.icon);
}

void frmMsgBox1::configure(const std::shared_ptr<MsgBoxRequest> &request)
{
    m_request = request;
    request->elapsed = 0;
    request->countdown.clear();
    request->progress = 0;
    m_progress = 0;

    // A title made of a button's caption shows as the caption reads.
    setWindowTitle(withoutAccessKey(request->title));
    varTimeOut = QString::number(request->timeout);

    m_layout = MsgBoxStyle::decode(request->style);
    for (size_t i = 0; i < 3; ++i) {
        const MsgBoxStyle::Button &b = m_layout.buttons[i];
        Command1[i]->setVisible(b.visible);
        Command1[i]->setText(b.used ? buttonCaption(b.captionText) : QString());
        Command1[i]->setProperty("Tag", b.used ? QString::number(b.answer) : QString());
    }
    QPushButton *def = Command1[size_t(m_layout.defaultIndex)];
    m_defaultCaption = def->isVisibleTo(this) ? withoutAccessKey(def->text()) : QString();
    if (def->isVisibleTo(this))
        def->setFocus();

    // The countdown line below the picture, wider to the right when its first (longest) text
    // needs it, the message then ending above the line.
    int countdownWidth = kCountdownWidth;
    if (request->timeout > 0 && !m_defaultCaption.isEmpty()) {
        const QString first = MsgBoxRequest::countdownText(request->timeout, m_defaultCaption);
        countdownWidth =
            std::max(countdownWidth, Label1->fontMetrics().horizontalAdvance(first) + 2);
    }
    Label1->resize(countdownWidth, Label1->height());
    const bool wide = countdownWidth > kCountdownWidth;

    // Text: centred above the buttons, or in the scrollable box when it is too tall.
    const int limit = wide ? Label1->y() - 2 : Command1[0]->y() - 5;
    Text1->resize(Text1->width(), wide ? limit - Text1->y() : kTextBoxHeight);
    Label->setText(request->text);
    const int h = Label->heightForWidth(Label->width());
    if (h > limit) {
        Label->hide();
        Text1->setPlainText(request->text);
        Text1->setAlignment(Qt::AlignHCenter);
        Text1->show();
    } else {
        Text1->hide();
        Label->setGeometry(Label->x(), roundHalfEvenToInt32((limit - h) / 2.0), Label->width(), h);
        Label->show();
    }

    if (m_layout.iconId) {
        IconImage->setPixmap(AppResources()
                                 .LoadResStdIcon(m_layout.iconId)
                                 .pixmap()
                                 .scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        IconImage->show();
    } else {
        IconImage->hide();
    }
    Image1->setPixmap(ProgramResources::bitmapPixmap(u"TORIS"));

    const bool counting = request->timeout > 0;
    PrgBar->setVisible(counting);
    Label1->setVisible(counting);
    Label1->clear();
    PrgBar->update();
    ProcessInstance<MsgBoxTimer>::get().start([this] { TimeOut_Timer(); });
}

void frmMsgBox1::TimeOut_Timer()
{
    if (!m_request)
        return;
    if (m_request->tick(m_defaultCaption)) {
        close();
        return;
    }
    Label1->setText(m_request->countdown);
    m_progress = m_request->progress;
    PrgBar->update();
}

int16_t frmMsgBox1::defaultTag() const
{
    const QPushButton *def = Command1[size_t(m_layout.defaultIndex)];
    bool ok = false;
    const int tag = def->property("Tag").toString().toInt(&ok);
    return ok ? int16_t(tag) : int16_t(-1);
}

int16_t frmMsgBox1::cancelTag() const
{
    return m_request && m_request->escAnswer && !m_request->timedOut ? m_request->escAnswer
                                                                     : defaultTag();
}

void frmMsgBox1::answerWith(int16_t answer)
{
    MsgBoxQueue &queue = MsgBoxQueue::instance();
    if (!m_request || queue.shown() != m_request)
        return;
    queue.answerShown(answer);
    if (const auto next = queue.shown()) {
        configure(next);
        ProcessInstance<MessageBeep>::get().play(m_layout.icon);
    } else {
        close();
    }
}

bool frmMsgBox1::onQueryUnload()
{
    MsgBoxQueue &queue = MsgBoxQueue::instance();
    // Closed by its close image or Alt+F4 it answers what Esc answers; the time-out keeps the
    // default.
    if (m_request && !m_request->answered && queue.shown() == m_request)
        queue.answerShown(cancelTag());
    // An earlier request waits below: show it again in this window.
    if (const auto next = queue.shown()) {
        configure(next);
        ProcessInstance<MessageBeep>::get().play(m_layout.icon);
        return false;
    }
    return true;
}

void frmMsgBox1::onUnload()
{
    if (s_current == this) {
        ProcessInstance<MsgBoxTimer>::get().stop();
        s_current = nullptr;
    }
    WindowFocus::boxDone();
}

void frmMsgBox1::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // The default button is also the cancel button, unless the request names another.
        m_escapeDown = true;
        event->accept();
        answerWith(cancelTag());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        for (QPushButton *b : Command1)
            if (b->isVisible() && focusWidget() == b) {
                b->click();
                return;
            }
        answerWith(defaultTag());
        return;
    default:
        SkinnedWindow::keyPressEvent(event);
    }
}

void frmMsgBox1::keyReleaseEvent(QKeyEvent *event)
{
    // The press has answered already; its release must not answer the next box.
    if (event->key() == Qt::Key_Escape && m_escapeDown) {
        m_escapeDown = false;
        event->accept();
        return;
    }
    SkinnedWindow::keyReleaseEvent(event);
}
