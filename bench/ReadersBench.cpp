// The readers of what strangers send or paste, on generated inputs of three sizes each: the
// time per byte (or line) must stay the same as the input grows.
#include "mail/Pop3ReplyBuffer.h"
#include "mail/cHeaderFields.h"
#include "nettools/HostsList.h"
#include "nettools/WhoisClient.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

// One Received field folded over as many lines as fill bytes.
QString foldedHeader(qsizetype bytes)
{
    QString h = QStringLiteral("Subject: folded\r\nReceived: from relay.example.org");
    while (h.size() < bytes)
        h += QStringLiteral("\r\n\tby mx.example.net with ESMTP id 4B2C1A0; 1 Jan 2001");
    return h;
}

// As many short fields as asked, each under a name of its own.
QString manyFields(int fields)
{
    QString h;
    for (int i = 0; i < fields; ++i)
        h += QStringLiteral("X-Field-%1: value %1\r\n").arg(i);
    return h;
}

void BM_HeaderFolded(benchmark::State &state)
{
    const QString header = foldedHeader(state.range(0));
    for (auto _ : state) {
        cHeaderFields f;
        f.ParseHeader(header);
        benchmark::DoNotOptimize(f.Item(QStringLiteral("Received")).Content().size());
    }
    state.SetBytesProcessed(state.iterations() * header.size());
}
BENCHMARK(BM_HeaderFolded)
    ->Arg(256 << 10)
    ->Arg(512 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);

void BM_HeaderFields(benchmark::State &state)
{
    const QString header = manyFields(int(state.range(0)));
    for (auto _ : state) {
        cHeaderFields f;
        f.ParseHeader(header);
        benchmark::DoNotOptimize(f.Count());
    }
    state.SetBytesProcessed(state.iterations() * header.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HeaderFields)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A reply of short lines in one piece, as a server that sends it at once gives it.
void BM_WhoisReply(benchmark::State &state)
{
    QString reply;
    while (reply.size() < state.range(0))
        reply += QStringLiteral("% x\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(WhoisClient::formatPiece(reply).size());
    state.SetBytesProcessed(state.iterations() * reply.size());
}
BENCHMARK(BM_WhoisReply)
    ->Arg(64 << 10)
    ->Arg(128 << 10)
    ->Arg(256 << 10)
    ->Unit(benchmark::kMillisecond);

// A multi-line reply arriving in pieces of one TCP segment, looked for after each piece.
void BM_Pop3MultiLine(benchmark::State &state)
{
    QByteArray reply;
    for (int i = 0; reply.size() < state.range(0); ++i)
        reply += "Line " + QByteArray::number(i) + " of a long message body, as mail has it\r\n";
    reply += ".\r\n";
    constexpr qsizetype kPiece = 1460;
    for (auto _ : state) {
        Pop3ReplyBuffer buffer;
        std::optional<QString> data;
        for (qsizetype at = 0; at < reply.size() && !data; at += kPiece) {
            buffer.append(QByteArrayView(reply).sliced(at, std::min(kPiece, reply.size() - at)));
            data = buffer.takeMultiLine();
        }
        if (!data)
            state.SkipWithError("the reply was not found");
        benchmark::DoNotOptimize(data->size());
    }
    state.SetBytesProcessed(state.iterations() * reply.size());
}
BENCHMARK(BM_Pop3MultiLine)
    ->Arg(2 << 20)
    ->Arg(4 << 20)
    ->Arg(8 << 20)
    ->Unit(benchmark::kMillisecond);

// A pasted blocking list in no order.
void BM_HostsListOpen(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hosts1"));
    QList<QByteArray> lines;
    for (int i = 0; i < state.range(0); ++i)
        lines << "0.0.0.0 ad" + QByteArray::number(i) + ".tracker.example.com";
    std::mt19937 random(1);
    std::shuffle(lines.begin(), lines.end(), random);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(lines.join("\r\n") + "\r\n") < 0) {
        state.SkipWithError("the list could not be written");
        return;
    }
    f.close();
    for (auto _ : state) {
        HostsList list;
        if (!list.open(path))
            state.SkipWithError("the list could not be read");
        benchmark::DoNotOptimize(list.count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HostsListOpen)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
