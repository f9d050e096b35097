/*
 * Registers substitutes for two Windows faces with Qt, then builds fonts sized in pixels, so the
 * screen's font resolution has no say.
 */
#include "UiFont.h"

#include "services/DesignPixels.h"

#include <QStringList>

namespace {
void installSubstitutes()
{
    static bool done = false;
    if (done)
        return;
    // Qt keeps substitutions for the whole process, so one registration serves every later font.
    done = true;
    const QStringList narrow = {"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans"};
    QFont::insertSubstitutions("Tahoma", narrow);
    QFont::insertSubstitutions("MS Sans Serif", narrow);
}
} // namespace

QFont designFont(const QString &family, double pointSize, bool bold, bool italic, bool underline)
{
    installSubstitutes();
    QFont font(family);
    font.setPixelSize(designPixels(pointSize));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
