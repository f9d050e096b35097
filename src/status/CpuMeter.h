#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>

// The CPU dial: a 50 x 50 picture that keeps what is drawn into it, over the dial face.
class CpuMeter : public QWidget {
    Q_OBJECT
public:
    CpuMeter(QWidget *parent, const QImage &face);

    // Draws the dial for a load of 1 to 100 percent; a load of 0 or less leaves it as it is.
    void showLoad(int32_t load);
    const QImage &picture() const { return m_picture; }

    // The dial for a load into an image of the face's size: the face, a black pie over the
    // part beyond the load, the tick lines and the black middle.
    static void draw(QImage &image, const QImage &face, int32_t load);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_face;
    QImage m_picture;
    int32_t m_shownLoad = 0;
};
