/*
 * Puts one message in a blocking box, or writes it out and returns at once where no box can be
 * shown.
 */
#include "SystemMessageBox.h"

#include "platform/system/SimPlatform.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

void SystemMessageBox(const QString &text, const QString &title, bool error)
{
    // The cast also gives null when no application object exists yet, so such early calls take the
    // text path.
    const bool headless = simPlatform() ||
                          !qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ||
                          QGuiApplication::platformName() == QLatin1String("offscreen");
    if (headless) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        simRecord(QStringLiteral("system box"), text);
        return;
    }
    if (error)
        QMessageBox::critical(nullptr, title, text);
    else
        QMessageBox::information(nullptr, title, text);
}
