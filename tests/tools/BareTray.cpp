// The smallest Qt tray program: one icon in the notification area and an event loop.
// With an interval in milliseconds as argument, a timer also fires at that rate and does
// nothing: the floor of what a poll at that rate costs.
#include <QApplication>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkGreen);
    QSystemTrayIcon icon{QIcon(pixmap)};
    icon.setToolTip(QStringLiteral("bare tray"));
    icon.show();
    QTimer timer;
    timer.setTimerType(Qt::CoarseTimer);
    if (argc > 1 && QString::fromLocal8Bit(argv[1]).toInt() > 0)
        timer.start(QString::fromLocal8Bit(argv[1]).toInt());
    return app.exec();
}
