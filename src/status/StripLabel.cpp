#include "StripLabel.h"

#include "LedStrip.h"

#include <QBackingStore>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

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

void StripLabel::paintEvent(QPaintEvent *)
{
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
            // The text as a plain label draws it; rendering the label itself from inside its
            // own paint event would be refused as a recursive repaint.
            QPainter p(&m_pixels);
            m_strip.paintPictures(p, geometry());
            QStyleOption option;
            option.initFrom(this);
            p.setFont(font());
            const QString shown = text();
            const Qt::LayoutDirection direction =
                shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
            const int flags = int(QStyle::visualAlignment(direction, alignment())) |
                              (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight
                                                            : Qt::TextForceRightToLeft);
            const int m = margin();
            style()->drawItemText(&p, contentsRect().adjusted(m, m, -m, -m), flags, option.palette,
                                  isEnabled(), shown, foregroundRole());
        }
        m_look = std::move(now);
    }
    QPainter p(this);
    p.drawImage(0, 0, m_pixels);
}
