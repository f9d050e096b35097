#include "StripLabel.h"

#include "LedStrip.h"

#include <QBackingStore>
#include <QPainter>

StripLabel::StripLabel(LedStrip &strip, const QRect &geometry) : QLabel(&strip), m_strip(strip)
{
    setGeometry(geometry);
}

StripLabel::Look StripLabel::look() const
{
    return Look{text(),
                font(),
                palette().cacheKey(),
                int(palette().currentColorGroup()),
                int(alignment()),
                isEnabled(),
                geometry(),
                devicePixelRatio(),
                m_strip.picturesUnder(geometry())};
}

void StripLabel::paintEvent(QPaintEvent *event)
{
    if (m_rendering) {
        QLabel::paintEvent(event);
        return;
    }
    Look now = look();
    if (m_pixels.isNull() || !(now == m_look)) {
        // The pixels as the window paints them: the strip below in the window's own format
        // and resolution, then the label itself.
        QImage::Format format = QImage::Format_RGB32;
        if (QBackingStore *store = window()->backingStore())
            if (auto *device = dynamic_cast<QImage *>(store->paintDevice()))
                format = device->format();
        const qreal ratio = now.ratio;
        m_pixels = QImage(size() * ratio, format);
        m_pixels.setDevicePixelRatio(ratio);
        m_pixels.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
        m_pixels.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
        {
            QPainter p(&m_pixels);
            m_strip.paintPictures(p, geometry());
        }
        m_rendering = true;
        render(&m_pixels, QPoint(), QRegion(), {});
        m_rendering = false;
        m_look = std::move(now);
    }
    QPainter p(this);
    p.drawImage(0, 0, m_pixels);
}
