/*
 * Turns each second's byte counts into graph heights, pushes them into the shared history and
 * redraws the status window's graph from it. The history advances before visibility is checked, so
 * a window opened later finds the points gathered meanwhile.
 */
#include "GrafikErstellen.h"

#include "FormAnzeige1.h"
#include "GraphMath.h"
#include "TrafficGraph.h"

#include "services/AppState.h"
#include "services/LedScheme.h"
#include "ui/FormList.h"

#include <QLabel>

#include <algorithm>

namespace {
void setTextColour(QLabel *l, const QColor &c)
{
    QPalette pal = l->palette();
    if (pal.color(QPalette::WindowText) == c)
        return;
    pal.setColor(QPalette::WindowText, c);
    l->setPalette(pal);
}
} // namespace

void GrafikErstellen(int64_t &WertEmpf, int64_t &WertSend, int64_t lineSpeed)
{
    const int32_t modem = RunningSettings().ModemSpeed;
    const int64_t speed = modem != 0 ? modem : lineSpeed;
    const int32_t capacity =
        GraphMath::capacity(static_cast<int32_t>(std::clamp<int64_t>(speed, 0, INT32_MAX)));
    if (capacity == 0)
        return;

    GraphHistoryData &h = appState().GraphHistory;
    if (h.x[1] != GraphMath::x(1))
        h.reset();
    // Runs downwards so that each point is copied before it is overwritten; point 62, the oldest,
    // drops out and index 1 becomes free.
    for (int i = GraphMath::kPoints - 1; i >= 1; --i) {
        h.rx[i + 1] = h.rx[i];
        h.tx[i + 1] = h.tx[i];
    }
    h.tx[1] = GraphMath::height(WertSend, capacity);
    h.rx[1] = GraphMath::height(WertEmpf, capacity);

    if (!IsFormVisible(QStringLiteral("FormAnzeige1")))
        return;
    FormAnzeige1 *w = FormAnzeige1::current();
    if (!w)
        return;
    w->PicCon->drawBars(h.x, h.rx, h.tx);
    // A label lights from one pixel of height: at capacity 8000, 229 bytes give 49, while 228
    // still give 50.
    setTextColour(w->Label1[4], h.rx[1] < GraphMath::kBase ? LedSchemeBright() : LedSchemeDark());
    setTextColour(w->Label1[3], h.tx[1] < GraphMath::kBase ? LedSchemeBright() : LedSchemeDark());
}
