/*
 * Reads and edits the text of pppd peer files as quoted words. parse() walks the words once to
 * fill the link's fields, then splits the connect command again to find chat's options and script,
 * from which dialledNumber() takes the number. optionValue() and withOption() both go through
 * lastValueOf(), so the value that is read is also the one that gets replaced. PppPeerPath() joins
 * a name to the peers folder only after PppValidPeerName() has accepted it.
 */
#include "PppPeerFile.h"

#include "QuotedWords.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {
// Options of chat that take a value.
bool chatOptionTakesValue(QChar c)
{
    return c == 'f' || c == 't' || c == 'r' || c == 'T' || c == 'U';
}

// A bare number in this range counts as a line speed: "115200" does, "10" is too small, and an
// address with dots fails the conversion.
bool isSpeed(const QString &w)
{
    bool ok = false;
    const uint v = w.toUInt(&ok);
    return ok && v >= 50 && v <= 100000000;
}
} // namespace

namespace {
QuotedWords::Rules peerRules(bool backslashEscapes)
{
    QuotedWords::Rules rules;
    rules.apostrophes = true;
    rules.escapesInQuotes = backslashEscapes;
    rules.escapesOutsideQuotes = backslashEscapes;
    // A "#" inside a word stays part of it, so "a#b" is one word.
    rules.commentInWord = false;
    return rules;
}

// The place of the last value given to the option; nullptr when it has none.
const QuotedWords::Span *lastValueOf(const QList<QuotedWords::Span> &spans, const QString &option)
{
    const QuotedWords::Span *found = nullptr;
    // Taking the value moves i past it, so a value spelled like the option does not count as a new
    // option. The bound leaves out an option that stands last with no value.
    for (qsizetype i = 0; i + 1 < spans.size(); ++i)
        if (spans[i].word == option)
            found = &spans[++i];
    return found;
}
} // namespace

QStringList PppPeerFile::words(const QString &text, bool backslashEscapes)
{
    return QuotedWords::split(text, peerRules(backslashEscapes));
}

QString PppPeerFile::optionValue(const QString &text, const QString &option)
{
    const QList<QuotedWords::Span> spans = QuotedWords::spans(text, peerRules(true));
    // The result points into spans, which has to live as long as v is used.
    const QuotedWords::Span *v = lastValueOf(spans, option);
    return v ? v->word : QString();
}

QString PppPeerFile::withOption(const QString &text, const QString &option, const QString &value)
{
    QuotedWords::Ending end;
    const QList<QuotedWords::Span> spans = QuotedWords::spans(text, peerRules(true), &end);
    // The span covers the old value's quotes too, so they go with it. The new value is put in as
    // it is, with no quoting, and must read as a single word by itself.
    if (const QuotedWords::Span *v = lastValueOf(spans, option))
        return text.left(v->start) + value + text.mid(v->end);
    // The text's last word ends as it was read (a lone backslash stays one, an open quote
    // closes), and the option starts a line of its own. An option left without its value
    // at the end gets the value alone.
    QString out = text;
    // The backslash has to come before the quote: added the other way round, the lone backslash
    // would escape the closing quote.
    if (end.loneBackslash)
        out += u'\\';
    if (!end.quote.isNull())
        out += end.quote;
    // Without the line end the option would join the last word or vanish into a comment that ends
    // the text.
    if (!end.atLineStart || end.loneBackslash || !end.quote.isNull())
        out += u'\n';
    // A text ending in "mtu" becomes "mtu", a line end and "1400"; the line end separates words as
    // a blank does, so the two still read as option and value.
    const bool dangling = !spans.isEmpty() && spans.back().word == option;
    return out + (dangling ? QString() : option + u' ') + value + u'\n';
}

QString PppPeerFile::dialledNumber(const QStringList &chatWords, const QString &telephone)
{
    // The first ".*" is greedy, so the last usable D in the word starts the number:
    // "ATX3DT5551234" gives 5551234.
    static const QRegularExpression atd(QStringLiteral("^AT.*D[TP]?(.+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (const QString &w : chatWords) {
        const QRegularExpressionMatch m = atd.match(w);
        if (!m.hasMatch())
            continue;
        QString n = m.captured(1).trimmed();
        if (n.contains(QLatin1String("\\T")))
            n.replace(QLatin1String("\\T"), telephone);
        // An empty telephone can turn "\T" into nothing; the search then goes on with the next
        // word.
        if (!n.isEmpty())
            return n;
    }
    return {};
}

PppPeerFile PppPeerFile::parse(const QString &text,
                               const std::function<QString(const QString &)> &readFile)
{
    PppPeerFile p;
    const QStringList w = words(text);
    bool pppoe = false;
    for (int i = 0; i < w.size(); ++i) {
        const QString &o = w[i];
        // An option standing last without its value fails this test and falls through to the
        // branches below.
        const bool hasValue = i + 1 < w.size();
        if (o == "user" && hasValue) {
            p.userName = w[++i];
        } else if ((o == "password" || o == "passwordfd") && hasValue) {
            // Stepping over the value also keeps an all-digit password from being read as a speed.
            ++i; // never kept
        } else if (o == "connect" && hasValue) {
            p.connect = w[++i];
        } else if (o == "callback" && hasValue) {
            p.callbackNumber = w[++i];
        } else if (o == "plugin" && hasValue) {
            if (w[++i].contains(QLatin1String("pppoe")))
                pppoe = true;
        } else if (o.startsWith(QLatin1String("nic-"))) {
            // "nic-eth0" gives eth0. This form and a /dev/ path replace a device found earlier,
            // while bare tty and interface names only fill an empty one.
            p.device = o.mid(4);
        } else if (o.startsWith(QLatin1String("/dev/"))) {
            p.device = o;
        } else if (o.startsWith(QLatin1String("tty")) && p.device.isEmpty()) {
            p.device = QStringLiteral("/dev/") + o;
        } else if (isSpeed(o)) {
            p.speed = o.toUInt();
        } else if (pppoe && p.device.isEmpty() && !o.contains('=') &&
                   (o.startsWith(QLatin1String("eth")) || o.startsWith(QLatin1String("en")))) {
            p.device = o;
        }
    }
    // The plugin decides first, so a PPPoE link keeps its type even when a /dev/ path was given.
    p.deviceType = pppoe                                         ? QStringLiteral("PPPoE")
                   : p.device.startsWith(QLatin1String("/dev/")) ? QStringLiteral("modem")
                                                                 : QStringLiteral("ppp");

    // The connect command: chat with its options, then an inline script or -f file.
    const QStringList cmd = words(p.connect, false);
    // Skips words before chat itself, compared by the last part of the path: "/usr/sbin/chat"
    // matches by "chat". Without such a word the phone number stays empty.
    int i = 0;
    while (i < cmd.size() && !cmd[i].section('/', -1).startsWith(QLatin1String("chat")))
        ++i;
    if (i >= cmd.size())
        return p;
    QString telephone;
    QStringList script;
    for (++i; i < cmd.size(); ++i) {
        const QString &a = cmd[i];
        // Options end at the first script word; a later word with a leading "-" belongs to the
        // script.
        if (a.size() >= 2 && a[0] == '-' && script.isEmpty()) {
            const QChar opt = a[1];
            QString value;
            if (chatOptionTakesValue(opt)) {
                // Takes both "-T5551234" and "-T 5551234". In the second form i moves on, so the
                // value does not land in the script.
                value = a.size() > 2 ? a.mid(2) : (i + 1 < cmd.size() ? cmd[++i] : QString());
                if (opt == 'f')
                    p.chatFile = value;
                else if (opt == 'T')
                    telephone = value;
            }
            continue;
        }
        script << a;
    }
    // Inline words come before those of the file, so a number dialled inline wins.
    if (!p.chatFile.isEmpty() && readFile)
        script << words(readFile(p.chatFile), false);
    p.phoneNumber = dialledNumber(script, telephone);
    if (p.phoneNumber.isEmpty())
        p.phoneNumber = telephone;
    return p;
}

QString PppPeerPath(const QString &peers, const QString &name)
{
    // The check has to come before the join, since a name with "/" could lead out of the folder.
    if (!PppValidPeerName(name))
        return {};
    const QString path = peers + u'/' + name;
    return QFileInfo(path).isFile() ? path : QString();
}

bool PppValidPeerName(const QString &name)
{
    // The length is counted in UTF-16 units, not in bytes.
    if (name.isEmpty() || name.size() > 255 || name == "." || name == "..")
        return false;
    if (name.startsWith('-') || name.startsWith('.'))
        return false;
    for (const QChar c : name)
        if (c == '/' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}
