#include "cLogo.h"

#include "OleColor.h"

#include "services/DesignPixels.h"
#include "services/RoundHalfEven.h"

#include <QPainter>

namespace {

constexpr int kIconSize = 16;

} // namespace

cLogo::cLogo()
    : m_endOle(OleColor::ButtonFace), m_start(OleColor::toColor(0)),
      m_end(OleColor::toColor(OleColor::ButtonFace))
{
}

void cLogo::setStartColor(uint32_t ole)
{
    if (ole == m_startOle)
        return;
    m_startOle = ole;
    m_start = OleColor::toColor(ole);
    if (m_surface)
        Draw();
}

void cLogo::setEndColor(uint32_t ole)
{
    if (ole == m_endOle)
        return;
    m_endOle = ole;
    m_end = OleColor::toColor(ole);
    if (m_surface)
        Draw();
}

QFont cLogo::captionFont(const QFont &surfaceFont)
{
    QFont f(surfaceFont.family().left(31));
    // The design's pixels of the size in whole points: the caption grows with its window, by
    // Qt's scale. A font sized in pixels keeps them (its point size reads -1).
    const int pixels = surfaceFont.pixelSize() > 0 ? surfaceFont.pixelSize()
                                                   : designPixels(qRound(surfaceFont.pointSizeF()));
    f.setPixelSize(std::max(1, pixels));
    f.setWeight(surfaceFont.bold() ? QFont::Bold : QFont::Normal);
    f.setItalic(surfaceFont.italic());
    f.setUnderline(surfaceFont.underline());
    f.setStrikeOut(surfaceFont.strikeOut());
    return f;
}

// A bar drawn again and again (the rate captions, twice a tick) keeps its caption font and
// its ascent until the surface font changes.
const cLogo::CaptionFont &cLogo::captionFontFor(const QFont &surfaceFont)
{
    CaptionFont &c = m_captionFont;
    if (!c.valid || c.surfaceFont != surfaceFont) {
        c.surfaceFont = surfaceFont;
        c.font = captionFont(surfaceFont);
        c.ascent = QFontMetrics(c.font).ascent();
        c.valid = true;
    }
    return c;
}

void cLogo::Draw()
{
    if (!m_surface || m_surface->Picture.isNull())
        return;
    QImage &picture = m_surface->Picture;
    const int h = picture.height();
    const int w = picture.width();
    if (h <= 0 || w <= 0)
        return;

    int step = h / 255;
    if (step == 0)
        step = 1;
    const int sr = m_start.red(), sg = m_start.green(), sb = m_start.blue();
    const int dr = m_end.red() - sr, dg = m_end.green() - sg, db = m_end.blue() - sb;

    QPainter p(&picture);
    if (dr == 0 && dg == 0 && db == 0) {
        // One colour from bottom to top: the same pixels as its rows one by one.
        p.fillRect(QRect(0, 0, w, h), QColor(sr, sg, sb));
    } else {
        int r = sr, g = sg, b = sb;
        int bottom = h;
        for (int y = h; y >= 0; y -= step) {
            const int top = bottom - step;
            p.fillRect(QRect(0, top, w, step), QColor(r, g, b));
            bottom = top;
            r = int(roundHalfEven(double(h - y) * dr / h + sr));
            g = int(roundHalfEven(double(h - y) * dg / h + sg));
            b = int(roundHalfEven(double(h - y) * db / h + sb));
        }
    }

    int captionY = h - 2;
    if (!m_images.isEmpty() && m_iconIndex > 0) {
        if (m_iconIndex < m_images.size())
            p.drawPixmap((w - kIconSize) / 2, h - 18, m_images[m_iconIndex]);
        captionY = h - 20;
    }

    if (!m_caption.isEmpty()) {
        const CaptionFont &font = captionFontFor(m_surface->Font);
        p.setFont(font.font);
        p.setPen(m_surface->ForeColor);
        // The caption runs upwards from its start; its letters' tops face the left edge.
        p.translate(0, captionY);
        p.rotate(-90);
        p.drawText(0, font.ascent, m_caption);
    }
    p.end();
    if (m_surface->Refresh)
        m_surface->Refresh();
}
