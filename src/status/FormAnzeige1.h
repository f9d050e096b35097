#pragma once

#include "LEDCounter.h"

#include "ui/SingleWindow.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class CaptionImage;
class ClickLabel;
class ConnectionEvents;
class CpuMeter;
class ImageElement;
class LedStrip;
class LimitBar;
class QLabel;
class RateCaption;
class TimerObject;
class TrafficGraph;
struct TickReading;

// The round status window, open while a connection is up: the volume and time LED counters
// on three pages (this session, this month of all connections, this month of the connected
// entry), the level LEDs with their rate captions, the traffic graph, the limit bar, the
// CPU dial, the service icons and a caption bar with the Internet time. 187 x 244 pixels,
// shaped to its caption bar, its round dial and the CPU circle.
class FormAnzeige1 : public QWidget, public SingleWindow<FormAnzeige1> {
    Q_OBJECT
public:
    static constexpr int kWidth = 187;
    static constexpr int kHeight = 244;
    static constexpr int kCaptionHeight = 22;

    explicit FormAnzeige1(QWidget *owner = nullptr);
    ~FormAnzeige1() override;

    // Loads the window when none is loaded (position, shape, initialisation, topmost),
    // shows it without modality with its timers running and restores it when minimised.
    // While it is loaded it follows the program's connection events.
    static FormAnzeige1 *Show(QWidget *owner);

    // One tick's reading: topmost, the rate LEDs, the LED counters, the caption and the
    // connection's name.
    void showReading(const TickReading &reading);
    // The idle icon: blinking while the line is idle, else whether the idle warning is on.
    void showLineActivity(bool idle, bool blink);
    // ServicePic(index) of the loaded window gets the named picture (0 mail, 1 clock, 2
    // idle); nothing while no status window is open.
    static void setServicePicture(int32_t index, const QString &picture);
    // And its tool tip (the clock's: why the system refused to set the clock).
    static void setServiceToolTip(int32_t index, const QString &text);

    // The window's shape: the caption bar, and unless nurLeiste the dial and, with AnzCPU,
    // the CPU circle; then the caption bar is painted again.
    void REGIONEN(bool nurLeiste = false);
    // The region REGIONEN gives for these settings, in window pixels.
    static QRegion shapeFor(bool nurLeiste, bool anzCpu);
    const QRegion &shape() const { return m_shape; }

    // Texts, colours, LED pictures, service icons, the limit bar picture and the stored
    // page, and the LED counters drawn again from their values.
    void Statusfenster_INIT();

    // The caption bar with "STATUS" and the Internet time.
    void PaintStatusCaption();
    const QImage &captionPicture() const { return m_captionPicture; }

    // Page selection (the click of page button i): marks the button, stores the page and
    // slides both strips to it, a pixel per 5 ms (PageSlide), moved once per frame of the
    // display. A selection made during a slide sends the running slide on to the page
    // selected last.
    void selectPage(int i);
    // The page of the first marked page button, 0 when none is marked.
    int currentPage() const;
    // The x position of both strips (-100 per page).
    int stripX() const;

    // TimerANIM: the next page 0, 1, 2, 1, 0, ... while StatusANIM is on.
    void TimerANIM_ThatTime();
    // TimerCPU: the CPU dial and its percentage of the last reading while AnzCPU is on.
    void TimerCPU_ThatTime();

    bool isRolledUp() const { return m_rolledUp; }

    // The controls other parts draw into.
    LEDCounter &LEDBytSession() { return *m_LEDBytSession; }
    LEDCounter &LEDBytMonth() { return *m_LEDBytMonth; }
    LEDCounter &LEDBytMonthProv() { return *m_LEDBytMonthProv; }
    LEDCounter &LEDSession() { return *m_LEDSession; }
    LEDCounter &LEDmonth() { return *m_LEDmonth; }
    LEDCounter &LEDmonthProv() { return *m_LEDmonthProv; }
    // The time counter of a kind: 0 session, 1 month of the connected entry, 2 month of all.
    LEDCounter *timeCounter(int32_t Sorte);
    // The volume counter: 0 LEDBytSession, 1 LEDBytMonth, 2 LEDBytMonthProv.
    LEDCounter *volumeCounter(int32_t index);

    QWidget *picCaption = nullptr;
    CaptionImage *imgClose = nullptr;
    CaptionImage *imgMinimize = nullptr;
    CaptionImage *imgRollup = nullptr;
    QWidget *Con_Volume = nullptr;
    QWidget *Con_Time = nullptr;
    std::array<LedStrip *, 2> Picture1{};
    std::array<QLabel *, 13> Label1{};
    std::array<QLabel *, 2> WERTE{};
    std::array<ImageElement *, 10> LEDRescv{};
    std::array<ImageElement *, 10> LEDXmit{};
    RateCaption *Picture2 = nullptr;
    RateCaption *Picture3 = nullptr;
    TrafficGraph *PicCon = nullptr;
    // The separators above and below the graph, one pixel high, in front of the graph and
    // the strips: at a fractional scale a row of the screen holds both a separator and one
    // of them.
    std::array<QWidget *, 2> Line1{};
    std::array<ImageElement *, 3> ServicePic{};
    ClickLabel *LabelDetail = nullptr;
    LimitBar *PicALARM = nullptr;
    CpuMeter *CPUMeter = nullptr;
    std::array<QLabel *, 2> CPUMeter2{};
    std::array<ClickLabel *, 3> Bef_Anz{};
    TimerObject *TimerBEAT = nullptr;
    TimerObject *TimerANIM = nullptr;
    TimerObject *TimerCPU = nullptr;

    // What the rate LEDs showed last; all 0 for a new window, like its dark LEDs and empty
    // captions.
    struct RateMemory {
        int64_t receiveRate = 0;
        int64_t sendRate = 0;
        int receiveLevel = 0;
        int sendLevel = 0;
        bool arcsMoving = false; // the arcs are stepping (their waits run other events)
    } rateMemory;

signals:
    // A service icon was given a picture by its name.
    void servicePictureSet(int32_t index, const QString &picture);

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void load();
    void placeStrips(int x);
    void rollupClicked();
    void serviceClicked(int i);
    void detailsClicked();

    std::unique_ptr<LEDCounter> m_LEDBytSession;
    std::unique_ptr<LEDCounter> m_LEDBytMonth;
    std::unique_ptr<LEDCounter> m_LEDBytMonthProv;
    std::unique_ptr<LEDCounter> m_LEDSession;
    std::unique_ptr<LEDCounter> m_LEDmonth;
    std::unique_ptr<LEDCounter> m_LEDmonthProv;
    std::array<int, 3> m_points{};
    std::array<int, 4> m_colons{};

    QImage m_captionPicture;
    QString m_captionText; // the text the caption picture shows
    QRegion m_shape;
    QPointer<ConnectionEvents> m_events;
    bool m_rolledUp = false;
    bool m_captionBusy = false;
    bool m_cpuBusy = false;
    int32_t m_cpuLoad = 0;
    int m_cpuShown = -1;
    int m_direction = 0;
    bool m_sliding = false;
    int m_slideTarget = 0;
    bool m_loaded = false;
    bool m_unloading = false;
};
