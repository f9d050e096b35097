#pragma once

#include <QImage>
#include <QWidget>

// The world map of the world clock (450 x 230 pixels, plate carree) with a red marker: a
// circle of radius 10 around the city and a horizontal and a vertical line through it
// across the whole map.
class CityMap : public QWidget {
    Q_OBJECT
public:
    explicit CityMap(QWidget *parent);
    // Moves the marker and repaints.
    void CityMarkerDraw(int x, int y);
    QPoint marker() const { return m_marker; }
    // The map with the marker as it is painted.
    QImage picture() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_map;
    QPoint m_marker;
};
