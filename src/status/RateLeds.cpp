#include "RateLeds.h"

#include "FormAnzeige1.h"
#include "ImageElement.h"
#include "RateCaption.h"
#include "RateLevels.h"
#include "ServicePictures.h"

#include "dialup/cRAS_Data.h"
#include "platform/Clock.h"
#include "services/Resources.h"
#include "services/TextHelpers.h"

void RateLedsHost::pause(int ms)
{
    Clock::instance().sleepMs(ms);
}

namespace {

QString rateText(int64_t rate)
{
    if (rate > 0)
        return FormatBytes(static_cast<double>(rate)) + QStringLiteral("/s");
    return AppResources().LoadResString(145);
}

void moveArc(std::array<ImageElement *, 10> &leds, int &level, int newLevel)
{
    std::array<RateLedStep, 11> steps;
    const int n = rateLedSteps(level, newLevel, steps);
    RateLedsHost &host = RateLedsHost::instance();
    for (int i = 0; i < n; ++i) {
        if (steps[i].led >= 0) {
            ImageElement *led = leds[steps[i].led];
            if (led->setPicture(LevelLedPicture(rateLedPicture(steps[i].led, steps[i].lit))))
                led->repaint();
        }
        host.pause(kRateLedStepWaitMs);
    }
    level = std::max(0, newLevel);
}

} // namespace

void RateLeds(int64_t &receiveRate, int64_t &sendRate, int32_t speed)
{
    FormAnzeige1 *w = FormAnzeige1::current();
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
    RateLedsHost &host = RateLedsHost::instance();
    const int32_t bps = static_cast<int32_t>(std::clamp<int64_t>(RASData().bps(), 0, INT32_MAX));
    const double capacity = rateSpeed(speed, bps, host.rememberedSpeed) / 8.0;
    moveArc(w->LEDRescv, m.receiveLevel, rateLevel(receiveRate, capacity, false));
    moveArc(w->LEDXmit, m.sendLevel, rateLevel(sendRate, capacity, true));
}
