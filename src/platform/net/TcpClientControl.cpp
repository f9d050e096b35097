/*
 * Drives one TCP client connection over a QSslSocket that starts in plain text and can be switched
 * to TLS once connected. Connect() drops the previous socket, makes a new one and returns at once;
 * the outcome arrives later through the socket's signals, which are passed on as this class's own.
 * While the socket is active its state is reported directly, and m_endState tells how things ended
 * once it is idle. Certificate complaints are collected before the handshake error arrives, so
 * that onError() can report them.
 */
#include "TcpClientControl.h"

#include <QHostAddress>
#include <QSslError>
#include <QSslSocket>
#include <QStringList>

namespace {

// Errors without a case of their own are reported as a connection reset. A close by the peer
// doesn't get here, since onError() returns first.
int32_t errorNumber(QAbstractSocket::SocketError e)
{
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError:
        return TcpClientControl::sckConnectionRefused;
    case QAbstractSocket::HostNotFoundError:
        return TcpClientControl::sckHostNotFound;
    case QAbstractSocket::SocketTimeoutError:
        return TcpClientControl::sckTimedout;
    case QAbstractSocket::AddressInUseError:
        return TcpClientControl::sckAddressInUse;
    case QAbstractSocket::NetworkError:
        return TcpClientControl::sckNetworkUnreachable;
    case QAbstractSocket::SslHandshakeFailedError:
        return TcpClientControl::sckTlsFailed;
    default:
        return TcpClientControl::sckConnectionReset;
    }
}

// The certificate, or its chain, ends at no authority the system trusts.
bool untrusted(QSslError::SslError e)
{
    switch (e) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
        return true;
    default:
        return false;
    }
}

} // namespace

TcpClientControl::TcpClientControl(QObject *parent) : QObject(parent) {}

TcpClientControl::~TcpClientControl()
{
    // The socket is a child; abort so that nothing is flushed or signalled during teardown.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

int16_t TcpClientControl::State() const
{
    if (!m_socket)
        return m_endState;
    switch (m_socket->state()) {
    case QAbstractSocket::HostLookupState:
        return sckResolvingHost;
    case QAbstractSocket::ConnectingState:
        return sckConnecting;
    case QAbstractSocket::ConnectedState:
        return sckConnected;
    case QAbstractSocket::BoundState:
        return sckOpen;
    case QAbstractSocket::ClosingState:
        return sckClosing;
    // An unconnected socket lands here, so a failed or ended connection still reports sckError or
    // sckClosing until Close() or Connect() resets it.
    default:
        return m_endState;
    }
}

void TcpClientControl::makeSocket()
{
    m_socket = new QSslSocket(this);
    QSslSocket *s = m_socket;
    connect(s, &QSslSocket::connected, this, [this] { emit Connected(); });
    connect(s, &QSslSocket::readyRead, this, [this, s] { emit DataArrival(s->bytesAvailable()); });
    connect(s, &QSslSocket::disconnected, this, [this] {
        // Replaces only sckClosed, so an sckError set by onError() survives the disconnect that
        // follows it.
        if (m_endState == sckClosed)
            m_endState = sckClosing;
    });
    connect(s, &QSslSocket::errorOccurred, this, [this] { onError(); });
    connect(s, &QSslSocket::encrypted, this, [this] { emit Encrypted(); });
    connect(s, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
        QStringList texts;
        for (const QSslError &e : errors) {
            texts << e.errorString();
            // One untrusted certificate error is enough; later errors of another kind don't clear
            // the flag.
            m_tlsUntrusted = m_tlsUntrusted || untrusted(e.error());
        }
        m_tlsFailure = texts.join(QStringLiteral("; "));
    });
}

void TcpClientControl::onError()
{
    const QAbstractSocket::SocketError e = m_socket->error();
    // A peer that ends the conversation is a close, not a failure.
    if (e == QAbstractSocket::RemoteHostClosedError) {
        m_endState = sckClosing;
        return;
    }
    // A handshake can fail without any certificate error, for instance when no common protocol is
    // found; the socket's own text is used then.
    if (e == QAbstractSocket::SslHandshakeFailedError && m_tlsFailure.isEmpty())
        m_tlsFailure = m_socket->errorString();
    m_endState = sckError;
    // Copied before abort() and before the signal, because a receiver of Error may call Close(),
    // which clears m_socket. For the same reason nothing touches the socket after the emit.
    const QString description = e == QAbstractSocket::SslHandshakeFailedError
                                    ? m_tlsFailure
                                    : m_socket->errorString();
    if (e == QAbstractSocket::SslHandshakeFailedError)
        m_socket->abort();
    emit Error(errorNumber(e), description);
}

void TcpClientControl::Connect()
{
    // Also makes a repeated Connect() start afresh: the old socket's late signals can't reach this
    // object.
    Close();
    m_tlsFailure.clear();
    m_tlsUntrusted = false;
    if (Protocol != sckTCPProtocol) {
        m_endState = sckError;
        emit Error(sckProtocolNotSupported, QStringLiteral("Protocol not supported"));
        return;
    }
    makeSocket();
    if (LocalPort != 0 && !m_socket->bind(QHostAddress::AnyIPv4, quint16(LocalPort))) {
        m_endState = sckError;
        emit Error(sckAddressInUse, m_socket->errorString());
        return;
    }
    m_endState = sckClosed;
    // Doesn't wait. Name lookup and connecting go on in the event loop, and Connected or Error
    // follows.
    m_socket->connectToHost(RemoteHost, quint16(RemotePort));
}

bool TcpClientControl::SendData(const QByteArray &bytes)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    // True means that the socket took all the bytes into its buffer, not that the peer has
    // received them.
    return m_socket->write(bytes) == bytes.size();
}

QByteArray TcpClientControl::GetData()
{
    return m_socket ? m_socket->readAll() : QByteArray();
}

qint64 TcpClientControl::BytesReceived() const
{
    return m_socket ? m_socket->bytesAvailable() : 0;
}

void TcpClientControl::Close()
{
    if (!m_socket) {
        m_endState = sckClosed;
        return;
    }
    QSslSocket *s = m_socket;
    // The member is cleared and the signals are cut before abort(), so closing emits neither an
    // error nor a state change. deleteLater() is needed because Close() may run inside a handler
    // of one of this socket's signals.
    m_socket = nullptr;
    s->disconnect(this);
    s->abort();
    s->deleteLater();
    m_endState = sckClosed;
}

void TcpClientControl::StartTls()
{
    // TLS starts on a connection that is already open, so a call before Connected gives
    // sckBadState and leaves the socket alone.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        emit Error(sckBadState, QStringLiteral("Wrong protocol or connection state"));
        return;
    }
    m_tlsFailure.clear();
    m_tlsUntrusted = false;
    // With VerifyPeer a certificate error ends the handshake, as no handler here ignores such
    // errors. Success arrives as Encrypted, failure through onError().
    m_socket->setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_socket->startClientEncryption();
}

bool TcpClientControl::IsEncrypted() const
{
    return m_socket && m_socket->isEncrypted();
}
