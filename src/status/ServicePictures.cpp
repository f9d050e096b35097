/*
 * Looks pictures up in function-local stores that outlive the calls, so asking again for a named
 * picture returns the stored pixmap instead of fetching the resource again.
 */
#include "ServicePictures.h"

#include "LedImageLists.h"

#include "platform/media/ProgramResources.h"

#include <QHash>

#include <array>

const QPixmap &ServicePicture(const QString &name)
{
    static QHash<QString, QPixmap> cache;
    auto it = cache.constFind(name);
    if (it == cache.constEnd())
        it = cache.insert(name, ProgramResources::bitmapPixmap(name));
    // The reference points into the hash, where a later insertion may move entries: copy the
    // pixmap to keep it.
    return *it;
}

const QPixmap &LevelLedPicture(int n)
{
    // The loaded level-LED list; the bitmap itself while none is loaded.
    if (const QList<QPixmap> *list = LedImageLists::instance().IL_LED.hIml();
        list && list->size() >= 4)
        if (n >= 1 && n <= 4)
            return list->at(n - 1);
    // Filled once, on the first call the list does not answer; picture 3 is cell 2.
    static const std::array<QPixmap, 4> cells = [] {
        std::array<QPixmap, 4> c;
        for (int i = 0; i < 4; ++i)
            c[i] = QPixmap::fromImage(ProgramResources::bitmapCell(102, i));
        return c;
    }();
    static const QPixmap none;
    return n >= 1 && n <= 4 ? cells[n - 1] : none;
}
