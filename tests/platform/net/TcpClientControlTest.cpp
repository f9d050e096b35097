/*
 * Drives TcpClientControl against a loopback server in the same thread, from plain connections to
 * TLS with good and bad certificates. Client and server both move forward only while the event
 * loop runs, so the tests wait with QTest::qWaitFor instead of blocking. Signals are watched by
 * spies set up before the action that raises them. The TLS tests share a fixture that connects in
 * the clear first and then starts encryption on both ends.
 */
#include "platform/net/TcpClientControl.h"

#include "TestCertificate.h"

#include <QHostAddress>
#include <QPointer>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A loopback server whose connections are TLS-capable sockets, plain until the test starts
// encryption on them.
class LoopbackServer : public QTcpServer {
public:
    explicit LoopbackServer(const QHostAddress &address = QHostAddress::LocalHost)
    {
        // Port 0 lets the system choose a free port, so tests running side by side do not collide;
        // port() tells which one it was.
        listen(address, 0);
    }
    int32_t port() const { return serverPort(); }

    // Waits up to five seconds for a client and returns null if none comes. The wait runs the
    // event loop, which also lets the client finish connecting. The server keeps ownership of the
    // socket.
    QSslSocket *next()
    {
        if (!QTest::qWaitFor([this] { return hasPendingConnections(); }, 5000))
            return nullptr;
        // The cast holds because incomingConnection puts nothing but QSslSocket objects in the
        // queue.
        return static_cast<QSslSocket *>(nextPendingConnection());
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // QTcpServer would create a plain QTcpSocket here, which could not switch to TLS later.
        // Making the server its parent ends the socket together with the server.
        auto *s = new QSslSocket(this);
        s->setSocketDescriptor(descriptor);
        // Without this the socket would never reach hasPendingConnections, and next() would time
        // out.
        addPendingConnection(s);
    }
};

// A port nothing listens on: one the system gave a server that has closed again.
int32_t closedPort()
{
    // The port is free when this returns but not reserved, so callers should use it straight away.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const int32_t port = s.serverPort();
    s.close();
    return port;
}

void connectTo(TcpClientControl &c, int32_t port)
{
    // The address must be in place before Connect, which takes no arguments.
    c.RemoteHost = QStringLiteral("127.0.0.1");
    c.RemotePort = port;
    c.Connect();
}

QByteArray allBytes()
{
    // Covers zero, line ends and bytes above 127, which any handling of the data as text would be
    // likely to change.
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b;
}

} // namespace

TEST(TcpClientControl, ConnectsSendsAndReceivesBytesInOrder)
{
    LoopbackServer server;
    TcpClientControl c;
    QSignalSpy connected(&c, &TcpClientControl::Connected);
    EXPECT_EQ(c.State(), TcpClientControl::sckClosed);
    connectTo(c, server.port());
    EXPECT_NE(c.State(), TcpClientControl::sckClosed); // resolving or connecting
    QSslSocket *peer = server.next();
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected.count() == 1; }, 5000));
    EXPECT_EQ(c.State(), TcpClientControl::sckConnected);

    // Every byte value goes out as it stands.
    ASSERT_TRUE(c.SendData(allBytes()));
    QByteArray got;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // TCP keeps the order but not the pieces, so the 256 bytes may come in several reads
            // and are gathered.
            got += peer->readAll();
            return got.size() >= 256;
        },
        5000));
    EXPECT_EQ(got, allBytes());

    // Pieces sent one by one arrive as data arrival events and are taken in order.
    QByteArray received;
    // Using the control as context ends the connection along with it, so the lambda cannot run
    // once the control is gone.
    QObject::connect(&c, &TcpClientControl::DataArrival, &c, [&](qint64 waiting) {
        EXPECT_GT(waiting, 0);
        received += c.GetData();
    });
    for (const char *piece : {"+OK ", "hello", "\r\n", "\xe4\xfc\0"}) {
        // qstrlen stops at the zero byte, so the last piece goes out as two bytes. The total is 4
        // + 5 + 2 + 2 = 13, the size awaited below.
        peer->write(piece, qstrlen(piece) ? qstrlen(piece) : 1);
        peer->flush();
        // A short turn of the event loop gives the piece time to arrive by itself instead of
        // merging with the next.
        QTest::qWait(5);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() >= 13; }, 5000));
    EXPECT_EQ(received, QByteArray("+OK hello\r\n\xe4\xfc"));
    EXPECT_EQ(c.GetData(), QByteArray()); // nothing left once taken

    c.Close();
    EXPECT_EQ(c.State(), TcpClientControl::sckClosed);
    EXPECT_FALSE(c.SendData("x"));
    c.Close(); // closing a closed control does nothing
    EXPECT_EQ(c.State(), TcpClientControl::sckClosed);
}

TEST(TcpClientControl, RefusedConnectionRaisesTheErrorEvent)
{
    TcpClientControl c;
    QSignalSpy errors(&c, &TcpClientControl::Error);
    QSignalSpy connected(&c, &TcpClientControl::Connected);
    connectTo(c, closedPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.count() == 1; }, 5000));
    EXPECT_EQ(errors[0][0].toInt(), TcpClientControl::sckConnectionRefused);
    // The second argument carries the message for the user, so an empty one would leave the
    // failure unexplained.
    EXPECT_FALSE(errors[0][1].toString().isEmpty());
    EXPECT_EQ(c.State(), TcpClientControl::sckError);
    EXPECT_EQ(connected.count(), 0);
    EXPECT_FALSE(c.SendData("x"));
    c.Close();
    EXPECT_EQ(c.State(), TcpClientControl::sckClosed);
}

TEST(TcpClientControl, PeerCloseKeepsWhatItSent)
{
    LoopbackServer server;
    TcpClientControl c;
    QSignalSpy errors(&c, &TcpClientControl::Error);
    connectTo(c, server.port());
    QSslSocket *peer = server.next();
    ASSERT_NE(peer, nullptr);
    peer->write("+OK bye\r\n");
    peer->flush();
    // Disconnecting sends what is still waiting before it closes, so the client sees the full line
    // and then the end.
    peer->disconnectFromHost();
    // A close by the peer leads to sckClosing and raises no error. The received bytes remain
    // available to GetData until the control itself is closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.State() == TcpClientControl::sckClosing; }, 5000));
    EXPECT_EQ(c.GetData(), QByteArray("+OK bye\r\n"));
    EXPECT_EQ(errors.count(), 0);
    c.Close();
    EXPECT_EQ(c.State(), TcpClientControl::sckClosed);
}

TEST(TcpClientControl, UsesTheChosenLocalPortAndRefusesOtherProtocols)
{
    LoopbackServer server;
    TcpClientControl c;
    c.LocalPort = closedPort();
    connectTo(c, server.port());
    QSslSocket *peer = server.next();
    ASSERT_NE(peer, nullptr);
    // The port the server sees as the client's must be the one chosen, not one picked by the
    // system.
    EXPECT_EQ(int32_t(peer->peerPort()), c.LocalPort);
    c.Close();

    QSignalSpy errors(&c, &TcpClientControl::Error);
    // Back to a port chosen by the system, so that the protocol is the one thing that can fail
    // here.
    c.LocalPort = 0;
    c.Protocol = TcpClientControl::sckUDPProtocol;
    connectTo(c, server.port());
    // There is no wait before this check: the refusal has to be raised within Connect itself.
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0][0].toInt(), TcpClientControl::sckProtocolNotSupported);
}

TEST(TcpClientControl, ReleasedWhileConnectingOrConnected)
{
    LoopbackServer server;
    auto c = std::make_unique<TcpClientControl>();
    connectTo(*c, server.port());
    // Released before the event loop has run, so the connection attempt is still under way.
    c.reset();
    c = std::make_unique<TcpClientControl>();
    connectTo(*c, server.port());
    QSslSocket *peer = server.next();
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->State() == TcpClientControl::sckConnected; }));
    peer->write("late");
    c.reset();
    // Running the loop now delivers whatever was still queued for the destroyed control, which
    // must not crash.
    QTest::qWait(20); // the late data has no control left to reach
}

// Gives each TLS test its own folder, certificate and server. SetUp stops a test early if Qt has
// no TLS support or the certificate could not be made. Members are destroyed in reverse order, so
// the server and its sockets go first and the folder last.
class TcpClientControlTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        cert = std::make_unique<TestCertificate>(dir.path());
        ASSERT_TRUE(cert->ok());
        ASSERT_TRUE(QSslSocket::supportsSsl());
    }

    // Connects, then switches both ends to TLS; the server with the test certificate.
    QSslSocket *connectAndStart(TcpClientControl &c, const QString &host)
    {
        c.RemoteHost = host;
        c.RemotePort = server.port();
        c.Connect();
        QSslSocket *peer = server.next();
        // Testing peer first skips the second wait when no client arrived. TLS starts on an open
        // connection, hence the wait for sckConnected.
        if (!peer || !QTest::qWaitFor([&] { return c.State() == TcpClientControl::sckConnected; }))
            return nullptr;
        // Certificate and key must be set before the server starts encryption, as the handshake
        // presents them. The event loop does not run between the two starts, so the server is
        // already expecting the handshake when the client's first bytes come in.
        peer->setLocalCertificate(cert->cert());
        peer->setPrivateKey(cert->key());
        peer->startServerEncryption();
        c.StartTls();
        return peer;
    }

    QTemporaryDir dir;
    std::unique_ptr<TestCertificate> cert;
    LoopbackServer server;
};

TEST_F(TcpClientControlTls, TrustedCertificateEncryptsTheConnection)
{
    // Must come before the handshake, which is when the certificate is verified.
    cert->trustInProcess();
    // The same certificate has to match both the address and the name, since the host given by the
    // caller is what it is checked against.
    for (const QString &host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
        TcpClientControl c;
        QSignalSpy encrypted(&c, &TcpClientControl::Encrypted);
        QSignalSpy errors(&c, &TcpClientControl::Error);
        QSslSocket *peer = connectAndStart(c, host);
        ASSERT_NE(peer, nullptr);
        // An error also ends the wait, so a failed handshake is reported at once with its message
        // instead of after ten seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return encrypted.count() == 1 || errors.count(); }, 10000));
        ASSERT_EQ(errors.count(), 0) << errors[0][1].toString().toStdString();
        EXPECT_TRUE(c.IsEncrypted());
        // The two ends finish the handshake at different moments, so the server is awaited
        // separately before it writes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer->isEncrypted(); }));
        peer->write("+OK secret\r\n");
        QByteArray got;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                got += c.GetData();
                return got.size() >= 12;
            },
            5000));
        EXPECT_EQ(got, QByteArray("+OK secret\r\n"));
    }
}

TEST_F(TcpClientControlTls, UntrustedCertificateEndsTheConnectionWithTheReason)
{
    TcpClientControl c;
    QSignalSpy encrypted(&c, &TcpClientControl::Encrypted);
    QSignalSpy errors(&c, &TcpClientControl::Error);
    // The certificate is not put among the trusted ones here, which is what makes the handshake
    // fail.
    ASSERT_NE(connectAndStart(c, QStringLiteral("127.0.0.1")), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.count() == 1; }, 10000));
    EXPECT_EQ(errors[0][0].toInt(), TcpClientControl::sckTlsFailed);
    EXPECT_FALSE(c.TlsFailure().isEmpty());
    // Tells an unknown issuer from other TLS failures; the name mismatch in the next test must
    // give false.
    EXPECT_TRUE(c.TlsUntrusted()) << c.TlsFailure().toStdString();
    EXPECT_EQ(errors[0][1].toString(), c.TlsFailure());
    EXPECT_EQ(encrypted.count(), 0);
    EXPECT_FALSE(c.IsEncrypted());
    EXPECT_EQ(c.State(), TcpClientControl::sckError);
    // After a failed handshake the control must refuse data, or a password would go out
    // unencrypted.
    EXPECT_FALSE(c.SendData("pass secret\r\n"));
}

TEST_F(TcpClientControlTls, CertificateForAnotherNameIsRefused)
{
    cert->trustInProcess();
    TcpClientControl c;
    QSignalSpy errors(&c, &TcpClientControl::Error);
    // 127.0.0.2 is loopback too, but the certificate does not name it.
    c.RemoteHost = QStringLiteral("127.0.0.2");
    LoopbackServer other(QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(other.isListening());
    c.RemotePort = other.port();
    c.Connect();
    QSslSocket *peer = other.next();
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.State() == TcpClientControl::sckConnected; }));
    peer->setLocalCertificate(cert->cert());
    peer->setPrivateKey(cert->key());
    peer->startServerEncryption();
    c.StartTls();
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.count() == 1; }, 10000));
    EXPECT_EQ(errors[0][0].toInt(), TcpClientControl::sckTlsFailed);
    // Looks for part of the message in any letter case, which ties the test to the wording and
    // language of the TLS error text.
    EXPECT_TRUE(c.TlsFailure().contains(QStringLiteral("host name"), Qt::CaseInsensitive))
        << c.TlsFailure().toStdString();
    EXPECT_FALSE(c.TlsUntrusted()) << "the authority is trusted, only the name is wrong";
}
