#include "PlatformSetup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Brontel");
    installPlatform();
    return 0;
}
