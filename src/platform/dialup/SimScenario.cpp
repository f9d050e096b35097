/*
 * Turns the text of a scenario into a SimScenario, one statement per line. The parser splits a
 * line into words, lets the first word choose a handler and passes on the rest through an argument
 * reader; loading from a file is a thin layer above that. The handlers all write into the one
 * scenario being built and create an entry when its name first appears, so a name may be used
 * before the statement that puts it in the phonebook. What is wrong in a line is thrown as a
 * Fault, which ends the parse: the caller gets a message with the line number and no half-filled
 * scenario.
 */
#include "SimScenario.h"

#include "QuotedWords.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {
// Thrown by the helpers and handlers below and caught in SimScenario::parse, which adds the line
// number. It must not leave parse, so call these functions only from inside its try block.
struct Fault {
    QString what;
};

// Splits one line into words. Each line is split by itself, so a quoted word cannot run on into
// the next line: the open quote is a Fault on the line where it starts.
QStringList tokens(const QString &line)
{
    bool unclosed = false;
    const QStringList out = QuotedWords::split(line, QuotedWords::Rules{}, &unclosed);
    if (unclosed)
        throw Fault{QStringLiteral("a quote is not closed")};
    return out;
}

// Converts a time such as "250ms", "1.5m" or "2" to whole milliseconds. A number without a unit
// counts as seconds, so "2" gives 2000, while "1.5m" gives 1.5 * 60000 = 90000.
int64_t duration(const QString &t)
{
    static const struct {
        const char *unit;
        double factor;
    } units[] = {{"ms", 1}, {"s", 1000}, {"m", 60000}, {"h", 3600000}};
    QString num = t;
    double factor = 1000;
    for (const auto &u : units) {
        // The size test wants at least one character before the unit, so a lone "s" is not taken
        // as a unit without a number; it fails as a number further down.
        if (t.endsWith(QLatin1String(u.unit)) && t.size() > int(strlen(u.unit))) {
            const QString head = t.left(t.size() - int(strlen(u.unit)));
            bool ok = false;
            head.toDouble(&ok);
            // A unit counts only when the rest is a number. "5ms" also ends in "s", but "5m" is no
            // number, so it could not be misread as seconds even if the units stood in another
            // order.
            if (ok) {
                num = head;
                factor = u.factor;
                break;
            }
        }
    }
    bool ok = false;
    const double v = num.toDouble(&ok);
    if (!ok || v < 0 || !std::isfinite(v))
        throw Fault{QStringLiteral("\"%1\" is not a duration").arg(t)};
    // Compared as a double before the conversion, because rounding a value beyond the int64_t
    // range has no defined result. The limit itself is still accepted.
    if (v * factor > double(SimScenario::kMaxDurationMs))
        throw Fault{QStringLiteral("\"%1\" is longer than ten years").arg(t)};
    // Fractions of a millisecond are rounded: "0.4ms" becomes 0 and "0.6ms" becomes 1.
    return static_cast<int64_t>(std::llround(v * factor));
}

// Reads a whole decimal number from 0 to max. Callers that store the result in a narrower type
// pass that type's largest value or less as max, so their casts lose nothing.
uint64_t number(const QString &t, uint64_t max = UINT64_MAX)
{
    bool ok = false;
    const qulonglong v = t.toULongLong(&ok);
    if (!ok || v > max)
        throw Fault{QStringLiteral("\"%1\" is not a number in range").arg(t)};
    return v;
}

// Reads the arguments of one statement.
class Args {
public:
    // The list holds the whole statement, its keyword included; reading starts behind the keyword.
    Args(const QStringList &t) : m_t(t) {}
    bool atEnd() const { return m_i >= m_t.size(); }
    // Returns the next word and moves past it. At the end of the line it throws instead, and what
    // names the absent argument in the message, as in "the number is missing".
    QString next(const char *what)
    {
        if (atEnd())
            throw Fault{QStringLiteral("%1 is missing").arg(QLatin1String(what))};
        return m_t[m_i++];
    }
    // Looks at the next word without using it up, for optional keywords. At the end it returns an
    // empty string, which equals no keyword, so callers can compare without asking atEnd first.
    QString peek() const { return atEnd() ? QString() : m_t[m_i]; }
    int64_t nextDuration(const char *what) { return duration(next(what)); }
    uint64_t nextNumber(const char *what, uint64_t max = UINT64_MAX)
    {
        return number(next(what), max);
    }

private:
    QStringList m_t;
    // Index of the next unread word; word 0 is the statement's keyword.
    int m_i = 1;
};

// The words a "fail" statement accepts for a call. Matching is exact, including case; a new
// DialupCall can be made to fail from a scenario only once it has a word here.
const QHash<QString, DialupCall> &callNames()
{
    static const QHash<QString, DialupCall> names = {
        {"open", DialupCall::Open},
        {"close", DialupCall::Close},
        {"enum-connections", DialupCall::EnumConnections},
        {"connect-status", DialupCall::ConnectStatus},
        {"projection", DialupCall::Projection},
        {"hang-up", DialupCall::HangUp},
        {"dial-params", DialupCall::DialParams},
        {"dial", DialupCall::Dial},
        {"enum-entries", DialupCall::EnumEntries},
        {"entry-properties", DialupCall::EntryProperties},
        {"create-entry", DialupCall::CreateEntry},
        {"edit-entry", DialupCall::EditEntry},
        {"error-string", DialupCall::ErrorString},
        {"statistics", DialupCall::Statistics},
        {"line-statistics", DialupCall::LineStatistics},
        {"connected-state", DialupCall::ConnectedState},
    };
    return names;
}

// The words a "refuse" statement accepts for a record, matched exactly as well.
const QHash<QString, DialupRecord> &recordNames()
{
    static const QHash<QString, DialupRecord> names = {
        {"connection", DialupRecord::Connection},
        {"status", DialupRecord::ConnectionStatus},
        {"dial-params", DialupRecord::DialParams},
        {"entry-name", DialupRecord::EntryName},
        {"entry-properties", DialupRecord::EntryProperties},
        {"projection", DialupRecord::Projection},
        {"statistics", DialupRecord::Statistics},
    };
    return names;
}

// Finds the entry of this name or appends one with default values. The reference points into
// s.entries, so it must not be used after another entry is appended, which can move the list; the
// handlers here call this once, before they fill the entry.
SimScenario::Entry &entryFor(SimScenario &s, const QString &name)
{
    if (name.isEmpty())
        throw Fault{QStringLiteral("an entry name is empty")};
    if (SimScenario::Entry *e = s.find(name))
        return *e;
    // inPhonebook keeps its default of false here. An entry known only from "dial" or "external"
    // is thus a mere name until an "entry" statement lists it.
    SimScenario::Entry e;
    e.info.name = name;
    s.entries << e;
    return s.entries.last();
}

// Handles "entry NAME [option ...]". A second statement for the same name changes only the options
// it gives and leaves the earlier ones as they were. Options may come in any order.
void parseEntry(SimScenario &s, Args &a)
{
    SimScenario::Entry &e = entryFor(s, a.next("the entry name"));
    e.inPhonebook = true;
    while (!a.atEnd()) {
        const QString key = a.next("an option");
        if (key == "number")
            e.info.phoneNumber = a.next("the number");
        else if (key == "area")
            e.info.areaCode = a.next("the area code");
        else if (key == "use-area")
            e.info.useAreaCode = true;
        else if (key == "callback")
            e.info.callbackNumber = a.next("the callback number");
        else if (key == "user")
            e.info.userName = a.next("the user name");
        else if (key == "password")
            e.info.password = a.next("the password");
        else if (key == "domain")
            e.info.domain = a.next("the domain");
        else if (key == "system")
            e.info.systemPhonebook = true;
        else if (key == "phonebook")
            e.info.phonebookPath = a.next("the phonebook path");
        else
            throw Fault{QStringLiteral("entry: \"%1\" is not known").arg(key)};
    }
}

// Handles "dial NAME ok|fail|hang" and appends one outcome to the entry. Several statements for a
// name form a sequence, so their order in the file matters.
void parseDial(SimScenario &s, Args &a)
{
    SimScenario::Entry &e = entryFor(s, a.next("the entry name"));
    SimScenario::DialOutcome o;
    const QString kind = a.next("ok, fail or hang");
    if (kind == "ok") {
        o.kind = SimScenario::DialOutcome::Ok;
        // Without "connect" the outcome keeps its default of 2000 ms. The peeked keyword is then
        // read with next to move on to its value.
        if (a.peek() == "connect") {
            a.next("connect");
            o.durationMs = a.nextDuration("the connecting time");
        }
    } else if (kind == "fail") {
        o.kind = SimScenario::DialOutcome::Fail;
        o.code = uint32_t(a.nextNumber("the error code", UINT32_MAX));
        // Code 0 would make the failure indistinguishable from success in an error code, so it is
        // refused here.
        if (o.code == 0)
            throw Fault{QStringLiteral("dial: a failure needs a code other than 0")};
        // Replaces the default of 2000, which is meant for connecting; "fail 678" alone therefore
        // fails after 1000 ms, and "fail 678 after 5" after 5000 ms.
        o.durationMs = 1000;
        if (a.peek() == "after") {
            a.next("after");
            o.durationMs = a.nextDuration("the time until the failure");
        }
    } else if (kind == "hang") {
        o.kind = SimScenario::DialOutcome::Hang;
    } else {
        throw Fault{QStringLiteral("dial: \"%1\" is not ok, fail or hang").arg(kind)};
    }
    // This statement has no option loop that would trip over an unknown word, so leftovers must be
    // checked here, before the outcome is stored.
    if (!a.atEnd())
        throw Fault{QStringLiteral("dial: \"%1\" is not expected").arg(a.peek())};
    e.dials << o;
}

// Reads a list such as "1:500ms,3:2" into steps, here state 1 for 500 ms and state 3 for 2000 ms.
// Empty parts are skipped, so a trailing comma does no harm, and the steps keep the order of the
// text.
QList<SimScenario::StateStep> stateSteps(const QString &t)
{
    QList<SimScenario::StateStep> out;
    for (const QString &part : t.split(',', Qt::SkipEmptyParts)) {
        const int colon = part.indexOf(':');
        // Catches both a missing colon (-1) and a missing state before it (0). A missing duration,
        // as in "3:", is refused by duration().
        if (colon <= 0)
            throw Fault{QStringLiteral("states: \"%1\" is not STATE:DURATION").arg(part)};
        SimScenario::StateStep step;
        step.state = uint32_t(number(part.left(colon), UINT32_MAX));
        step.durationMs = duration(part.mid(colon + 1));
        // The list covers only the way up to the connection; both end states are refused so that a
        // step cannot announce the connection or its end early.
        if (step.state == DialupState::kConnected || step.state == DialupState::kDisconnected)
            throw Fault{QStringLiteral("states: list only the states before connected")};
        out << step;
    }
    return out;
}

// Handles "line NAME [option ...]". Like "entry", it changes the existing line in place, so
// several statements add up and the last value of an option wins. The optional fields stay unset
// unless their option is given.
void parseLine(SimScenario &s, Args &a)
{
    SimScenario::Line &l = entryFor(s, a.next("the entry name")).line;
    while (!a.atEnd()) {
        const QString key = a.next("an option");
        // Takes two words, the type and then the name; giving only one is a Fault.
        if (key == "device") {
            l.deviceType = a.next("the device type");
            l.deviceName = a.next("the device name");
        } else if (key == "speed") {
            l.speed = uint32_t(a.nextNumber("the speed", UINT32_MAX));
        } else if (key == "ip") {
            l.ipAddress = a.next("the address");
        } else if (key == "server") {
            l.serverIpAddress = a.next("the address");
        } else if (key == "ipx") {
            l.ipxAddress = a.next("the IPX address");
        } else if (key == "workstation") {
            l.workstationName = a.next("the workstation name");
        } else if (key == "lana") {
            l.lana = uint8_t(a.nextNumber("the adapter number", 255));
        } else if (key == "slip") {
            l.slipAddress = a.next("the address");
        } else if (key == "compression") {
            // Also takes two values, in before out, each from 0 to 99.
            l.compressionIn = uint32_t(a.nextNumber("the compression in", 99));
            l.compressionOut = uint32_t(a.nextNumber("the compression out", 99));
        } else if (key == "linger") {
            l.lingerMs = a.nextDuration("the linger time");
        } else if (key == "states") {
            // Replaces the whole list of states; it does not add to an earlier one.
            l.states = stateSteps(a.next("the states"));
        } else {
            throw Fault{QStringLiteral("line: \"%1\" is not known").arg(key)};
        }
    }
}

// Handles "traffic NAME [option ...]". Each statement makes one new segment, which carries either
// its own rates or the name of an interface to follow.
void parseTraffic(SimScenario &s, Args &a)
{
    SimScenario::Entry &e = entryFor(s, a.next("the entry name"));
    SimScenario::TrafficSegment t;
    // Remembers that rx or tx was written. Testing the rates for 0 would not do, as "rx 0 follow
    // eth0" must be refused too.
    bool rates = false;
    while (!a.atEnd()) {
        const QString key = a.next("an option");
        if (key == "from") {
            t.fromMs = a.nextDuration("the start");
        } else if (key == "rx") {
            t.rxPerSec = a.nextNumber("bytes per second", UINT32_MAX);
            rates = true;
        } else if (key == "tx") {
            t.txPerSec = a.nextNumber("bytes per second", UINT32_MAX);
            rates = true;
        } else if (key == "jitter") {
            t.jitterPercent = uint32_t(a.nextNumber("the jitter", 100));
        } else if (key == "frame") {
            t.frameBytes = uint32_t(a.nextNumber("the frame size", 65535));
            if (t.frameBytes == 0)
                throw Fault{QStringLiteral("traffic: the frame size is 0")};
        } else if (key == "follow") {
            t.followInterface = a.next("the interface");
            // Keeps the value a single name: a slash or a leading dot would let it act as a path,
            // such as "../x".
            if (t.followInterface.contains('/') || t.followInterface.startsWith('.'))
                throw Fault{
                    QStringLiteral("traffic: \"%1\" is no interface name").arg(t.followInterface)};
        } else {
            throw Fault{QStringLiteral("traffic: \"%1\" is not known").arg(key)};
        }
    }
    if (rates && !t.followInterface.isEmpty())
        throw Fault{QStringLiteral("traffic: rates and follow exclude each other")};
    // Keeps the segments sorted by start, whatever the order of the statements. upper_bound finds
    // the first segment that starts later, so one with an equal start goes behind those already
    // there: with starts 0, 5000 and 9000, a new 5000 lands at index 2.
    const auto at = std::upper_bound(
        e.traffic.begin(), e.traffic.end(), t.fromMs,
        [](int64_t from, const SimScenario::TrafficSegment &seg) { return from < seg.fromMs; });
    e.traffic.insert(at, t);
}

// Handles "external NAME at TIME [for TIME] [connect TIME]", a connection made by another program.
// Without "for", forMs stays unset and the connection has no set end.
void parseExternal(SimScenario &s, Args &a)
{
    SimScenario::External x;
    x.entryName = a.next("the entry name");
    // Called only for its effect: the name gets an entry, so a later find() for this connection
    // succeeds. The returned reference is not needed.
    entryFor(s, x.entryName);
    // A flag is needed because "at 0" is a valid time and equals the default of atMs.
    bool haveAt = false;
    while (!a.atEnd()) {
        const QString key = a.next("an option");
        if (key == "at") {
            x.atMs = a.nextDuration("the time");
            haveAt = true;
        } else if (key == "for") {
            x.forMs = a.nextDuration("the time connected");
        } else if (key == "connect") {
            x.connectMs = a.nextDuration("the connecting time");
        } else {
            throw Fault{QStringLiteral("external: \"%1\" is not known").arg(key)};
        }
    }
    if (!haveAt)
        throw Fault{QStringLiteral("external: \"at\" is missing")};
    s.externals << x;
}

// Handles "drop NAME at|after TIME [error CODE]". Without "error" the drop keeps the default code
// of its struct.
void parseDrop(SimScenario &s, Args &a)
{
    SimScenario::Entry &e = entryFor(s, a.next("the entry name"));
    SimScenario::Drop d;
    const QString when = a.next("at or after");
    if (when == "at")
        d.absolute = true;
    else if (when != "after")
        throw Fault{QStringLiteral("drop: \"%1\" is not at or after").arg(when)};
    d.timeMs = a.nextDuration("the time");
    if (a.peek() == "error") {
        a.next("error");
        d.error = uint32_t(a.nextNumber("the error code", UINT32_MAX));
    }
    if (!a.atEnd())
        throw Fault{QStringLiteral("drop: \"%1\" is not expected").arg(a.peek())};
    e.drops << d;
}

// Handles "errors NAME after TIME [counter count ...]". Each statement adds one burst; counters
// not named in it stay 0.
void parseErrors(SimScenario &s, Args &a)
{
    SimScenario::Entry &e = entryFor(s, a.next("the entry name"));
    SimScenario::ErrorBurst b;
    if (a.next("after") != "after")
        throw Fault{QStringLiteral("errors: \"after\" is missing")};
    b.afterMs = a.nextDuration("the time");
    while (!a.atEnd()) {
        const QString key = a.next("a counter");
        // Points to the field of the local burst that the word names, so that one line below can
        // store the count for all six. A counter given twice keeps the last count.
        uint64_t *slot = key == "crc"         ? &b.crc
                         : key == "timeout"   ? &b.timeout
                         : key == "alignment" ? &b.alignment
                         : key == "overrun"   ? &b.overrun
                         : key == "framing"   ? &b.framing
                         : key == "buffer"    ? &b.buffer
                                              : nullptr;
        if (!slot)
            throw Fault{QStringLiteral("errors: \"%1\" is not known").arg(key)};
        *slot = a.nextNumber("the count");
    }
    e.errors << b;
}

// Handles "refuse RECORD SIZE ... [code CODE]". One code applies to all sizes of the statement,
// wherever it stands among them.
void parseRefuse(SimScenario &s, Args &a)
{
    const QString name = a.next("the record");
    // Checked before value(), which for an unknown word would quietly return a default
    // DialupRecord.
    if (!recordNames().contains(name))
        throw Fault{QStringLiteral("refuse: \"%1\" is no record").arg(name)};
    SimScenario::Refusal r;
    r.record = recordNames().value(name);
    while (!a.atEnd()) {
        const QString t = a.next("a size");
        if (t == "code") {
            r.code = uint32_t(a.nextNumber("the code", UINT32_MAX));
            continue;
        }
        r.sizes << uint32_t(number(t, UINT32_MAX));
    }
    if (r.sizes.isEmpty())
        throw Fault{QStringLiteral("refuse: no size given")};
    s.refusals << r;
}

// Handles "fail CALL CODE [at TIME] [until TIME] [skip N] [times N]". untilMs and times stay unset
// when not given, which keeps "no limit" apart from a limit of 0.
void parseFail(SimScenario &s, Args &a)
{
    const QString name = a.next("the call");
    if (!callNames().contains(name))
        throw Fault{QStringLiteral("fail: \"%1\" is no call").arg(name)};
    SimScenario::Failure f;
    f.call = callNames().value(name);
    f.code = uint32_t(a.nextNumber("the error code", UINT32_MAX));
    if (f.code == 0)
        throw Fault{QStringLiteral("fail: a failure needs a code other than 0")};
    while (!a.atEnd()) {
        const QString key = a.next("an option");
        if (key == "at")
            f.fromMs = a.nextDuration("the time");
        else if (key == "until")
            f.untilMs = a.nextDuration("the time");
        else if (key == "skip")
            f.skip = int(a.nextNumber("the count", INT32_MAX));
        else if (key == "times")
            f.times = int(a.nextNumber("the count", INT32_MAX));
        else
            throw Fault{QStringLiteral("fail: \"%1\" is not known").arg(key)};
    }
    s.failures << f;
}

// Handles "online STATE". The last statement in the text wins. Surplus words are not looked at
// here; parse checks for them.
void parseOnline(SimScenario &s, Args &a)
{
    const QString v = a.next("dialup, lan, offline or unavailable");
    if (v == "dialup")
        s.online = SimScenario::Online::Dialup;
    else if (v == "lan")
        s.online = SimScenario::Online::Lan;
    else if (v == "offline")
        s.online = SimScenario::Online::Offline;
    else if (v == "unavailable")
        s.online = SimScenario::Online::Unavailable;
    else
        throw Fault{QStringLiteral("online: \"%1\" is not known").arg(v)};
}
} // namespace

// Looks the name up in a hash that is brought up to date first. m_indexed counts the entries
// already taken in: with 2 indexed and 3 in the list, only the third is added. Since only the
// count is compared, an entry must keep its name and position once indexed. The pointer leads into
// entries and is good until that list changes.
SimScenario::Entry *SimScenario::find(const QString &name)
{
    if (m_indexed > entries.size()) {
        m_index.clear();
        m_indexed = 0;
    }
    for (; m_indexed < entries.size(); ++m_indexed)
        if (!m_index.contains(entries[m_indexed].info.name))
            m_index.insert(entries[m_indexed].info.name, m_indexed);
    const auto it = m_index.constFind(name);
    return it == m_index.constEnd() ? nullptr : &entries[*it];
}

// Shares the look-up above, and so may also extend the index. A const scenario used from several
// threads needs a lock around find.
const SimScenario::Entry *SimScenario::find(const QString &name) const
{
    return const_cast<SimScenario *>(this)->find(name);
}

// Reads all lines or stops at the first fault. On success error is left untouched; it may be null
// throughout.
std::optional<SimScenario> SimScenario::parse(const QString &text, QString *error)
{
    SimScenario s;
    const QStringList lines = text.split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        try {
            const QStringList t = tokens(lines[n]);
            // A line without words is skipped, but it still counts towards the line number in
            // messages.
            if (t.isEmpty())
                continue;
            Args a(t);
            const QString &k = t.first();
            if (k == "entry")
                parseEntry(s, a);
            else if (k == "dial")
                parseDial(s, a);
            else if (k == "dial-limit")
                s.dialLimitMs = a.nextDuration("the time limit");
            else if (k == "line")
                parseLine(s, a);
            else if (k == "traffic")
                parseTraffic(s, a);
            else if (k == "external")
                parseExternal(s, a);
            else if (k == "drop")
                parseDrop(s, a);
            else if (k == "errors")
                parseErrors(s, a);
            else if (k == "refuse")
                parseRefuse(s, a);
            else if (k == "fail")
                parseFail(s, a);
            else if (k == "online")
                parseOnline(s, a);
            else
                throw Fault{QStringLiteral("\"%1\" is not a statement").arg(k)};
            // These two read a single value and check nothing after it. The other handlers read to
            // the end of the line or check for leftovers themselves.
            if (k == "dial-limit" || k == "online") {
                if (!a.atEnd())
                    throw Fault{QStringLiteral("\"%1\" is not expected").arg(a.peek())};
            }
        } catch (const Fault &f) {
            // Lines are counted from 0 in the loop and from 1 in the message.
            if (error)
                *error = QStringLiteral("line %1: %2").arg(n + 1).arg(f.what);
            return std::nullopt;
        }
    }
    return s;
}

std::optional<SimScenario> SimScenario::load(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return std::nullopt;
    }
    // Checked before readAll, so an oversized file is never taken into memory. A file of exactly
    // kMaxFileSize bytes is accepted.
    if (f.size() > kMaxFileSize) {
        if (error)
            *error = QStringLiteral("%1: larger than %2 bytes").arg(path).arg(kMaxFileSize);
        return std::nullopt;
    }
    auto s = parse(QString::fromUtf8(f.readAll()), error);
    // parse has set error whenever it returns nothing, so there is always a message to put the
    // path in front of.
    if (!s && error)
        *error = path + ": " + *error;
    return s;
}
