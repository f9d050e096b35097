#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// What a pppd peer file tells about its link, read without running anything. Secrets are
// skipped: a "password" option is never kept.
struct PppPeerFile {
    QString userName;
    QString phoneNumber;
    QString callbackNumber;
    QString device;     // serial device, or the network interface of a PPPoE link
    QString deviceType; // "modem", "PPPoE" or "ppp"
    uint32_t speed = 0;
    QString connect;  // the connect command as written
    QString chatFile; // the chat script the connect command names

    // readFile: the text of an absolute path named in the file (chat scripts), or an empty
    // text when it cannot be read.
    static PppPeerFile parse(const QString &text,
                             const std::function<QString(const QString &)> &readFile = {});
    // pppd's own words: blanks separate, "#" comments, quotes group, backslash escapes.
    // Chat scripts keep their backslashes (\T stands for the telephone number).
    static QStringList words(const QString &text, bool backslashEscapes = true);
    // The value of an option that takes one word (the last one given counts, as for pppd);
    // empty when the option is not there.
    static QString optionValue(const QString &text, const QString &option);
    // The text with that option set to the value: its last value replaced where it is given,
    // otherwise the option added on a line of its own at the end, where reading finds it
    // after the words the text had.
    static QString withOption(const QString &text, const QString &option, const QString &value);
    // The number a chat script dials (ATD..., with \T taken from the -T argument).
    static QString dialledNumber(const QStringList &chatWords, const QString &telephone);
};

// A peer name that may reach pppd: a plain file name in the peers folder, no option, no path.
bool PppValidPeerName(const QString &name);
// The peer file of that name in the peers folder; empty when the name is none pppd takes or
// there is no such file.
QString PppPeerPath(const QString &peers, const QString &name);
