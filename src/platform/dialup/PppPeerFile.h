#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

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
    // Whether pppd takes the next word as the option's argument (then that word is no
    // option of its own, "mtu" after "user" is the user's name).
    static bool takesArgument(const QString &option);
    // The value of an option that takes one word in the bytes of a peer file (the last one
    // given counts, as for pppd); empty when the option is not there.
    static QByteArray optionValue(const QByteArray &file, const QByteArray &option);
    // The file with that option set to the value, every other byte as it was: its last value
    // replaced where it is given, otherwise the option added on a line of its own at the end,
    // where reading finds it after the words the file had. nullopt when the file ends with
    // another option that lacks its argument (pppd refuses such a file, and an option added
    // after it would be taken as that argument).
    static std::optional<QByteArray> withOption(const QByteArray &file, const QByteArray &option,
                                                const QByteArray &value);
    // The number a chat script dials (ATD..., with \T taken from the -T argument).
    static QString dialledNumber(const QStringList &chatWords, const QString &telephone);
};

// A peer name that may reach pppd: a plain file name in the peers folder, no option, no path.
bool PppValidPeerName(const QString &name);
// The peer file of that name in the peers folder; empty when the name is none pppd takes or
// there is no such file.
QString PppPeerPath(const QString &peers, const QString &name);
