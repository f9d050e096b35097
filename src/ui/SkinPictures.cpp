/*
 * Answers every artwork name with a null picture, looking nothing up.
 */
#include "SkinPictures.h"

QPixmap skinPicture(const char *)
{
    return QPixmap();
}
