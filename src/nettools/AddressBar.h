#pragma once

#include <QString>

#include <functional>

// The address bar of the network diagnostics window: host prefix, domain or address, and
// top-level domain, as three texts.
struct AddressBarTexts {
    QString host;
    QString domain;
    QString topLevel;
};

// Whether the domain text is a dotted address (the host and top-level parts then do not
// apply).
bool AddressBarIsAddress(const QString &domainText);

// The target of a ping or trace route from the bar, putting the parts of a typed name into
// their boxes: a scheme ("...://") and a path ("/...") are dropped; an address is the target
// as it stands; otherwise the last label goes to the top-level box when the list
// (topLevelName(1), (2), ... up to the first empty one) holds it, the label before the
// domain becomes the host, and the target is host.domain.toplevel.
QString AddressBarParse(AddressBarTexts &bar, const std::function<QString(int)> &topLevelName);
