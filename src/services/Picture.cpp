/*
 * Holds a bitmap or icon as a pixmap and a cursor as a QCursor, and makes the other form when it
 * is asked for.
 */
#include "Picture.h"

int32_t Picture::Type() const
{
    if (isEmpty())
        return TypeNone;
    return m_kind == KindBitmap ? TypeBitmap : TypeIcon;
}

QPixmap Picture::pixmap() const
{
    // A cursor made from a standard shape has no pixmap, so Width and Height are 0 then.
    if (!m_pixmap.isNull() || !m_cursor)
        return m_pixmap;
    return m_cursor->pixmap();
}

QCursor Picture::cursor() const
{
    if (m_cursor)
        return *m_cursor;
    if (m_pixmap.isNull())
        return QCursor();
    return QCursor(m_pixmap);
}

Picture PictureFromHandle(const QPixmap &handle, int32_t kind, bool owns)
{
    Picture p;
    // Any other kind number becomes a bitmap.
    p.m_kind =
        (kind == Picture::KindIcon || kind == Picture::KindCursor) ? kind : Picture::KindBitmap;
    p.m_pixmap = handle;
    p.m_owns = owns;
    return p;
}

Picture PictureFromHandle(const QCursor &handle, bool owns)
{
    Picture p;
    p.m_kind = Picture::KindCursor;
    p.m_cursor = handle;
    p.m_owns = owns;
    return p;
}
