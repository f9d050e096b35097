#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

// An error the program raises itself: number 0x80040000 + k, the source that raised it
// ("Connections - RemoveConnection") and its description (language text 30000 + k).
class ProgramError : public std::runtime_error {
public:
    static constexpr uint32_t kBase = 0x80040000u;

    ProgramError(uint32_t number, QString source, QString description);

    // A program error k: number kBase + k.
    static ProgramError fromCode(uint32_t k, const QString &source, const QString &description)
    {
        return ProgramError(kBase + k, source, description);
    }

    uint32_t number() const { return m_number; }
    // The number as the signed 32-bit value callers compare with.
    int32_t signedNumber() const { return static_cast<int32_t>(m_number); }
    uint32_t code() const { return m_number - kBase; }
    const QString &source() const { return m_source; }
    const QString &description() const { return m_description; }

private:
    uint32_t m_number;
    QString m_source;
    QString m_description;
};
