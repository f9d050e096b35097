#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

// One image pair of a caption bar: picture (0) lies in front of picture (1) at the same
// place, so hiding (0) lets (1) show. Sized to picture (0); 13 x 13 without pictures.
class CaptionImage : public QWidget {
    Q_OBJECT
public:
    explicit CaptionImage(QWidget *parent);

    void setPictures(const QPixmap &front, const QPixmap &back);
    void setFrontVisible(bool on);
    bool frontVisible() const { return m_frontVisible; }

    // A release at this point, relative to the image's top-left corner, lies on the image;
    // its right and bottom edges count as inside.
    static bool onImage(const QPoint &at, const QSize &size);

    // The caption's three buttons of a window: close and minimise show their back picture
    // while pressed; a release on close closes the window, a release on minimise or roll-up
    // calls its handler.
    static void connectButtons(QWidget *window, CaptionImage *close, CaptionImage *minimize,
                               CaptionImage *rollup, std::function<void()> minimizeClicked,
                               std::function<void()> rollupClicked);

signals:
    void pressed();
    // The release point relative to the image's top-left corner, whole pixels.
    void released(const QPoint &at);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap m_front;
    QPixmap m_back;
    bool m_frontVisible = true;
};
