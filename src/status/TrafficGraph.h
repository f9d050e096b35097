#pragma once

#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>

// The traffic graph PicCon: a black 125 x 65 picture that keeps what is drawn into it, with
// the grid lines at y 15, 34 (dotted) and 50 above it.
class TrafficGraph : public QWidget {
    Q_OBJECT
public:
    explicit TrafficGraph(QWidget *parent);

    // Clears the picture and draws one bar pair per point (index 1 to 62): x positions and
    // the receive and send heights, the taller bar first.
    void drawBars(const std::array<int32_t, 63> &x, const std::array<int32_t, 63> &rx,
                  const std::array<int32_t, 63> &tx);
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    int m_barsTop = 50; // the highest row a bar reaches; the base line for none
};
