// A pppd peer file and the chat script it names.
#include "FuzzSupport.h"

#include "platform/dialup/PppPeerFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const QString text = QString::fromUtf8(bytes);
    // The chat script is the input again, so its words are fuzzed too.
    const PppPeerFile peer = PppPeerFile::parse(text, [&](const QString &) { return text; });
    (void)PppPeerFile::dialledNumber(PppPeerFile::words(text, false), peer.connect);
    (void)PppValidPeerName(text);

    // The MTU a save sets on the file's bytes reads back, and every other byte stays: the
    // option's last value is replaced in place, or the option follows the file whole.
    const std::optional<QByteArray> out = PppPeerFile::withOption(bytes, "mtu", "1234");
    if (!out)
        return 0; // the file ends with an option that lacks its argument
    if (PppPeerFile::optionValue(*out, "mtu") != "1234")
        std::abort();
    if (!out->startsWith(bytes)) {
        // Replaced: the old value as written is the one span of the file that changed.
        qsizetype head = 0;
        while (head < bytes.size() && head < out->size() && bytes[head] == (*out)[head])
            ++head;
        qsizetype tail = 0;
        while (tail < bytes.size() - head && tail < out->size() - head &&
               bytes[bytes.size() - 1 - tail] == (*out)[out->size() - 1 - tail])
            ++tail;
        if (out->size() - head - tail > 4)
            std::abort();
    }
    // The words as pppd reads the bytes: the same, but for the value.
    const QStringList before = PppPeerFile::words(QString::fromLatin1(bytes));
    const QStringList after = PppPeerFile::words(QString::fromLatin1(*out));
    if (after.size() == before.size()) {
        for (qsizetype i = 0; i < after.size(); ++i)
            if (after[i] != before[i] && after[i] != QLatin1String("1234"))
                std::abort();
    } else if (after.mid(0, before.size()) != before) {
        std::abort();
    }
    return 0;
}
