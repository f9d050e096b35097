// The mail check of one account with 1000 waiting messages against a local Dovecot (run as
// root; skipped otherwise), and the header parser's throughput.
#include "../tests/support/DovecotServer.h"

#include "mail/EMailMenuAbfrage1.h"
#include "mail/cHeaderFields.h"
#include "mail/cPOP3Mailkonto.h"
#include "services/AppState.h"
#include "services/ScramblePassword.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The test configuration without TLS: the bench measures the check, not the handshake.
QString plainConfig(const QString &folder)
{
    // The path is taken from the place of this source file at compile time, so the bench needs the
    // source tree where it was built.
    QFile in(QFileInfo(QStringLiteral(__FILE__)).absolutePath() +
             QStringLiteral("/../tests/fixtures/mail/dovecot.conf"));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray out;
    // Drops each line that begins with "ssl" in its first column; the one setting appended below
    // then stands alone.
    for (const QByteArray &line : in.readAll().split('\n'))
        out += (line.startsWith("ssl") ? QByteArray() : line + '\n');
    out += "ssl = no\n";
    QFile conf(folder + QStringLiteral("/plain.conf"));
    if (!conf.open(QIODevice::WriteOnly) || conf.write(out) != out.size())
        return {};
    // The file object is closed as the function returns, which writes out its buffer before the
    // server reads the configuration.
    return conf.fileName();
}

void BM_CheckOfAThousandMessages(benchmark::State &state)
{
    if (!DovecotServer::available()) {
        state.SkipWithError("needs dovecot and root");
        return;
    }
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/brontel-bench-XXXXXX"));
    // Declared after the folder, so the server is gone before its folder is removed.
    DovecotServer server(dir.path(), plainConfig(dir.path()));
    QList<QByteArray> many;
    // One arg call fills every %1 of a message. Message 7 comes from "Sender 7", and its encoded
    // subject reads "Nachricht Nr. 7 für Sie", so the check also has encoded words to decode.
    for (int i = 1; i <= 1000; ++i)
        many << QStringLiteral("Return-Path: <s%1@example.org>\r\nReceived: from relay by mx;\r\n"
                               " Mon, 1 Jan 2001 10:00:00 +0100\r\nFrom: Sender %1 "
                               "<s%1@example.org>\r\nTo: user@example.org\r\nSubject: "
                               "=?iso-8859-1?Q?Nachricht_Nr=2E_%1_f=FCr_Sie?=\r\nDate: Mon, 1 "
                               "Jan 2001 10:00:00 +0100\r\n\r\nText %1\r\n")
                    .arg(i)
                    .toUtf8();
    // The mailbox is filled before the server starts; if adding the user fails, start is not
    // called.
    if (!server.addUser(QStringLiteral("bench"), "pw", many) || !server.start()) {
        state.SkipWithError("dovecot did not start");
        return;
    }
    cPOP3Mailkonto::setServicePort(server.port());
    ColKonto &accounts = MailAccounts();
    clsKonto &a = accounts.Add(QStringLiteral("1"));
    a.Bezeichnung = QStringLiteral("Bench");
    a.PopEin = a.PopVerify = true;
    a.UserName = QStringLiteral("bench");
    // The stored form of the password depends on the user name, so UserName has to be set before
    // this line.
    a.UserPass = scrambleToStoredForm(QStringLiteral("pw"), a.UserName);
    a.PopServer = QStringLiteral("127.0.0.1");
    for (auto _ : state) {
        const MailCheckResult r = RunMailCheck(true);
        // The full count on each pass also shows that the check leaves the messages on the server,
        // as the next pass needs them.
        if (r.total != 1000)
            state.SkipWithError("the check did not count 1000 messages");
        benchmark::DoNotOptimize(r.summary.size());
    }
    // The account list outlives this function, which the library may call again; without the
    // removal the key "1" would still be taken.
    accounts.Remove(1);
    state.SetItemsProcessed(state.iterations() * 1000);
}
// Real time is used because much of the work happens in the server's process, which this program's
// CPU time doesn't include.
BENCHMARK(BM_CheckOfAThousandMessages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeaderParser(benchmark::State &state)
{
    // Covers the harder cases of a header: folded lines, a repeated Received field, two recipients
    // and an encoded subject that reads "Grüße aus Bonn und eine Frage zum Treffen".
    const QString header = QStringLiteral(
        "Return-Path: <anna@example.org>\r\n"
        "Received: from mail.example.org (mail.example.org [192.0.2.1])\r\n"
        "\tby mx.example.net with ESMTPS id 4B2C1A0;\r\n\tMon, 1 Jan 2001 10:00:00 +0100\r\n"
        "Received: from [10.0.0.2] by mail.example.org; Mon, 1 Jan 2001 09:59:58 +0100\r\n"
        "Message-ID: <20010101100000.4B2C1A0@mail.example.org>\r\n"
        "Date: Mon, 1 Jan 2001 10:00:00 +0100\r\n"
        "From: Anna Berg <anna@example.org>\r\n"
        "To: Bernd Kurz <bernd@example.net>, Carla <carla@example.net>\r\n"
        "Subject: =?iso-8859-1?Q?Gr=FC=DFe_aus_Bonn_und_eine_Frage_zum_Treffen?=\r\n"
        "MIME-Version: 1.0\r\n"
        "Content-Type: text/plain; charset=iso-8859-1\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n"
        "X-Mailer: Example Mail 5.0\r\n");
    for (auto _ : state) {
        cHeaderFields f;
        f.ParseHeader(header);
        benchmark::DoNotOptimize(f.Item(QStringLiteral("Subject")).Content().size());
    }
    // The text is plain ASCII, so its length in characters is also its length in bytes.
    state.SetBytesProcessed(state.iterations() * header.size());
}
BENCHMARK(BM_HeaderParser);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
