#pragma once

#include "LimitDecision.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

// The limit bar PicALARM (123 x 11): the picture of one or two colour scales, and over it
// the boxes of the used shares that the limit gauge draws.
class LimitBar : public QWidget {
    Q_OBJECT
public:
    explicit LimitBar(QWidget *parent);

    void setPicture(const QPixmap &picture);
    const QPixmap &picture() const { return m_picture; }
    // The boxes to show; repaints only when they changed.
    void setBoxes(const std::optional<LimitBox> &volume, const std::optional<LimitBox> &time);
    const std::optional<LimitBox> &volumeBox() const { return m_volume; }
    const std::optional<LimitBox> &timeBox() const { return m_time; }

    // The bar as it is shown (for tests and screenshots).
    QImage rendered() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paint(QPainter &p) const;

    QPixmap m_picture;
    std::optional<LimitBox> m_volume;
    std::optional<LimitBox> m_time;
};
