#pragma once

#include <QFont>
#include <QImage>
#include <QLabel>

#include <vector>

class LedStrip;

// A label on an LED strip. Its pixels depend only on its own text, font, colour and size and
// on the strip's pictures below it, so it keeps them: a repaint with nothing changed (a page
// slide moves the strips at every frame) copies them instead of laying out the text again.
class StripLabel : public QLabel {
    Q_OBJECT
public:
    StripLabel(LedStrip &strip, const QRect &geometry);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Look {
        QString text;
        QFont font;
        qint64 palette = 0;
        int colourGroup = 0;
        int alignment = 0;
        bool enabled = true;
        QRect place;
        qreal ratio = 1;
        std::vector<qint64> below; // the strip's pictures under the label
        bool operator==(const Look &) const = default;
    };
    Look look() const;

    LedStrip &m_strip;
    Look m_look;
    QImage m_pixels;
};
