// The smallest Qt tray program: one icon in the notification area and an event loop.
//
//   bare_tray                      the icon and nothing else
//   bare_tray MS                   a timer also fires every MS milliseconds and does nothing:
//                                  the floor of what a poll at that rate costs
//   bare_tray MS ICONDIR           each tick shows the next of the nine frames 101-109 of
//                                  ICONDIR/<n>/16.png and 32.png, as a connection's icon
//                                  animation does: the same visible work as the monitor online
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkGreen);
    QSystemTrayIcon icon{QIcon(pixmap)};
    icon.setToolTip(QStringLiteral("bare tray"));

    const int interval = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    QList<QIcon> frames;
    if (argc > 2) {
        const QDir dir(QString::fromLocal8Bit(argv[2]));
        for (int n = 101; n <= 109; ++n) {
            const QString frame = dir.filePath(QString::number(n));
            QIcon i;
            i.addFile(frame + QStringLiteral("/16.png"), QSize(16, 16));
            i.addFile(frame + QStringLiteral("/32.png"), QSize(32, 32));
            if (i.pixmap(16).isNull()) {
                std::fprintf(stderr, "bare_tray: no icon %s/16.png\n", qPrintable(frame));
                return 2;
            }
            frames.append(i);
        }
        icon.setIcon(frames.first());
    }
    icon.show();

    QTimer timer;
    timer.setTimerType(Qt::CoarseTimer);
    qsizetype next = 0;
    if (!frames.isEmpty())
        QObject::connect(&timer, &QTimer::timeout, &icon, [&] {
            next = (next + 1) % frames.size();
            icon.setIcon(frames.at(next));
        });
    if (interval > 0)
        timer.start(interval);
    return app.exec();
}
