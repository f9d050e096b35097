#pragma once

#include <QPixmap>
#include <QWidget>

// An image control: shows one picture at its top-left corner on black and raises clicked()
// on a left click. Exchanging the picture for the same one repaints nothing.
class ImageElement : public QWidget {
    Q_OBJECT
public:
    explicit ImageElement(QWidget *parent, const QRect &geometry = {});

    // Shown at the next paint; returns whether the picture changed.
    bool setPicture(const QPixmap &picture);
    const QPixmap &picture() const { return m_picture; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap m_picture;
};
