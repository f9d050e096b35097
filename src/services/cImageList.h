#pragma once

#include "Picture.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QPaintDevice;

// A keyed list of equal-sized images with transparency, filled from the program's bitmap,
// icon and cursor resources (a bitmap strip gives one image per cell-wide slice) and handed
// out one image at a time as a picture. Images are addressed from 1.
class cImageList {
public:
    enum ImageType : int32_t { TypeBitmap = 0, TypeIcon = 1, TypeCursor = 2 };

    void OwnerHDC(QPaintDevice *lHDC) { m_owner = lHDC; }
    // Bits per pixel of the display.
    static int32_t SystemColourDepth();
    // Starts an empty list of IconSizeX x IconSizeY images; false when that is impossible.
    bool Create();

    int32_t IconSizeX() const { return m_sizeX; }
    void IconSizeX(int32_t lSizeX) { m_sizeX = lSizeX; }
    int32_t IconSizeY() const { return m_sizeY; }
    void IconSizeY(int32_t lSizeY) { m_sizeY = lSizeY; }
    // Colour flags, stored; the images keep their full colour.
    int32_t ColourDepth() const { return m_depth; }
    void ColourDepth(int32_t eDepth) { m_depth = eDepth; }

    int16_t ImageCount() const;
    void RemoveImage(int32_t position);
    // The image at position as an icon picture (transparent where its mask is set); an
    // empty picture outside 1..ImageCount.
    Picture ItemPicture(int32_t position) const;

    // Loads the image resource resourceId of the program and adds it as AddFromHandle
    // does; bMapSysColors maps the 3-D grey shades of a bitmap to the current palette.
    bool AddFromResourceID(int32_t resourceId, int32_t iType, bool bMapSysColors = false,
                           const QColor &lBackColor = QColor());
    // Adds a bitmap (iType 0) with every pixel of lBackColor transparent (an invalid colour:
    // the colour of the top-left pixel), one image per IconSizeX-wide slice; or an icon or
    // cursor (iType 1, 2) with its own transparency. False and no change without a list or
    // with a null image.
    bool AddFromHandle(const QImage &hImage, int32_t iType, const QColor &lBackColor = QColor());

    // The images, for components that draw from the list; nullptr without a list.
    const QList<QPixmap> *hIml() const { return m_list ? &m_list->images : nullptr; }

private:
    struct List {
        QList<QPixmap> images;
        QStringList keys;
    };

    QPaintDevice *m_owner = nullptr;
    int32_t m_sizeX = 16;
    int32_t m_sizeY = 16;
    int32_t m_depth = 0;
    std::unique_ptr<List> m_list;
};
