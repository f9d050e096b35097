#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

// A strip of image elements (the status window's volume and time strips, three pages of
// 100 pixels each): every element shows a picture at its own place. Exchanging a picture
// repaints only that element, and nothing when the picture is the same.
class LedStrip : public QWidget {
    Q_OBJECT
public:
    LedStrip(QWidget *viewport, const QSize &size);

    // A new element; returns its index.
    int addElement(const QRect &rect);
    void setPicture(int element, const QPixmap &picture);
    const QPixmap &picture(int element) const { return m_elements[element].picture; }
    QRect elementRect(int element) const { return m_elements[element].rect; }
    int elementCount() const { return static_cast<int>(m_elements.size()); }

    // The tool tip of an element, asked only when it is to be shown; "" for none.
    void setToolTipSource(int element, std::function<QString()> source);

    // What the strip shows in rect (its black and the pictures there), painted with p's
    // origin at rect's top-left corner.
    void paintPictures(QPainter &p, const QRect &rect) const;
    // The pictures of the elements in rect, as keys that change when a picture changes.
    std::vector<qint64> picturesUnder(const QRect &rect) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void draw(QPainter &p, const QRect &rect) const;

    struct Element {
        QRect rect;
        QPixmap picture;
        std::function<QString()> tip;
    };
    std::vector<Element> m_elements;
};
