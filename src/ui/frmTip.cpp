/*
 * Shows one randomly picked text of the language library in a small window of fixed layout. The
 * constructor builds and wires the widgets without any captions; onLoad fills in the captions, has
 * InitTips collect the tips and centres the window. InitTips and the next-tip button both end in
 * pickTip, which draws from a random source shared by the whole process and leaves a 1-based index
 * for DisplayCurrentTip to show.
 */
#include "frmTip.h"

#include "UiFont.h"

#include "services/Resources.h"
#include "services/SettingsStore.h"
#include "services/TextNumbers.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>

#include <algorithm>

#include <cmath>

namespace {

// The tips the shipped libraries hold; a library may have more, read up to the first gap.
constexpr TextRun kTipTexts{65410, 65419};

std::function<double()> &randomSource()
{
    static std::function<double()> source;
    return source;
}

double nextRandom()
{
    // Asked anew at each draw, so a source can be set or taken away between two picks; an empty
    // function falls back to the generator below.
    if (randomSource())
        return randomSource()();
    // Seeded once, at the first draw that needs it; the cast keeps the low 32 bits of the
    // milliseconds.
    static QRandomGenerator generator{quint32(QDateTime::currentMSecsSinceEpoch())};
    return generator.generateDouble();
}

SkinnedWindow::Frame tipFrame()
{
    SkinnedWindow::Frame f;
    f.restorePosition = f.zoomOpen = f.savePosition = f.zoomClose = false;
    f.inTaskbar = false;
    // The window read first at start-up: above the status window that opens with the line.
    f.inFront = true;
    return f;
}

} // namespace

frmTip::frmTip(QWidget *owner) : SkinnedWindow(QStringLiteral("frmTip"), tipFrame(), owner)
{
    resize(361, 253);
    QWidget *body = picBody;
    auto *panel = new QWidget(body);
    panel->setGeometry(8, 8, 248, 180);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    Label1 = new QLabel(panel);
    Label1->setGeometry(10, 8, 228, 22);
    Label1->setFont(designFont(QStringLiteral("Tahoma"), 10, true));
    lblTipText = new QLabel(panel);
    lblTipText->setGeometry(10, 36, 228, 136);
    lblTipText->setFont(designFont(QStringLiteral("Tahoma"), 8.25));
    lblTipText->setWordWrap(true);
    lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    chkLoadTipsAtStartup = new QCheckBox(body);
    chkLoadTipsAtStartup->setGeometry(8, 196, 248, 22);
    chkLoadTipsAtStartup->setFont(designFont(QStringLiteral("Tahoma"), 8.25));
    cmdOK = new QPushButton(body);
    cmdOK->setGeometry(264, 8, 89, 25);
    cmdNextTip = new QPushButton(body);
    cmdNextTip->setGeometry(264, 40, 89, 25);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdNextTip, &QPushButton::clicked, this, [this] { pickTip(); });
    // Tied to clicked, not toggled: the setChecked call in onLoad emits no clicked, so opening the
    // window leaves the setting as it is.
    connect(chkLoadTipsAtStartup, &QCheckBox::clicked, this, [](bool checked) {
        WriteSetting(QStringLiteral("Optionen"), QStringLiteral("Tipps"),
                     checked ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

void frmTip::setRandomSource(std::function<double()> source)
{
    randomSource() = std::move(source);
}

void frmTip::onLoad()
{
    chkLoadTipsAtStartup->setChecked(true);
    const Resources &res = AppResources();
    Label1->setText(res.LoadResString(65400));
    chkLoadTipsAtStartup->setText(res.LoadResString(65401));
    cmdOK->setText(res.LoadResString(10));
    cmdNextTip->setText(res.LoadResString(65402));
    setWindowTitle(res.LoadResString(65403));
    InitTips();
    // Centred on the screen by the window's design.
    if (const QScreen *s = screen()) {
        // The screen's own origin counts: on a 1920 wide screen that starts at x = 1920, a 361
        // wide window lands at 1920 + 1559 / 2 = 2699.
        const QRect r = s->geometry();
        move(r.left() + (r.width() - width()) / 2, r.top() + (r.height() - height()) / 2);
    }
}

bool frmTip::InitTips()
{
    m_tips.clear();
    // Since the first empty text ends the run, tips behind a gap are not found.
    for (int32_t i = 0; kTipTexts.at(i) <= 65535; ++i) {
        const QString tip = AppResources().LoadResString(kTipTexts.at(i));
        if (tip.isEmpty())
            break;
        m_tips << tip;
    }
    pickTip();
    return true;
}

void frmTip::pickTip()
{
    // Also guards the clamp below, whose upper bound would be 0 and so less than its lower one.
    if (m_tips.isEmpty())
        return;
    // With 10 tips, 0.0 gives 1, 0.35 gives floor(4.5) = 4 and 0.99 gives 10. The tip on show is
    // not excluded, so it can come up again.
    m_current = int(std::floor(nextRandom() * m_tips.size() + 1));
    // An installed source may return 1.0, which would give 11 of 10 tips.
    m_current = std::clamp(m_current, 1, int(m_tips.size()));
    DisplayCurrentTip();
}

void frmTip::DisplayCurrentTip()
{
    if (m_current >= 1 && m_current <= m_tips.size())
        lblTipText->setText(m_tips[m_current - 1]);
}
