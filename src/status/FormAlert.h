#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

struct RunningSettingsData;
class CaptionImage;
class QLabel;
class QPushButton;
class TimerObject;

// The idle alert: in the top-left corner of the screen above every other window, it blinks
// every two seconds with an optional sound, shows the idle time and the time left until the
// automatic disconnect, and offers to extend the idle time or to disconnect.
class FormAlert : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 244;
    static constexpr int kHeight = 184;
    static constexpr int kCaptionHeight = 24;

    explicit FormAlert(QWidget *owner = nullptr);
    ~FormAlert() override;

    // The loaded alert, nullptr while none is loaded.
    static FormAlert *current();
    // Loads the alert and shows it without modality, owned by owner.
    static FormAlert *Show(QWidget *owner);

    // What one blink tick shows: the two lines, the window text and the sound (0 none).
    struct Blink {
        QString idleLine;
        QString disconnectLine;
        QString caption;
        int32_t sound = 0;
    };
    static Blink blinkTexts(bool blinkOn, double idleSeconds, const RunningSettingsData &s);

    // One blink tick (Timer1).
    void Timer1_ThatTime();
    // Paints the body and the caption bar in the colours of the blink state.
    void PaintAlert();

    bool blinkState() const { return m_blink; }
    const QImage &captionPicture() const { return m_captionPicture; }
    // The body as it is shown (background, shapes and frame), for tests and screenshots.
    QImage bodyPicture() const;

    QWidget *picCaption = nullptr;
    QWidget *picBody = nullptr;
    CaptionImage *imgRollup = nullptr;
    std::array<QLabel *, 3> Label1{};
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    TimerObject *Timer1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void rollupClicked();
    void paintBody(QPainter &p) const;
    template <class F> void handle(const char *source, F &&f);

    QImage m_captionPicture;
    bool m_blink = false;
    bool m_loaded = false;
    bool m_closed = false;
    bool m_rolledUp = false;
};
