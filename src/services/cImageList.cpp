/*
 * Keeps equal-sized pixmaps in a list that exists only after Create has accepted the cell size.
 * Resources are loaded, recoloured if asked, and passed to AddFromHandle, which makes the colour
 * key transparent, cuts strips into cells or scales icons. Without a list, adding fails and the
 * readers give empty results. The sizes are read again at each add, so they should not change
 * between Create and the last add.
 */
#include "cImageList.h"

#include "platform/media/ProgramResources.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QScreen>

namespace {

// The 3-D greys of a bitmap in the colours of the current palette.
void mapSystemColours(QImage &img)
{
    const QPalette pal = QGuiApplication::palette();
    const QRgb shadow = pal.color(QPalette::Dark).rgb();
    const QRgb face = pal.color(QPalette::Button).rgb();
    const QRgb light = pal.color(QPalette::Midlight).rgb();
    for (int y = 0; y < img.height(); ++y) {
        // The cast needs 32 bits per pixel, so the caller converts to ARGB32 first.
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = line[x] & 0xFFFFFF;
            if (c == 0x808080)
                line[x] = shadow;
            else if (c == 0xC0C0C0)
                line[x] = face;
            else if (c == 0xDFDFDF)
                line[x] = light;
        }
    }
}

} // namespace

int32_t cImageList::SystemColourDepth()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->depth() : 0;
}

bool cImageList::Create()
{
    // The old list goes before the size check, so a refused size leaves no list at all.
    m_list.reset();
    if (m_sizeX <= 0 || m_sizeY <= 0 || m_sizeX > 4096 || m_sizeY > 4096)
        return false;
    m_list = std::make_unique<List>();
    return true;
}

int16_t cImageList::ImageCount() const
{
    return m_list ? static_cast<int16_t>(m_list->images.size()) : 0;
}

void cImageList::RemoveImage(int32_t position)
{
    if (!m_list || position < 1 || position > ImageCount())
        return;
    // Images and keys run in parallel; both must lose the same index.
    m_list->images.removeAt(position - 1);
    m_list->keys.removeAt(position - 1);
}

Picture cImageList::ItemPicture(int32_t position) const
{
    if (!m_list || position < 1 || position > ImageCount())
        return {};
    return PictureFromHandle(m_list->images[position - 1], Picture::KindIcon, true);
}

bool cImageList::AddFromHandle(const QImage &hImage, int32_t iType, const QColor &lBackColor)
{
    if (!m_list || hImage.isNull())
        return false;
    if (iType == TypeIcon || iType == TypeCursor) {
        QImage img = hImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (img.size() != QSize(m_sizeX, m_sizeY))
            img = img.scaled(m_sizeX, m_sizeY, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_list->images.append(QPixmap::fromImage(img));
        m_list->keys.append(QString());
        return true;
    }
    QImage img = hImage.convertToFormat(QImage::Format_ARGB32);
    // The corner pixel is read before the loop, which may clear it. Alpha is masked off, so only
    // the colour is compared.
    const QRgb mask = (lBackColor.isValid() ? lBackColor.rgb() : img.pixel(0, 0)) & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) == mask)
                line[x] = 0;
    }
    // One image per full slice; a bitmap narrower than a cell still gives one.
    const int slices = std::max(1, img.width() / m_sizeX);
    // A strip 70 wide with cells of 16 gives 4 images, and the last 6 columns are dropped. Rows or
    // columns the bitmap lacks stay transparent.
    for (int i = 0; i < slices; ++i) {
        QImage cell(m_sizeX, m_sizeY, QImage::Format_ARGB32_Premultiplied);
        cell.fill(Qt::transparent);
        QPainter p(&cell);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, img, i * m_sizeX, 0, m_sizeX, m_sizeY);
        p.end();
        m_list->images.append(QPixmap::fromImage(cell));
        m_list->keys.append(QString());
    }
    return true;
}

bool cImageList::AddFromResourceID(int32_t resourceId, int32_t iType, bool bMapSysColors,
                                   const QColor &lBackColor)
{
    if (!m_list)
        return false;
    QImage img;
    // The larger side picks the icon: 16 x 16 asks for 16, 16 x 24 for 32, which AddFromHandle
    // then scales. Another type leaves the image null.
    if (iType == TypeBitmap)
        img = ProgramResources::bitmap(resourceId);
    else if (iType == TypeIcon)
        img = ProgramResources::iconImage(resourceId, std::max(m_sizeX, m_sizeY) > 16 ? 32 : 16);
    // The program has no cursor resources.
    if (img.isNull())
        return false;
    // Greys are mapped before the colour key applies, so an explicit lBackColor is compared with
    // the palette's colours.
    if (iType == TypeBitmap && bMapSysColors) {
        img = img.convertToFormat(QImage::Format_ARGB32);
        mapSystemColours(img);
    }
    return AddFromHandle(img, iType, lBackColor);
}
