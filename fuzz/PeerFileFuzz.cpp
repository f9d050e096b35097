// A pppd peer file and the chat script it names.
#include "FuzzSupport.h"

#include "platform/PppPeerFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    // The chat script is the input again, so its words are fuzzed too.
    const PppPeerFile peer = PppPeerFile::parse(text, [&](const QString &) { return text; });
    (void)PppPeerFile::dialledNumber(PppPeerFile::words(text, false), peer.connect);
    (void)PppValidPeerName(text);

    // The MTU a save sets reads back, and the file's other words stay as they were read.
    const QString out =
        PppPeerFile::withOption(text, QStringLiteral("mtu"), QStringLiteral("1234"));
    if (PppPeerFile::optionValue(out, QStringLiteral("mtu")) != QLatin1String("1234"))
        std::abort();
    const QStringList before = PppPeerFile::words(text);
    const QStringList after = PppPeerFile::words(out);
    if (after.size() == before.size()) {
        // The option's last value was replaced: no other word changed.
        for (qsizetype i = 0; i < after.size(); ++i)
            if (after[i] != before[i] && after[i] != QLatin1String("1234"))
                std::abort();
    } else if (after.mid(0, before.size()) != before) {
        std::abort();
    }
    return 0;
}
