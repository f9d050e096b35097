#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>

// The timer component: ThatTime is raised every Interval milliseconds on the thread that
// owns the object, while its event loop runs. Interval 0 (or below) stops it.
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
    QTimer m_timer;
    int32_t m_interval = 0;
};
