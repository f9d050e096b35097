#pragma once

#include "ConnectionSample.h"

#include <QString>

#include <cstdint>
#include <optional>

// The saved state of one connection: 31 text fields joined with "|" (the last one empty),
// kept Base64-encoded in the registry and in the extended monthly log. Counts are 64-bit,
// so that a connection of more than 2 GiB is kept whole; counts beyond 64 bits are
// clamped, never wrapped. The texts in Base64 fields keep characters outside Windows-1252
// (toCp1252Name).
struct SaveRecord : LineCounts {
    static constexpr int kFieldCount = 31;
    // A stored record needs at least the fields up to the idle seconds to be logged.
    static constexpr int kLeastFields = 25;

    // Fields 1 to 13 are the LineCounts in their order: BytesTransmitted, BytesReceived,
    // FramesTransmitted, FramesReceived, CRCErrors, TimeoutErrors, AlignmentErrors,
    // HardwareOverrunErrors, FramingErrors, BufferOverrunErrors, CompressionIn,
    // CompressionOut, bps.
    int64_t ConnectionDuration = 0; // 14, seconds
    int32_t hRasConn = 0;           // 15, the handle's bits
    QString ConnectionName;         // 16, Base64
    QString IPAdress;               // 17, Base64
    QString DeviceName;             // 18, plain
    QString DeviceType;             // 19, plain
    QString IPXAdress;              // 20, Base64
    QString PhoneNumber;            // 21, Base64
    QString UserName;               // 22, Base64
    double Zeit_Start = 0;          // 23, day number in the user's number format
    double Zeit_Idle = 0;           // 24, seconds in the user's number format
    QString LANA;                   // 25, Base64
    QString WorkstationName;        // 26, Base64
    QString CallbackNumber;         // 27, Base64
    QString Domain;                 // 28, Base64
    QString Password;               // 29, Base64; written empty

    // The record of a connection's sample; the password stays empty.
    static SaveRecord of(const ConnectionSample &sample);

    // The 31 fields joined with "|". A "|" in the two plain fields would shift every later
    // field, so it is written as the broken bar "¦".
    QString plainText() const;
    // The Base64 text of plainText().
    QString storedForm() const;

    // A record from its plain or stored form. nullopt, with the reason in *problem, when it
    // has fewer than kLeastFields fields or a count, the start or the idle seconds is not a
    // number. Numbers written with "." or "," as the decimal point are both read, so a
    // record saved under another number format reads the same; a count beyond 64 bits is
    // clamped. Missing trailing text fields are empty.
    static std::optional<SaveRecord> fromPlainText(const QString &plain,
                                                   QString *problem = nullptr);
    static std::optional<SaveRecord> fromStoredForm(const QString &stored,
                                                    QString *problem = nullptr);

    // The text of a Base64 field, and the field of a text.
    static QString decodedText(const QString &field);
    static QString encodedText(const QString &text);

    // A 64-bit count as the format stores it.
    static int32_t clamp32(int64_t value);
    // A number of fields 23 and 24 as the user's number format writes it, but always in the
    // digits 0-9 and with "." for a decimal separator other than "," (the code page and
    // the reader know no other).
    static QString localNumber(double value);
    // A number of fields 23 and 24, with either decimal point and no grouping.
    static std::optional<double> parseLocalNumber(const QString &text);

    bool operator==(const SaveRecord &) const = default;
};
