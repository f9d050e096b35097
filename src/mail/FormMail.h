#pragma once

#include "EMailMenuAbfrage1.h"

#include "nettools/ToolDial.h"
#include "platform/system/TimerObject.h"
#include "platform/tray/NotificationArea.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

// The mail notifier: a hidden window that carries the mail check's schedule and the envelope
// icon in the notification area. Its timer runs a muted check every Interval minutes (the
// first 30 seconds after loading); offline it checks only when OFFLINE is set, dialling
// PROVIDER for it. Mail found shows the envelope with a sound; a click on the envelope offers
// to start the mail program or shows the last summary.
class FormMail : public QWidget, public NotifyIconWindow {
    Q_OBJECT
public:
    static constexpr uint32_t kIconId = 100;

    // Loads the notifier unless it is loaded; unloading drops it, so the next load starts
    // afresh.
    static FormMail *Load();
    static void Unload();
    static FormMail *current();

    TimerObject *xTimer() { return &m_timer; }
    void xTimer_ThatTime();
    void notifyIconMessage(uint32_t uCallbackMessage, int32_t lParam,
                           std::optional<QPoint> anchor) override;

    const QString &summary() const { return m_summary; }
    int32_t lastAnnounced() const { return m_lastAnnounced; }
    int32_t minuteCounter() const { return m_minutes; }
    bool envelopeShown() const { return m_envelope; }

    // The check the tick runs (muted); tests put their own in.
    static std::function<MailCheckResult(bool mute)> &checkRun();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    FormMail();
    ~FormMail() override;
    void setMailPicture(const QString &picture);
    void showEnvelope();
    void removeEnvelope();
    void click();

    TimerObject m_timer;
    QString m_summary;
    QString m_picture; // the mail icon the notifier set last
    int32_t m_lastAnnounced = 0;
    int32_t m_minutes = 0;
    bool m_envelope = false;
    bool m_clickBusy = false;
};
