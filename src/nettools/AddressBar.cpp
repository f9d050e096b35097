/*
 * Reduces a typed name, address or URL to a ping target: AddressBarParse strips it, splits it into
 * labels and writes them back to the boxes while joining the result.
 */
#include "AddressBar.h"

#include "platform/net/InetAddress.h"

#include <QStringList>

namespace {
// Ends the search even if the list never returns an empty name.
constexpr int kMaxRecords = 100000;
}

bool AddressBarIsAddress(const QString &domainText)
{
    return Sockets::inet_addr(domainText.trimmed()) != Sockets::kNoAddress;
}

QString AddressBarParse(AddressBarTexts &bar, const std::function<QString(int)> &topLevelName)
{
    QString d = bar.domain.trimmed();
    const qsizetype scheme = d.indexOf(QStringLiteral("://"));
    if (scheme >= 0)
        d = d.mid(scheme + 3);
    const qsizetype slash = d.indexOf(u'/');
    if (slash >= 0)
        d = d.left(slash);
    if (Sockets::inet_addr(d) != Sockets::kNoAddress)
        return d;

    QStringList labels = d.split(u'.');
    if (labels.size() > 1 && labels.last().isEmpty())
        labels.removeLast();
    qsizetype n = labels.size();
    if (n > 1 && topLevelName) {
        for (int k = 1; k <= kMaxRecords; ++k) {
            const QString name = topLevelName(k);
            if (name.isEmpty())
                break;
            if (name == labels[n - 1]) {
                bar.topLevel = u'.' + labels[n - 1];
                --n;
                break;
            }
        }
    }
    // A single label keeps the host already in the bar.
    if (n > 1)
        bar.host = labels[n - 2];
    bar.domain = labels[n - 1];

    const QString top = bar.topLevel.trimmed();
    QString target = bar.host;
    if (!target.endsWith(u'.'))
        target += u'.';
    target += labels[n - 1];
    if (!top.startsWith(u'.'))
        target += u'.';
    return target + top;
}
