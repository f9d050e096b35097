#include "RateLeds.h"

#include "FormAnzeige1.h"
#include "ImageElement.h"
#include "RateCaption.h"
#include "RateLevels.h"
#include "ServicePictures.h"

#include "services/Resources.h"
#include "services/TextHelpers.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

void RateLedsHost::pause(int ms)
{
    // The program runs on while a step is shown: no sleep on the user-interface thread.
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

namespace {

QString rateText(int64_t rate)
{
    if (rate > 0)
        return FormatBytes(static_cast<double>(rate)) + QStringLiteral("/s");
    return AppResources().LoadResString(145);
}

// False when the window closed during a wait.
bool moveArc(const QPointer<FormAnzeige1> &w, std::array<ImageElement *, 10> FormAnzeige1::*leds,
             int FormAnzeige1::RateMemory::*level, int newLevel)
{
    std::array<RateLedStep, 11> steps;
    const int n = rateLedSteps(w->rateMemory.*level, newLevel, steps);
    w->rateMemory.*level = std::max(0, newLevel);
    RateLedsHost &host = RateLedsHost::instance();
    for (int i = 0; i < n; ++i) {
        // The wait's first pass of the event loop paints the step, with whatever else
        // changed meanwhile, in one paint.
        if (steps[i].led >= 0)
            ((*w).*leds)[steps[i].led]->setPicture(
                LevelLedPicture(rateLedPicture(steps[i].led, steps[i].lit)));
        host.pause(kRateLedStepWaitMs);
        if (!w)
            return false;
    }
    return true;
}

} // namespace

void RateLeds(int64_t &receiveRate, int64_t &sendRate, int32_t speed, int64_t lineSpeed)
{
    QPointer<FormAnzeige1> w = FormAnzeige1::current();
    if (!w)
        return;
    FormAnzeige1::RateMemory &m = w->rateMemory;
    if (receiveRate != m.receiveRate) {
        m.receiveRate = receiveRate;
        w->Picture2->drawCaption(rateText(receiveRate));
    }
    if (sendRate != m.sendRate) {
        m.sendRate = sendRate;
        w->Picture3->drawCaption(rateText(sendRate));
    }
    // The arcs' waits let other events run; a tick that comes meanwhile leaves the arcs to
    // the steps still running, which the next tick corrects.
    if (!w || w->rateMemory.arcsMoving)
        return;
    RateLedsHost &host = RateLedsHost::instance();
    const int32_t bps = static_cast<int32_t>(std::clamp<int64_t>(lineSpeed, 0, INT32_MAX));
    const double capacity = rateSpeed(speed, bps, host.rememberedSpeed) / 8.0;
    const int receiveLevel = rateLevel(receiveRate, capacity, false);
    const int sendLevel = rateLevel(sendRate, capacity, true);
    w->rateMemory.arcsMoving = true;
    if (moveArc(w, &FormAnzeige1::LEDRescv, &FormAnzeige1::RateMemory::receiveLevel,
                receiveLevel) &&
        moveArc(w, &FormAnzeige1::LEDXmit, &FormAnzeige1::RateMemory::sendLevel, sendLevel))
        w->rateMemory.arcsMoving = false;
}
