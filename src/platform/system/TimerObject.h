#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

// The timer component: ThatTime is raised every Interval milliseconds on the thread that
// owns the object, while its event loop runs. Interval 0 (or below) stops it.
//
// A handler of ThatTime may wait in a nested event loop (a message box); the timer goes on
// meanwhile and raises ThatTime again inside that wait, as often as it is due.
class TimerObject : public QObject {
    Q_OBJECT
public:
    explicit TimerObject(QObject *parent = nullptr);
    ~TimerObject() override;

    int32_t Interval() const { return m_interval; }
    // A new interval starts the count afresh; the same interval again changes nothing.
    void setInterval(int32_t ms);

signals:
    void ThatTime();

private:
    static constexpr int kGridMs = 50;
    // Stands in while the handlers that run wait in nested loops: Qt fires no timer whose
    // own event is still being delivered. One more for each level of waiting handlers.
    struct Standby {
        std::unique_ptr<QTimer> timer;
        bool busy = false;  // its handler runs
        bool first = false; // its first time-out, the main timer's next one, is to come
    };

    void due();
    void standbyDue(size_t level);
    bool raise(); // false when the object went in the handler
    void handlerWaits();
    void stopStandbys(size_t from);

    // One for each raise() under way, innermost first: the destructor marks them all.
    struct Raising {
        TimerObject *object;
        Raising *outer;
        bool alive = true;
        ~Raising()
        {
            if (alive)
                object->m_raising = outer;
        }
    };

    QTimer m_timer;
    Raising *m_raising = nullptr;
    std::vector<Standby> m_standbys;
    int32_t m_interval = 0;
    int m_depth = 0;         // handlers of ThatTime running
    bool m_firstDue = false; // the first time-out, later by up to kGridMs, is still to come
    bool m_mainBusy = false; // a handler runs in m_timer's own event
    bool m_watching = false; // connected to the event loop's waits
};
