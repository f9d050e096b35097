#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>

#include <cstdint>
#include <optional>

// A picture object: a bitmap, or an icon or cursor, around one image. Windows pictures
// either own their handle or share a system image; Qt images are reference-counted, so the
// flag only records which of the two a picture stands for.
class Picture {
public:
    // Kinds as callers pass them; types as the picture reports them.
    enum Kind : int32_t { KindBitmap = 0, KindIcon = 1, KindCursor = 2 };
    enum Type : int32_t { TypeNone = 0, TypeBitmap = 1, TypeIcon = 3 };

    Picture() = default;

    bool isEmpty() const { return m_pixmap.isNull() && !m_cursor; }
    // TypeNone for an empty picture, TypeBitmap for kind 0, TypeIcon for kinds 1 and 2.
    int32_t Type() const;
    int32_t kind() const { return m_kind; }
    bool ownsHandle() const { return m_owns; }

    QPixmap pixmap() const;
    QIcon icon() const { return QIcon(pixmap()); }
    QCursor cursor() const;
    int32_t Width() const { return pixmap().width(); }
    int32_t Height() const { return pixmap().height(); }

private:
    friend Picture PictureFromHandle(const QPixmap &handle, int32_t kind, bool owns);
    friend Picture PictureFromHandle(const QCursor &handle, bool owns);

    QPixmap m_pixmap;
    std::optional<QCursor> m_cursor;
    int32_t m_kind = KindBitmap;
    bool m_owns = false;
};

// A picture of type bitmap (kind 0) or icon (kinds 1 and 2) around the image. A null image
// gives an empty picture.
Picture PictureFromHandle(const QPixmap &handle, int32_t kind, bool owns);
// A cursor picture (kind 2).
Picture PictureFromHandle(const QCursor &handle, bool owns);
