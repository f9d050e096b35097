#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The records of the three reference lists. Each is stored in the registry as one
// subkey per record ("1", "2", ...) with one text value per field, named and ordered as
// valueNames() gives them; the types are how the readers take the texts.

// A daytime server of the clock synchronisation.
struct TimeServerRecord {
    QString HostURL;  // host name
    QString HostIP;   // dotted address, used instead of the host name when not blank
    QString Name;     // shown in the server lists
    int16_t Type = 0; // form of the server's answer: 0, 1 or 2

    static const QStringList &valueNames()
    {
        static const QStringList names{"HostURL", "HostIP", "Name", "Type"};
        return names;
    }
};

// A city of the world clock.
struct CityRecord {
    QString City;
    QString Country;
    float Bias = 0;    // standard time minus UTC in hours; "." before a fraction
    int16_t Start = 0; // daylight-saving rule number of the start of summer time
    int16_t End = 0;   // rule number of its end
    int32_t MapX = 0;  // pixel position on the 450 x 230 world map
    int32_t MapY = 0;

    static constexpr int32_t kMapWidth = 450;
    static constexpr int32_t kMapHeight = 230;

    static const QStringList &valueNames()
    {
        static const QStringList names{"City", "Country", "Bias", "Start", "End", "MapX", "MapY"};
        return names;
    }
};

// A top-level domain of the network tools.
struct TopLevelDomainRecord {
    QString TopLevelName; // without the dot
    QString Descr;
    int16_t Ripe = 0; // 0 generic, 1 country code, 2 both

    static const QStringList &valueNames()
    {
        static const QStringList names{"TopLevelName", "Descr", "Ripe"};
        return names;
    }
};
