/*
 * Reads pppd peer files, changes single options in them and finds the number that a chat script
 * dials. One set of word rules serves both uses, with backslash escapes on for peer files and off
 * for the connect command and chat scripts. optionValue and withOption work on the file's bytes
 * through lastGiven, so an edit leaves the rest of the text as it was. parse walks the words once
 * for the link's settings, then splits the connect command and passes its script to dialledNumber.
 * PppPeerPath turns a peer's name into a path after PppValidPeerName has accepted it.
 */
#include "PppPeerFile.h"

#include "QuotedWords.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {
// Options of chat that take a value.
bool chatOptionTakesValue(QChar c)
{
    return c == 'f' || c == 't' || c == 'r' || c == 'T' || c == 'U';
}

bool isSpeed(const QString &w)
{
    bool ok = false;
    const uint v = w.toUInt(&ok);
    // Both ends are included: 50 is a speed, 49 is not.
    return ok && v >= 50 && v <= 100000000;
}
} // namespace

namespace {
QuotedWords::Rules peerRules(bool backslashEscapes)
{
    QuotedWords::Rules rules;
    rules.apostrophes = true;
    // Chat words are split with escapes off because dialledNumber looks for a literal \T in them.
    rules.escapesInQuotes = backslashEscapes;
    rules.escapesOutsideQuotes = backslashEscapes;
    rules.commentInWord = false;
    rules.asciiBlanks = true;
    return rules;
}

// pppd's options (its own and those of the plugins Debian ships) that take the next word as
// their argument, whatever that word is.
const char *const kOptionsWithArgument[] = {
    "active-filter", "allow-ip", "allow-number", "asyncmap", "avpair", "bsdcomp", "ca",
    "call", "callback", "capath", "cert", "chap-interval", "chap-max-challenge",
    "chap-restart", "chap-timeout", "child-timeout", "connect", "connect-delay", "crl",
    "crl-dir", "defaultroute-metric", "deflate", "disconnect", "domain", "eap-interval",
    "eap-max-rreq", "eap-max-sreq", "eap-restart", "eap-timeout", "endpoint", "escape", "file",
    "holdoff", "idle", "ifname", "init", "ipcp-max-configure", "ipcp-max-failure",
    "ipcp-max-terminate", "ipcp-restart", "ipparam", "ipv6", "ipv6cp-max-configure",
    "ipv6cp-max-failure", "ipv6cp-max-terminate", "ipv6cp-restart", "kdebug", "key",
    "lcp-echo-failure", "lcp-echo-interval", "lcp-max-configure", "lcp-max-failure",
    "lcp-max-terminate", "lcp-restart", "linkname", "logfd", "logfile", "max-tls-version",
    "maxconnect", "maxfail", "mrru", "mru", "ms-dns", "ms-wins", "mtu", "name", "netmask",
    "pap-max-authreq", "pap-restart", "pap-timeout", "pass-filter", "password", "passwordfd",
    "plugin", "pppoe-ac", "pppoe-mac", "pppoe-service", "precompiled-active-filter",
    "precompiled-pass-filter", "privgroup", "pty", "radius-config-file", "record",
    "remotename", "remotenumber", "rp_pppoe_ac", "rp_pppoe_mac", "rp_pppoe_service",
    "rp_pppoe_sess", "set", "socket", "srp-interval", "srp-pn-secret", "tls-verify-method",
    "unit", "unset", "user", "vj-max-slots", "welcome",
};

// A peer file's words, one character for each byte.
QList<QuotedWords::Span> byteSpans(const QByteArray &file, QuotedWords::Ending *end = nullptr)
{
    // Latin-1 maps each byte to one character, so a span's start and end are also byte offsets
    // into the file, which withOption relies on when it cuts there. UTF-8 decoding would shift
    // them after the first non-ASCII letter.
    return QuotedWords::spans(QString::fromLatin1(file), peerRules(true), end);
}

// Where the option is given last, as pppd reads the words: the place of its argument (-1
// when the words end first). found is false when it is not given.
struct Given {
    bool found = false;
    qsizetype argument = -1;
    // The words end with an option (this or another) that lacks its argument.
    bool endsWithoutArgument = false;
};
Given lastGiven(const QList<QuotedWords::Span> &spans, const QByteArray &option)
{
    Given g;
    const QString name = QString::fromLatin1(option);
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const QString &w = spans[i].word;
        // The option asked for is taken to have an argument even when the table does not list it.
        if (w != name && !PppPeerFile::takesArgument(w))
            continue;
        const qsizetype argument = i + 1 < spans.size() ? i + 1 : -1;
        // A later use replaces an earlier one, so the last one given is the one reported.
        if (w == name)
            g = {true, argument, false};
        g.endsWithoutArgument = argument < 0;
        // Stepping over the argument keeps a value from being taken for an option: in "user name
        // name bob" the first "name" is the user's value, and a search for name finds bob.
        ++i;
    }
    return g;
}
} // namespace

QStringList PppPeerFile::words(const QString &text, bool backslashEscapes)
{
    return QuotedWords::split(text, peerRules(backslashEscapes));
}

bool PppPeerFile::takesArgument(const QString &option)
{
    // The set is built on the first call and shared by later ones.
    static const QSet<QString> options = [] {
        QSet<QString> set;
        for (const char *o : kOptionsWithArgument)
            set.insert(QString::fromLatin1(o));
        return set;
    }();
    return options.contains(option);
}

QByteArray PppPeerFile::optionValue(const QByteArray &file, const QByteArray &option)
{
    const QList<QuotedWords::Span> spans = byteSpans(file);
    const Given g = lastGiven(spans, option);
    // An option that is not given, one without its argument and one with an empty argument all
    // give an empty array.
    return g.argument >= 0 ? spans[g.argument].word.toLatin1() : QByteArray();
}

std::optional<QByteArray> PppPeerFile::withOption(const QByteArray &file, const QByteArray &option,
                                                  const QByteArray &value)
{
    QuotedWords::Ending end;
    const QList<QuotedWords::Span> spans = byteSpans(file, &end);
    const Given g = lastGiven(spans, option);
    // The option left without its value at the end gets the value alone; another option
    // without its argument would take the option as it.
    const bool dangling = g.found && g.argument < 0;
    // Another option that waits for its argument at the end of the file makes the edit fail, even
    // when the wanted option has a value further up.
    if (g.endsWithoutArgument && !dangling)
        return std::nullopt;
    if (g.argument >= 0) {
        const QuotedWords::Span &v = spans[g.argument];
        // Only the last use is changed, the one lastGiven found; earlier uses stay. The span is
        // replaced by value exactly as passed, so a value with blanks must come already quoted.
        return file.left(v.start) + value + file.mid(v.end);
    }
    // The file's last word ends as it was read (a lone backslash stays one, an open quote
    // closes), and the option starts a line of its own.
    QByteArray out = file;
    if (end.loneBackslash)
        out += '\\';
    if (!end.quote.isNull())
        out += char(end.quote.unicode());
    // A backslash or quote added above leaves the end in mid-line, whatever atLineStart says of
    // the file itself. For "mtu 1400" without a newline, setting user to amy gives "mtu 1400",
    // then "user amy" on its own line.
    if (!end.atLineStart || end.loneBackslash || !end.quote.isNull())
        out += '\n';
    return out + (dangling ? QByteArray() : option + ' ') + value + '\n';
}

QString PppPeerFile::dialledNumber(const QStringList &chatWords, const QString &telephone)
{
    // The greedy .* runs to the last D that still has something after it, so AT&D2DT555 gives 555
    // and not 2DT555.
    static const QRegularExpression atd(QStringLiteral("^AT.*D[TP]?(.+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (const QString &w : chatWords) {
        const QRegularExpressionMatch m = atd.match(w);
        if (!m.hasMatch())
            continue;
        QString n = m.captured(1).trimmed();
        if (n.contains(QLatin1String("\\T")))
            n.replace(QLatin1String("\\T"), telephone);
        // A word that leaves nothing, such as ATD\T with no telephone, is passed over and the
        // search goes on.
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
        const bool hasValue = i + 1 < w.size();
        if (o == "user" && hasValue) {
            p.userName = w[++i];
        } else if ((o == "password" || o == "passwordfd") && hasValue) {
            // The value is still stepped over, or a password like ttyS0 would be read as the
            // device.
            ++i; // never kept
        } else if (o == "connect" && hasValue) {
            p.connect = w[++i];
        } else if (o == "callback" && hasValue) {
            p.callbackNumber = w[++i];
        } else if (o == "plugin" && hasValue) {
            // This has to be seen before a bare interface name: eth0 is taken as the device only
            // once a pppoe plugin has been named.
            if (w[++i].contains(QLatin1String("pppoe")))
                pppoe = true;
        } else if (o.startsWith(QLatin1String("nic-"))) {
            // The prefix is dropped: nic-eth0 gives eth0.
            p.device = o.mid(4);
        } else if (o.startsWith(QLatin1String("/dev/"))) {
            p.device = o;
        } else if (o.startsWith(QLatin1String("tty")) && p.device.isEmpty()) {
            // A short name gets its folder, ttyS0 becoming /dev/ttyS0, but does not replace a
            // device already found; a full /dev/ path does.
            p.device = QStringLiteral("/dev/") + o;
        } else if (isSpeed(o)) {
            p.speed = o.toUInt();
        } else if (pppoe && p.device.isEmpty() && !o.contains('=') &&
                   (o.startsWith(QLatin1String("eth")) || o.startsWith(QLatin1String("en")))) {
            p.device = o;
        }
    }
    // The type is set before the connect command is looked at, because a command without chat
    // returns early. A pppoe plugin decides it even when the device is a /dev/ path.
    p.deviceType = pppoe                                         ? QStringLiteral("PPPoE")
                   : p.device.startsWith(QLatin1String("/dev/")) ? QStringLiteral("modem")
                                                                 : QStringLiteral("ppp");

    // The connect command: chat with its options, then an inline script or -f file.
    const QStringList cmd = words(p.connect, false);
    int i = 0;
    // Only the last part of the path is compared, so /usr/sbin/chat is found, also behind other
    // words of the command.
    while (i < cmd.size() && !cmd[i].section('/', -1).startsWith(QLatin1String("chat")))
        ++i;
    if (i >= cmd.size())
        return p;
    QString telephone;
    QStringList script;
    for (++i; i < cmd.size(); ++i) {
        const QString &a = cmd[i];
        // Options end at the first script word; after that a word with a leading dash belongs to
        // the script. The size test also lets an empty word, common as the first expect string,
        // through to the script.
        if (a.size() >= 2 && a[0] == '-' && script.isEmpty()) {
            const QChar opt = a[1];
            QString value;
            if (chatOptionTakesValue(opt)) {
                // The value may be joined on or be the next word: "-T555" and "-T 555" both give
                // 555. Taking it here keeps it out of the script.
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
    // Words from the file follow the inline ones, so an inline dial command is found first.
    // Without readFile the name is kept in chatFile but nothing is read.
    if (!p.chatFile.isEmpty() && readFile)
        script << words(readFile(p.chatFile), false);
    p.phoneNumber = dialledNumber(script, telephone);
    // When no script word yields a number, the one given with -T stands in.
    if (p.phoneNumber.isEmpty())
        p.phoneNumber = telephone;
    return p;
}

QString PppPeerPath(const QString &peers, const QString &name)
{
    // The name is checked before it is joined on, so the path cannot leave the peers folder
    // through a slash or "..".
    if (!PppValidPeerName(name))
        return {};
    const QString path = peers + u'/' + name;
    return QFileInfo(path).isFile() ? path : QString();
}

bool PppValidPeerName(const QString &name)
{
    if (name.isEmpty() || name.size() > 255 || name == "." || name == "..")
        return false;
    // A leading dot rules out hidden files, and a leading dash a name that looks like a
    // command-line option.
    if (name.startsWith('-') || name.startsWith('.'))
        return false;
    // Control characters, newline and delete included, are refused anywhere in the name; blanks
    // and non-ASCII letters pass.
    for (const QChar c : name)
        if (c == '/' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}
