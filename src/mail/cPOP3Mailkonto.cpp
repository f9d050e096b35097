/*
 * Speaks POP3 over one TCP control per client and keeps a keyed list of such clients. Arriving
 * bytes go through onDataArrival into m_buffer; a command sends one line and then blocks in
 * waitFor, whose nested event loop runs until the buffer yields a whole reply. Login has to
 * succeed first: before that LogOff raises and the mailbox calls send nothing. Replies are matched
 * to commands by order alone, so one that fails to come ends the session.
 */
#include "cPOP3Mailkonto.h"

#include "platform/system/Clock.h"
#include "services/CodePage1252.h"
#include "services/ProgramError.h"
#include "services/Resources.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

const QString kSource = QStringLiteral("Pop3MailKonto");
const QByteArray kCrLf = QByteArrayLiteral("\r\n");
constexpr int32_t kSliceMs = 100;

int32_t &portSlot()
{
    static int32_t port = 110;
    return port;
}

QString text(int32_t id)
{
    return AppResources().LoadResString(id);
}

bool positive(const QString &reply)
{
    return reply.startsWith(QLatin1String("+OK"));
}

bool holdsLineBreakOrZero(const QString &s)
{
    return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(u'\0'));
}

} // namespace

cPOP3Mailkonto::cPOP3Mailkonto() = default;

// m_abort is set before LogOff, so its read takes only what is already buffered and cannot hold up
// destruction for seven seconds. ProgramError is swallowed because an exception leaving a
// destructor ends the program.
cPOP3Mailkonto::~cPOP3Mailkonto()
{
    m_abort = true;
    if (m_wait)
        m_wait->quit();
    if (m_loggedIn) {
        try {
            LogOff();
        } catch (const ProgramError &) {
        }
    }
    delete m_sock;
}

int32_t cPOP3Mailkonto::servicePort()
{
    return portSlot();
}

void cPOP3Mailkonto::setServicePort(int32_t port)
{
    portSlot() = port;
}

// k names the step that failed: 1 log-off, 2 login preconditions, 3 greeting, capabilities or TLS,
// 4 control not closed, 6 user, 7 pass, 8 retr, 9 dele, 10 top, 11 stat, 12 list.
void cPOP3Mailkonto::raise(uint32_t k, const QString &description) const
{
    throw ProgramError::fromCode(k, kSource, description);
}

void cPOP3Mailkonto::setPassword(const QString &v)
{
    if (!m_loggedIn)
        m_password = v;
}

void cPOP3Mailkonto::setUserName(const QString &v)
{
    if (!m_loggedIn)
        m_userName = v;
}

void cPOP3Mailkonto::setKtoName(const QString &v)
{
    if (!m_loggedIn)
        m_ktoName = v;
}

void cPOP3Mailkonto::setServerName(const QString &v)
{
    if (!m_loggedIn)
        m_serverName = v;
}

void cPOP3Mailkonto::setWSockCtrl(TcpClientControl *control)
{
    if (!m_sock && control)
        attach(control);
}

void cPOP3Mailkonto::attach(TcpClientControl *control)
{
    m_sock = control;
    control->setParent(this);
    connect(control, &TcpClientControl::DataArrival, this, &cPOP3Mailkonto::onDataArrival);
}

// With 2000 bytes expected and 500 buffered this reports 25. The expected size is the server's own
// figure, so the value can pass 100; it is above 0 only while readMultiLine waits.
void cPOP3Mailkonto::onDataArrival()
{
    m_buffer.append(m_sock->GetData());
    if (m_expectedSize > 0)
        emit OnProgress(double(m_buffer.size()) / m_expectedSize * 100.0);
}

bool cPOP3Mailkonto::send(const QByteArray &line)
{
    return m_sock && m_sock->SendData(line);
}

QByteArray cPOP3Mailkonto::credential(const QString &value) const
{
    // The single bytes of the code page where they carry every character; UTF-8 otherwise.
    return fitsCp1252(value) ? toCp1252(value) : value.toUtf8();
}

// m_abort makes later waits return without sleeping, m_timedOut makes readReply and readMultiLine
// raise, and m_failText chooses the wording: 1211 when the time ran out, 1212 when the connection
// ended.
void cPOP3Mailkonto::timedOut(int32_t reason)
{
    // A late reply would put every later read out of step: the session ends here.
    m_abort = true;
    m_timedOut = true;
    m_failText = reason;
    m_buffer.clear();
    if (m_sock)
        m_sock->Close();
}

// Tries the buffer before every other test, so a reply that is already complete is returned even
// after an abort or past the time limit.
QString cPOP3Mailkonto::waitFor(bool multiLine)
{
    QPointer<cPOP3Mailkonto> self(this);
    const int64_t start = Clock::instance().steadyMs();
    const auto take = [&] { return multiLine ? m_buffer.takeMultiLine() : m_buffer.takeLine(); };
    for (;;) {
        if (std::optional<QString> reply = take())
            return *reply;
        if (m_abort)
            return QString();
        const int64_t elapsed = Clock::instance().steadyMs() - start;
        if (elapsed > kReplyWaitMs) {
            timedOut(1211);
            return QString();
        }
        // A connection the server has ended brings nothing more.
        if (m_sock && (m_sock->State() == TcpClientControl::sckClosing ||
                       m_sock->State() == TcpClientControl::sckError)) {
            // Bytes that came together with the close are fetched once more, so a last reply is
            // still delivered.
            m_buffer.append(m_sock->GetData());
            if (std::optional<QString> reply = take())
                return *reply;
            timedOut(1212);
            return QString();
        }
        QEventLoop loop;
        m_wait = &loop;
        // Sleeps for the slice or the time left, whichever is shorter: at 6950 ms the minimum of
        // 100 and 51 is 51. The added 1 keeps the delay above zero at exactly 7000 ms, which does
        // not count as expired yet.
        QTimer::singleShot(int(std::min<int64_t>(kSliceMs, kReplyWaitMs + 1 - elapsed)), &loop,
                           &QEventLoop::quit);
        if (m_sock)
            connect(m_sock, &TcpClientControl::DataArrival, &loop, &QEventLoop::quit);
        loop.exec();
        // The loop may have run an event that deleted this client. Then only locals and file
        // constants may be touched, hence no call to raise and no reset of m_wait before this
        // test.
        if (!self) // released while it waited
            throw ProgramError::fromCode(3, kSource, text(1211));
        m_wait = nullptr;
    }
}

QString cPOP3Mailkonto::readLine()
{
    return waitFor(false);
}

QString cPOP3Mailkonto::readReply(uint32_t k)
{
    const QString line = readLine();
    if (m_timedOut)
        raise(k, text(m_failText));
    return line;
}

// expectedSize only drives the progress signal; 0 means just the reports 0 and 100. It is reset
// before an error is raised, so later waits report no progress.
QString cPOP3Mailkonto::readMultiLine(int32_t expectedSize, uint32_t k)
{
    emit OnProgress(0);
    m_expectedSize = expectedSize;
    const QString data = waitFor(true);
    m_expectedSize = 0;
    if (m_timedOut)
        raise(k, text(m_failText));
    emit OnProgress(100);
    return data;
}

void cPOP3Mailkonto::upgradeToTls()
{
    QPointer<cPOP3Mailkonto> self(this);
    m_buffer.clear(); // nothing sent before the switch is trusted
    bool done = false;
    QEventLoop loop;
    m_wait = &loop;
    connect(m_sock, &TcpClientControl::Encrypted, &loop, [&] {
        done = true;
        loop.quit();
    });
    connect(m_sock, &TcpClientControl::Error, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(kReplyWaitMs, &loop, &QEventLoop::quit);
    m_sock->StartTls();
    // A signal raised inside StartTls comes before exec, where quit has no effect; done records it
    // so that the loop is not entered for nothing.
    if (!done && !m_sock->IsEncrypted() && m_sock->State() == TcpClientControl::sckConnected)
        loop.exec();
    if (!self)
        throw ProgramError::fromCode(3, kSource, text(1211));
    m_wait = nullptr;
    // A refused certificate, an error and a time-out all end here. Closing and raising stops Login
    // before user and pass, so a failed switch does not fall back to sending them in plain text.
    if (!m_sock->IsEncrypted()) {
        const QString reason = m_sock->TlsFailure().isEmpty() ? text(1211) : m_sock->TlsFailure();
        const bool untrusted = m_sock->TlsUntrusted();
        m_sock->Close();
        // An unknown authority is the usual case (a server's own certificate): what to do
        // about it, in the program's language.
        raise(3, untrusted ? text(1213) : text(1208) + QStringLiteral("\r\n") + reason);
    }
    m_buffer.clear();
}

bool cPOP3Mailkonto::Login()
{
    if (!m_sock) {
        attach(new TcpClientControl);
        m_sock->RemotePort = 110;
    }
    if (m_password.isEmpty() || m_userName.isEmpty() || m_serverName.isEmpty() || !m_sock ||
        m_loggedIn)
        raise(2, text(1206));
    // A line break would let the name or the password carry commands of their own.
    if (holdsLineBreakOrZero(m_userName) || holdsLineBreakOrZero(m_password))
        raise(2, text(1207));
    // A connection left standing by an earlier failed Login is refused here with error 4.
    if (m_sock->State() != TcpClientControl::sckClosed)
        raise(4, text(1204));

    m_sock->RemoteHost = m_serverName;
    m_sock->RemotePort = servicePort();
    m_sock->Protocol = TcpClientControl::sckTCPProtocol;
    m_buffer.clear();
    m_sock->Connect();
    QCoreApplication::processEvents();

    // Read with readLine, so that a missing greeting gets text 1201 while a refusal gets 1200 and
    // the server's own line; both are error 3.
    const QString greeting = readLine();
    if (!positive(greeting))
        raise(3, greeting.isEmpty() ? text(1201)
                                    : text(1200) + QStringLiteral("\r\n") + greeting);

    // The password goes over TLS when the server can do that.
    send(QByteArrayLiteral("capa\r\n"));
    if (positive(readReply(3))) {
        const QStringList caps = readMultiLine(0, 3).split(QStringLiteral("\r\n"));
        // Only the first word counts and case does not: "stls" matches, "SASL PLAIN" is compared
        // as "SASL".
        const bool stls = std::any_of(caps.begin(), caps.end(), [](const QString &c) {
            return c.section(u' ', 0, 0).compare(QLatin1String("STLS"), Qt::CaseInsensitive) == 0;
        });
        if (stls) {
            send(QByteArrayLiteral("stls\r\n"));
            const QString reply = readReply(3);
            if (!positive(reply))
                raise(3, text(1209) + QStringLiteral("\r\n") + reply);
            upgradeToTls();
        }
    }

    send("user " + credential(m_userName) + kCrLf);
    const QString userReply = readReply(6);
    if (!positive(userReply))
        raise(6, text(1202) + QStringLiteral("\r\n") + userReply);
    send("pass " + credential(m_password) + kCrLf);
    const QString passReply = readReply(7);
    if (!positive(passReply))
        raise(7, text(1203) + QStringLiteral("\r\n") + passReply);
    m_loggedIn = true;
    return true;
}

void cPOP3Mailkonto::LogOff()
{
    if (!m_loggedIn)
        raise(1, text(1205));
    // By the protocol the server removes messages marked with dele only at quit. Its reply is
    // awaited but not judged, as the connection closes either way.
    send(QByteArrayLiteral("quit\r\n"));
    readLine();
    if (m_sock)
        m_sock->Close();
    m_loggedIn = false;
}

bool cPOP3Mailkonto::CheckForPendingMail(int32_t &AnzMail, int32_t &SizeMail)
{
    if (!m_loggedIn)
        return false;
    send(QByteArrayLiteral("stat \r\n"));
    const QString reply = readReply(11);
    if (!positive(reply))
        raise(11, m_buffer.rest());
    const auto numbers = parseStatReply(reply);
    if (!numbers)
        raise(11, text(1210) + QStringLiteral("\r\n") + reply);
    AnzMail = numbers->first;
    SizeMail = numbers->second;
    return true;
}

void cPOP3Mailkonto::VBSCheckForPendingMail(QVariant &AnzMail, QVariant &SizeMail)
{
    int32_t n = 0, size = 0;
    CheckForPendingMail(n, size);
    AnzMail = n;
    SizeMail = size;
}

// The first empty line divides the message: "A: 1\r\n\r\nHi" has it at 4, so the header is "A: 1"
// and the body starts at 8 with "Hi". Without one the whole text is header and the body is empty.
std::unique_ptr<cPOP3EMail> cPOP3Mailkonto::splitMessage(const QString &message) const
{
    auto mail = std::make_unique<cPOP3EMail>();
    const qsizetype end = message.indexOf(QStringLiteral("\r\n\r\n"));
    if (end < 0)
        mail->SetMessage(message, QString());
    else
        mail->SetMessage(message.left(end), message.mid(end + 4));
    return mail;
}

std::unique_ptr<cPOP3EMail> cPOP3Mailkonto::GetTop(int32_t MailNr, int32_t Rows)
{
    if (!m_loggedIn)
        return nullptr;
    send("top " + QByteArray::number(MailNr) + ' ' + QByteArray::number(Rows) + kCrLf);
    if (!positive(readReply(10)))
        raise(10, m_buffer.rest());
    return splitMessage(readMultiLine(0, 10));
}

std::unique_ptr<cPOP3EMail> cPOP3Mailkonto::GetMail(int32_t MailNr, bool bRemove)
{
    if (!m_loggedIn)
        return nullptr;
    send("retr " + QByteArray::number(MailNr) + kCrLf);
    const QString reply = readReply(8);
    if (!positive(reply))
        raise(8, reply.left(255));
    // For "+OK 1205 octets" the second word gives 1205, used for progress only. Without a number
    // it is 0 and the message is read all the same.
    const std::optional<int32_t> size = leadingNumber(reply.section(u' ', 1, 1));
    const QString message = readMultiLine(size.value_or(0), 8);
    if (bRemove)
        DeleteMail(MailNr);
    return splitMessage(message);
}

bool cPOP3Mailkonto::DeleteMail(int32_t MailNr)
{
    if (!m_loggedIn)
        return false;
    send("dele " + QByteArray::number(MailNr) + kCrLf);
    if (!positive(readReply(9)))
        raise(9, m_buffer.rest());
    return true;
}

bool cPOP3Mailkonto::GetMailList(QList<std::array<int32_t, 2>> &MailStat)
{
    int32_t count = 0, size = 0;
    if (!CheckForPendingMail(count, size))
        return false;
    MailStat.clear();
    send(QByteArrayLiteral("list \r\n"));
    if (!positive(readReply(12)))
        raise(12, m_buffer.rest());
    const QString data = readMultiLine(0, 12);
    for (const QString &line : data.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        // "2 1400" becomes {2, 1400}; a part without a number becomes 0.
        const QStringList items = line.split(u' ');
        MailStat.append({leadingNumber(items.value(0)).value_or(0),
                         leadingNumber(items.value(1)).value_or(0)});
    }
    return true;
}

cPOP3Mailkonto &colPOP3Konten::Add(const QString &ServerName, const QString &UserName,
                                   const QString &Password, const QString &KontoName,
                                   TcpClientControl *SocketCtrl, const QString &sKey)
{
    if (!sKey.isEmpty() && positionOf(sKey) > 0)
        throw ProgramError(457, QStringLiteral("colPOP3Konten"),
                           QStringLiteral("This key is already associated with an element of "
                                          "this collection"));
    auto client = std::make_unique<cPOP3Mailkonto>();
    client->setServerName(ServerName);
    client->setUserName(UserName);
    client->setPassword(Password);
    client->setKtoName(KontoName);
    if (SocketCtrl)
        client->setWSockCtrl(SocketCtrl);
    m_items.push_back(Slot{std::move(client), sKey});
    // The reference stays valid while the vector grows, because the client itself lives on the
    // heap; Remove ends it.
    return *m_items.back().client;
}

namespace {
[[noreturn]] void invalidIndex()
{
    throw ProgramError(5, QStringLiteral("colPOP3Konten"),
                       QStringLiteral("Invalid procedure call or argument"));
}
} // namespace

cPOP3Mailkonto &colPOP3Konten::Item(int32_t index)
{
    if (index < 1 || index > Count())
        invalidIndex();
    return *m_items[size_t(index - 1)].client;
}

// An unknown key becomes position 0, which the indexed form rejects with error 5.
cPOP3Mailkonto &colPOP3Konten::Item(const QString &key)
{
    return Item(positionOf(key) > 0 ? positionOf(key) : 0);
}

// Erasing destroys the client, which logs off and closes its connection; later positions move down
// by one.
void colPOP3Konten::Remove(int32_t index)
{
    if (index < 1 || index > Count())
        invalidIndex();
    m_items.erase(m_items.begin() + (index - 1));
}

void colPOP3Konten::Remove(const QString &key)
{
    Remove(positionOf(key) > 0 ? positionOf(key) : 0);
}

// Positions start at 1, so 0 is free for not found. Slots without a key are skipped, so an empty
// key finds nothing.
int32_t colPOP3Konten::positionOf(const QString &key) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (!m_items[i].key.isEmpty() && m_items[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return int32_t(i + 1);
    return 0;
}
