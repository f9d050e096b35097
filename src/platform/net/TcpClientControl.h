#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

class QSslSocket;

// The event-driven TCP client control that the POP3, whois and daytime clients share. Calls
// return at once; Connected, DataArrival and Error are raised on the owning thread while its
// event loop runs. Bytes go out and come in as they are: the callers choose the text's code
// page.
class TcpClientControl : public QObject {
    Q_OBJECT
public:
    // The control's states as its users compare them; 0 is closed.
    enum StateValue : int16_t {
        sckClosed = 0,
        sckOpen = 1,
        sckResolvingHost = 4,
        sckConnecting = 6,
        sckConnected = 7,
        sckClosing = 8, // the peer has closed; what it sent can still be taken
        sckError = 9,
    };
    enum ProtocolValue : int32_t { sckTCPProtocol = 0, sckUDPProtocol = 1 };

    // Error numbers of the error event.
    static constexpr int32_t sckAddressInUse = 10048;
    static constexpr int32_t sckNetworkUnreachable = 10051;
    static constexpr int32_t sckConnectionReset = 10054;
    static constexpr int32_t sckTimedout = 10060;
    static constexpr int32_t sckConnectionRefused = 10061;
    static constexpr int32_t sckProtocolNotSupported = 10043;
    static constexpr int32_t sckHostNotFound = 11001;
    static constexpr int32_t sckTlsFailed = 10071;
    static constexpr int32_t sckBadState = 40006;

    explicit TcpClientControl(QObject *parent = nullptr);
    ~TcpClientControl() override;

    QString RemoteHost;
    int32_t RemotePort = 0;
    int32_t LocalPort = 0; // 0 lets the system choose
    int32_t Protocol = sckTCPProtocol;

    int16_t State() const;
    // Starts connecting to RemoteHost:RemotePort; a control that is not closed is closed
    // first. Failures arrive as the error event.
    void Connect();
    // Queues the bytes in order; false (nothing sent) while not connected.
    bool SendData(const QByteArray &bytes);
    // Everything received and not yet taken.
    QByteArray GetData();
    qint64 BytesReceived() const;
    // Ends the connection and drops what was not taken; on a closed control it does nothing.
    void Close();

    // Switches the open connection to TLS, checking the server's certificate against the
    // system's trusted authorities for the name RemoteHost. Encrypted follows on success;
    // on failure the connection is ended, the error event carries sckTlsFailed and
    // TlsFailure() says why.
    void StartTls();
    bool IsEncrypted() const;
    QString TlsFailure() const { return m_tlsFailure; }
    // The last TLS failure was a certificate that leads to no authority the system trusts.
    bool TlsUntrusted() const { return m_tlsUntrusted; }

signals:
    void Connected();
    void DataArrival(qint64 bytesTotal);
    void Error(int32_t number, const QString &description);
    void Encrypted();

private:
    void makeSocket();
    void onError();

    QPointer<QSslSocket> m_socket;
    int16_t m_endState = sckClosed; // what a socket that is no longer connected shows
    QString m_tlsFailure;
    bool m_tlsUntrusted = false;
};
