#pragma once

#include "cLogo.h"

#include <QCache>
#include <QImage>
#include <QWidget>

#include <optional>

// A vertical rate caption beside the traffic graph (Picture2, Picture3): a black bar with
// the text written upwards in the box's font and colour, kept until it is drawn again.
class RateCaption : public QWidget {
    Q_OBJECT
public:
    RateCaption(QWidget *parent, const QRect &geometry);

    void setCaptionFont(const QFont &font)
    {
        m_surface.Font = font;
        forget();
    }
    void setForeColor(const QColor &colour)
    {
        m_surface.ForeColor = colour;
        forget();
    }
    // Fills the box black and writes the caption upwards from its bottom-left corner. A
    // caption drawn before in the same font and colour takes the pixels it gave then.
    void drawCaption(const QString &caption);
    const QImage &picture() const { return m_surface.Picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int kKeptPictures = 32;
    void forget();

    LogoSurface m_surface;
    cLogo m_logo; // draws into m_surface
    std::optional<QString> m_drawn;
    QCache<QString, QImage> m_pictures{kKeptPictures};
};
