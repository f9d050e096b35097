#include "SimUser.h"

#include "platform/NotificationArea.h"
#include "platform/PopupMenu.h"
#include "shell/Main.h"
#include "shell/TrayIcon.h"

#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>

QList<SimUser::Action> SimUser::parse(const QString &text, QString *error)
{
    QList<Action> out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    static const QRegularExpression time(QStringLiteral("^(\\d+(?:\\.\\d+)?)(ms|s|m|h)$"));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].section(QLatin1Char('#'), 0, 0).simplified();
        if (line.isEmpty())
            continue;
        const QStringList words = line.split(QLatin1Char(' '));
        const auto m = time.match(words.value(0));
        if (words.size() != 3 || !m.hasMatch() || words[1] != QLatin1String("tray")) {
            if (error)
                *error = QStringLiteral("line %1: expected \"<time> tray <key>\"").arg(i + 1);
            return {};
        }
        const double factor = m.captured(2) == QLatin1String("ms")  ? 1
                              : m.captured(2) == QLatin1String("s") ? 1000
                              : m.captured(2) == QLatin1String("m") ? 60000
                                                                    : 3600000;
        out.append({static_cast<int64_t>(m.captured(1).toDouble() * factor), words[2]});
    }
    return out;
}

bool SimUser::start(const QString &path)
{
    if (path.isEmpty())
        return true;
    QFile f(path);
    QString error;
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "BRONTEL_SIM_USER: %s cannot be read\n", qPrintable(path));
        return false;
    }
    const QList<Action> actions = parse(QString::fromUtf8(f.readAll()), &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "BRONTEL_SIM_USER: %s\n", qPrintable(error));
        return false;
    }
    for (const Action &a : actions)
        QTimer::singleShot(a.atMs, this, [this, key = a.menuKey] { clickTray(key); });
    return true;
}

void SimUser::clickTray(const QString &key)
{
    Main *main = Main::instance();
    if (!main)
        return;
    auto chooser = std::make_unique<ScriptedMenuPresenter>();
    chooser->chooseKey(key);
    PopupMenu::setPresenter(std::move(chooser));
    // The click goes the way the desktop's would: through the notification area.
    if (auto *area = dynamic_cast<RecordingNotificationArea *>(&NotificationArea::instance());
        area && area->send(TrayIcon::kIconId, WM_RBUTTONUP))
        return;
    main->trayIcon().notifyIconMessage(WM_MOUSEMOVE, WM_RBUTTONUP);
}
