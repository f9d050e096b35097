#include "PlatformSetup.h"
#include "platform/RegistryStore.h"
#include "ui/MsgBox.h"

#include <QApplication>
#include <QDebug>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Brontel");
    installPlatform();
    // A settings file that could not be used has been set aside: say which and why.
    const QString notice = RegistryStore::instance().startupNotice();
    if (!notice.isEmpty()) {
        qWarning().noquote() << notice;
        ShowMsgBox(notice, 48, QStringLiteral("BRONTEL"));
    }
    return 0;
}
