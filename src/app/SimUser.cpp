/*
 * Plays timed user actions from a script against the running program. load reads the file and
 * parse turns its lines into actions, where one bad line discards the whole script; start, which
 * must come after load, gives each action a single-shot timer. When a timer fires, the action goes
 * to one of three handlers: the tray menu, a button or tab found by its caption, or a button of
 * the waiting message box. A control that is not found is put on record and the run goes on.
 */
#include "SimUser.h"

#include "platform/system/SimPlatform.h"
#include "platform/tray/NotificationArea.h"
#include "platform/tray/PopupMenu.h"
#include "shell/Main.h"
#include "shell/TrayIcon.h"
#include "shell/TrayMenuModel.h"
#include "ui/TabStrip.h"
#include "ui/frmMsgBox1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

// The words of a line; a word in double quotes may hold blanks. nullopt for a quote left
// open.
std::optional<QStringList> words(const QString &line)
{
    QStringList out;
    qsizetype i = 0;
    while (i < line.size()) {
        if (line[i] == QLatin1Char(' ')) {
            ++i;
            continue;
        }
        // A quote opens a word only at the word's start: "My line" in quotes is one word, while
        // a"b c" splits into a"b and c". Two quotes together give an empty word.
        if (line[i] == QLatin1Char('"')) {
            const qsizetype close = line.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0)
                return std::nullopt;
            out.append(line.mid(i + 1, close - i - 1));
            // No blank is needed after the closing quote; what follows it starts a new word.
            i = close + 1;
            continue;
        }
        qsizetype end = line.indexOf(QLatin1Char(' '), i);
        if (end < 0)
            end = line.size();
        out.append(line.mid(i, end - i));
        i = end;
    }
    return out;
}

// Milliseconds of "500ms", "3s", "2m", "1h" or plain seconds; nullopt for anything else
// and for times past the latest.
std::optional<int64_t> timeOf(const QString &word)
{
    // The whole word must match, without sign or exponent, so "-1s", ".5s" and "2d" are no times.
    static const QRegularExpression time(QStringLiteral("^(\\d{1,12}(?:\\.\\d{1,6})?)(ms|s|m|h)?$"));
    const auto m = time.match(word);
    if (!m.hasMatch())
        return std::nullopt;
    const QString unit = m.captured(2);
    // Plain seconds have an empty unit and fall through to 1000 together with "s".
    const double factor = unit == QLatin1String("ms")  ? 1
                          : unit == QLatin1String("m") ? 60000
                          : unit == QLatin1String("h") ? 3600000
                                                       : 1000;
    // "1.5m" gives 1.5 * 60000 = 90000, and "0.4ms" rounds to 0.
    const double ms = std::round(m.captured(1).toDouble() * factor);
    // The limit is checked on the double, before the cast to an integer; a time equal to kLatestMs
    // passes.
    if (!(ms <= double(SimUser::kLatestMs)))
        return std::nullopt;
    return int64_t(ms);
}

} // namespace

// Returns the actions in the order of the lines, or an empty list with *error set at the first bad
// line. A script of comments alone also gives an empty list, so a caller has to look at the error
// to tell the two apart. *error is not cleared on success and must come in empty.
QList<SimUser::Action> SimUser::parse(const QString &text, QString *error)
{
    QList<Action> out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    auto fail = [&](int line, const QString &why) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(line).arg(why);
        return QList<Action>();
    };
    static const QString expected = QStringLiteral(
        "expected \"<time> tray <key>\", \"<time> tray dial|edit|hangup <entry>\" or "
        "\"<time> box <button>\" or \"<time> click <caption>\"");
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // A "#" inside a quoted name is part of the name.
        bool quoted = false;
        for (qsizetype k = 0; k < line.size(); ++k) {
            if (line[k] == QLatin1Char('"'))
                quoted = !quoted;
            else if (line[k] == QLatin1Char('#') && !quoted) {
                line.truncate(k);
                break;
            }
        }
        // words splits at blanks alone, so tabs and carriage returns become blanks first, also
        // inside quotes.
        line = line.trimmed().replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(
            QLatin1Char('\r'), QLatin1Char(' '));
        if (line.isEmpty())
            continue;
        const std::optional<QStringList> w = words(line);
        if (!w)
            return fail(i + 1, QStringLiteral("a double quote is not closed"));
        // Every form has a time, a verb and at least one more word, so positions 0 to 2 exist from
        // here on.
        if (w->size() < 3)
            return fail(i + 1, expected);
        const std::optional<int64_t> at = timeOf(w->at(0));
        if (!at)
            return fail(i + 1, QStringLiteral("\"%1\" is no time of at most one week (500ms, "
                                              "3s, 2m, 1h)")
                                   .arg(w->at(0)));
        Action a;
        a.atMs = *at;
        const QString &verb = w->at(1);
        if (verb == QLatin1String("box") && w->size() == 3) {
            a.kind = Kind::Box;
            a.key = w->at(2);
        } else if (verb == QLatin1String("click") && w->size() == 3) {
            a.kind = Kind::Click;
            a.key = w->at(2);
        } else if (verb == QLatin1String("tray") && w->size() == 3) {
            // kind keeps its default for both tray forms; start sends whatever is neither Box nor
            // Click to clickTray.
            a.key = w->at(2);
        } else if (verb == QLatin1String("tray") && w->size() == 4) {
            const QString &sub = w->at(2);
            // 0 stands for an unknown word here and for "no entry data" in clickTray, so none of
            // the three menu values may be 0.
            a.itemData = sub == QLatin1String("dial")     ? TrayMenuModel::DialEntry
                         : sub == QLatin1String("edit")   ? TrayMenuModel::EditEntry
                         : sub == QLatin1String("hangup") ? TrayMenuModel::HangUp
                                                          : 0;
            if (a.itemData == 0)
                return fail(i + 1, expected);
            a.key = w->at(3);
        } else {
            return fail(i + 1, expected);
        }
        out.append(a);
    }
    return out;
}

bool SimUser::load(const QString &path)
{
    // No path means a run without scripted actions, which is no failure.
    if (path.isEmpty())
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "BRONTEL_SIM_USER: %s cannot be read\n", qPrintable(path));
        return false;
    }
    QString error;
    // After a bad line m_actions is empty, so a start that followed would set no timers.
    m_actions = parse(QString::fromUtf8(f.readAll()), &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "BRONTEL_SIM_USER: %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    return true;
}

void SimUser::start()
{
    // QTimer counts in int milliseconds; the latest time fits.
    for (const Action &a : std::as_const(m_actions)) {
        // The lambda needs its own copy of the action, since it runs after the loop is over. With
        // this as the context, no timer fires once the SimUser is destroyed. A second call of
        // start would play every action twice.
        QTimer::singleShot(std::chrono::milliseconds(a.atMs), this, [this, a] {
            if (a.kind == Kind::Box)
                answerBox(a.key);
            else if (a.kind == Kind::Click)
                clickControl(a.key);
            else
                clickTray(a);
        });
    }
}

void SimUser::clickTray(const Action &action)
{
    Main *main = Main::instance();
    // The timer may fire while there is no main window; the action is then dropped without a
    // record.
    if (!main)
        return;
    auto chooser = std::make_unique<ScriptedMenuPresenter>();
    if (action.itemData)
        chooser->chooseKey(action.key, action.itemData);
    else
        chooser->chooseKey(action.key);
    // The menu opens inside the click, before its choice runs (and may wait).
    bool opened = false;
    // The callback refers to a local variable, so this presenter must be out of use before the
    // function returns; setPresenter(nullptr) below sees to that.
    chooser->whileOpen = [&opened] { opened = true; };
    PopupMenu::setPresenter(std::move(chooser));
    // The click goes the way the desktop's would: through the notification area.
    auto *area = dynamic_cast<RecordingNotificationArea *>(&NotificationArea::instance());
    // When the area is not the recording one, or its send returns false, the message goes straight
    // to the tray icon, without a position.
    if (!area || !area->send(TrayIcon::kIconId, WM_RBUTTONUP))
        main->trayIcon().notifyIconMessage(WM_MOUSEMOVE, WM_RBUTTONUP, std::nullopt);
    // The choice was this click's alone: one the program did not take (its tray was busy
    // with an earlier choice, as it is for any click then) is not made by the next click,
    // which gets the real menu.
    PopupMenu::setPresenter(nullptr);
    if (!opened)
        simRecord(QStringLiteral("sim user"),
                  QStringLiteral("tray %1: no menu opened").arg(action.key));
}

namespace {

// A caption without its access-key markers.
QString plainCaption(QString text)
{
    // The pattern drops the last & of each run: "&File" becomes "File" and "A && B" becomes "A &
    // B". From "&&&x" it leaves "&&x", which the second step turns into "&x".
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)")))
        .replace(QStringLiteral("&&"), QStringLiteral("&"));
}

} // namespace

void SimUser::clickControl(const QString &caption)
{
    // The active window first, then every other window the user can see.
    QList<QWidget *> windows;
    if (QWidget *active = QApplication::activeWindow())
        windows.append(active);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !windows.contains(w))
            windows.append(w);
    for (QWidget *w : std::as_const(windows)) {
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            if (b->isVisibleTo(w) && b->isEnabled() &&
                plainCaption(b->text()).compare(caption, Qt::CaseInsensitive) == 0) {
                // The record comes before the click because click runs the handler at once and may
                // not return until a modal window closes. The handler may also destroy the button
                // or its window, so neither is used afterwards.
                simRecord(QStringLiteral("sim user"), QStringLiteral("click ") + caption);
                b->click();
                return;
            }
        }
        // Tabs come after the buttons of the same window, so a button wins over a tab with the
        // same caption.
        for (RegisterPage *p : w->findChildren<RegisterPage *>()) {
            const QString tag = p->property("Tag").toString();
            const qsizetype comma = tag.indexOf(QLatin1Char(','));
            // The caption is what follows the first comma of the tag: "2,Name" matches "name", and
            // a further comma belongs to the caption. A tag without a comma does not match.
            if (p->isEnabled() && comma >= 0 &&
                tag.mid(comma + 1).compare(caption, Qt::CaseInsensitive) == 0) {
                simRecord(QStringLiteral("sim user"), QStringLiteral("click tab ") + caption);
                RegisterSelect(w, p->index());
                RegisterPaint(w);
                return;
            }
        }
    }
    simRecord(QStringLiteral("sim user"),
              QStringLiteral("click %1: no window has that control").arg(caption));
}

void SimUser::answerBox(const QString &caption)
{
    // The button is clicked the way the user would: a visible one with that caption.
    if (frmMsgBox1 *box = frmMsgBox1::current()) {
        for (QPushButton *b : box->Command1) {
            QString text = b->text();
            // This drops the access-key marker, so "&Yes" is compared as "Yes".
            text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
            if (b->isVisibleTo(box) && text.compare(caption, Qt::CaseInsensitive) == 0) {
                simRecord(QStringLiteral("sim user"), QStringLiteral("box ") + caption);
                b->click();
                return;
            }
        }
    }
    // This is reached both when no box is waiting and when the box lacks the button; the answer is
    // not tried again later.
    simRecord(QStringLiteral("sim user"),
              QStringLiteral("box %1: no waiting box has that button").arg(caption));
}
