/*
 * Shows the one wait panel and keeps it painted while the caller works. Show creates the panel or
 * brings back a hidden one, refresh makes changed label texts appear, and Unload closes it.
 * s_panel is the shared link between them; closing clears it, so the next Show builds a new panel.
 */
#include "frmBusy.h"

#include "FormList.h"
#include "FormPosition.h"
#include "PixelDraw.h"
#include "UiFont.h"

#include "platform/media/ProgramResources.h"
#include "platform/screen/WindowManager.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>

using PixelDraw::grey;

namespace {
// Qt deletes the panel after its close; a QPointer turns null then instead of dangling.
QPointer<frmBusy> s_panel;
}

frmBusy::frmBusy() : QWidget(nullptr)
{
    setObjectName(QStringLiteral("frmBusy"));
    ProcessInstance<WindowManager>::get().makeFrameless(this, false);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(328, 109); // tiling desktops float a window of a fixed size

    Image1 = new QLabel(this);
    Image1->setGeometry(4, 4, 81, 89);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2 = new QLabel(this);
    Label2->setGeometry(92, 33, 209, 58);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label2->setWordWrap(true);
    Label2->setFont(designFont(QStringLiteral("Tahoma"), 8.25));
    Label1 = new QLabel(this);
    Label1->setGeometry(96, 8, 201, 17);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(designFont(QStringLiteral("Tahoma"), 8.25, true));
    // Label1 was created last and would lie on top; the stacking becomes Label1, Label2, Image1
    // from the bottom up.
    Label2->raise();
    Image1->raise();

    // Load: shape, picture, centred, topmost.
    ProcessInstance<WindowManager>::get().setRegion(this,
                                                    QRegion(panelRect()) | QRegion(shadowRect()));
    Image1->setPixmap(ProgramResources::bitmapPixmap(u"TORIS"));
    FormList::instance().add(this);
    RestoreFormPos(this, true);
    SetTopMost(this, true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, grey(198));
    setPalette(pal);
}

frmBusy *frmBusy::Show()
{
    if (!s_panel)
        s_panel = new frmBusy;
    else if (!s_panel->isVisible())
        s_panel->show();
    return s_panel;
}

frmBusy *frmBusy::current()
{
    return s_panel;
}

void frmBusy::Unload()
{
    if (s_panel)
        s_panel->close();
    s_panel = nullptr;
}

void frmBusy::refresh()
{
    // repaint() draws at once, without waiting for the event loop. processEvents() also delivers
    // input and timers, so other handlers can run inside the caller's work.
    repaint();
    QCoreApplication::processEvents();
}

void frmBusy::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The shadow goes first and the panel covers most of it: the panel ends at column 316, the
    // shadow at 325, leaving 9 columns in view.
    p.fillRect(shadowRect(), Qt::black);
    const QRect panel = panelRect();
    p.fillRect(panel, grey(198));
    p.setPen(grey(128));
    // A one-pixel outline covers one pixel more than the rectangle's size, hence the shrinking.
    p.drawRect(panel.adjusted(0, 0, -1, -1));
}

void frmBusy::closeEvent(QCloseEvent *event)
{
    SetTopMost(this, false);
    // Only the current panel clears the pointer, so a late close of an older one leaves a newer
    // one in place.
    if (s_panel == this)
        s_panel = nullptr;
    event->accept();
}
