#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>

// The timer component: ThatTime is raised every Interval milliseconds on the thread that
// owns the object, while its event loop runs. Interval 0 (or below) stops it.
//
// A handler of ThatTime may wait in a nested event loop (a message box); the timer goes on
// meanwhile and raises ThatTime again inside that wait, as often as it is due.
class TimerObject : public QObject {
    Q_OBJECT
public:
    explicit TimerObject(QObject *parent = nullptr);

    int32_t Interval() const { return m_interval; }
    // A new interval starts the count afresh; the same interval again changes nothing.
    void setInterval(int32_t ms);

signals:
    void ThatTime();

private:
    static constexpr int kGridMs = 50;
    void due();

    QTimer m_timer;
    int32_t m_interval = 0;
    bool m_firstDue = false; // the first time-out, later by up to kGridMs, is still to come
    bool m_queued = false;
};
