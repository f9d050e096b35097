#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <functional>

// A picture box with persistent drawing: what is drawn lives in Picture, whose size is the
// box's inner size in pixels. The caption of a gradient bar takes Font and ForeColor;
// Refresh, when set, shows the new picture wherever the box is visible.
struct LogoSurface {
    QImage Picture;
    QFont Font;
    QColor ForeColor = Qt::black;
    std::function<void()> Refresh;
};

// A vertical colour gradient from the start colour at the bottom to the end colour at the
// top, with an optional icon at its foot and a caption written upwards above it. Colours
// are OLE colours (&HBBGGRR, system colours with the high bit set).
class cLogo {
public:
    cLogo();

    // The images the icon index picks from (0-based); empty for none.
    void sethImageList(QList<QPixmap> images) { m_images = std::move(images); }
    // Drawn only when above 0.
    void setIconIndex(int32_t index) { m_iconIndex = index; }
    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }
    // Not owned; nullptr for none.
    void setDrawingObject(LogoSurface *surface) { m_surface = surface; }

    uint32_t StartColor() const { return m_startOle; }
    uint32_t EndColor() const { return m_endOle; }
    // A new colour is kept and drawn at once when a surface is set; the current one again
    // does nothing.
    void setStartColor(uint32_t ole);
    void setEndColor(uint32_t ole);

    // Paints the whole bar into the surface. Nothing happens without a surface or on an
    // empty one; a caption whose font cannot be had is left out.
    void Draw();

    // The font the caption is written in: the surface's face and style at the height its
    // point size has at the design's 96 dpi (a surface font in pixels keeps its pixels).
    static QFont captionFont(const QFont &surfaceFont);

private:
    struct CaptionFont {
        QFont surfaceFont;
        QFont font;
        int ascent = 0;
        bool valid = false;
    };
    const CaptionFont &captionFontFor(const QFont &surfaceFont);

    QList<QPixmap> m_images;
    int32_t m_iconIndex = 0;
    QString m_caption;
    LogoSurface *m_surface = nullptr;
    uint32_t m_startOle = 0;
    uint32_t m_endOle;
    QColor m_start;
    QColor m_end;
    CaptionFont m_captionFont;
};
