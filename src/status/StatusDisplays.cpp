#include "StatusDisplays.h"

#include "FormAlert.h"
#include "FormAnzeige1.h"
#include "FormDetails1.h"
#include "GrafikErstellen.h"
#include "ImageElement.h"
#include "LEDCounter.h"
#include "LimitGauge.h"
#include "RateLeds.h"
#include "ServicePictures.h"
#include "ShellWindows.h"

#include "services/ServiceHooks.h"
#include "ui/FormList.h"
#include "ui/UiHooks.h"

#include <QLabel>

void installStatusDisplays()
{
    ShellWindows &h = shellWindows();
    h.showStatusWindow = [] { FormAnzeige1::Show(serviceMainWindow()); };
    h.unloadStatusWindow = [] {
        if (FormAnzeige1 *w = FormAnzeige1::current())
            w->close();
    };
    h.statusWindowVisible = [] { return IsFormVisible(QStringLiteral("FormAnzeige1")); };
    h.statusWindowMinimised = [] {
        FormAnzeige1 *w = FormAnzeige1::current();
        return w && w->isMinimized();
    };
    h.statusSetTopMost = [](bool on) {
        if (FormAnzeige1 *w = FormAnzeige1::current())
            SetTopMost(w, on);
    };
    h.RateLeds = [](int64_t receiveRate, int64_t sendRate, int32_t speed) {
        RateLeds(receiveRate, sendRate, speed);
    };
    h.LEDTime = [](double seconds, int32_t kind) {
        if (FormAnzeige1 *w = FormAnzeige1::current())
            if (LEDCounter *c = w->timeCounter(kind))
                LEDTime(seconds, *c);
    };
    h.LED_Byte = [](double bytes, int32_t counter) {
        if (FormAnzeige1 *w = FormAnzeige1::current())
            if (LEDCounter *c = w->volumeCounter(counter))
                LED_Byte(bytes, *c);
    };
    h.setStatusCaption = [](const QString &text) {
        if (FormAnzeige1 *w = FormAnzeige1::current())
            if (w->windowTitle() != text)
                w->setWindowTitle(text);
    };
    h.setStatusValue = [](int32_t index, const QString &text) {
        FormAnzeige1 *w = FormAnzeige1::current();
        if (w && index >= 0 && index < 2 && w->WERTE[index]->text() != text)
            w->WERTE[index]->setText(text);
    };
    h.setServicePicture = [](int32_t index, const QString &picture) {
        FormAnzeige1 *w = FormAnzeige1::current();
        if (w && index >= 0 && index < 3)
            w->ServicePic[index]->setPicture(ServicePicture(picture));
    };
    h.GrafikErstellen = [](int64_t received, int64_t sent) { GrafikErstellen(received, sent); };
    h.LimitGauge = [](double seconds, double bytes) { LimitGauge(seconds, bytes); };
    h.showIdleAlert = [](bool ownedByStatusWindow) {
        QWidget *owner = ownedByStatusWindow ? static_cast<QWidget *>(FormAnzeige1::current())
                                             : serviceMainWindow();
        FormAlert::Show(owner);
    };
    h.unloadIdleAlert = [] {
        if (FormAlert *w = FormAlert::current())
            w->close();
    };
    h.detailsWindowVisible = [] { return IsFormVisible(QStringLiteral("FormDetails1")); };
    h.Details_Aktualisieren = [](bool mute) { Details_Aktualisieren(mute); };
}
