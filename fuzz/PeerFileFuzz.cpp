// A pppd peer file and the chat script it names.
#include "FuzzSupport.h"

#include "platform/PppPeerFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    // The chat script is the input again, so its words are fuzzed too.
    const PppPeerFile peer = PppPeerFile::parse(text, [&](const QString &) { return text; });
    (void)PppPeerFile::dialledNumber(PppPeerFile::words(text, false), peer.connect);
    (void)PppValidPeerName(text);
    return 0;
}
