#pragma once

#include "platform/system/ProcessInstance.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// Sets the computer's clock. The backend that really sets it lives with the program's
// start-up, which installs it unless BRONTEL_PLATFORM=sim; no library holds it, so no test
// can change the machine's clock. Until it is installed the recording setter answers.
class SystemTime {
public:
    enum Outcome {
        Set,              // the clock now reads the moment
        NoRight,          // the program may not change the system time
        SelfSynchronised, // the system keeps its clock by NTP and refuses other settings
        Failed,           // any other refusal; detail says what
        NoAnswer,         // the time service gave no answer in time: nothing refused, try later
    };
    struct Result {
        Outcome outcome = Set;
        QString detail; // the system's own words, for Failed and NoAnswer
    };

    virtual ~SystemTime() = default;
    // Sets the clock to the moment in milliseconds since 1970-01-01 00:00 UTC. interactive:
    // the user asked for it, so the system may ask them to authorise it (a desktop's
    // password dialog); otherwise it refuses what needs authorisation.
    virtual Result setTime(int64_t msecsUtc, bool interactive) = 0;

    static std::unique_ptr<SystemTime> makeDefault();
    static SystemTime &instance() { return ProcessInstance<SystemTime>::get(); }
};

// Records every setting (and, under sim, writes it to the record) and answers with result;
// onSet lets a test move its own clock as a real setting would.
class RecordingSystemTime : public SystemTime {
public:
    Result setTime(int64_t msecsUtc, bool interactive) override;
    QList<int64_t> settings;
    QList<bool> interactive; // of each setting
    Result result;
    std::function<void(int64_t msecsUtc)> onSet;
};

// How an error of timedated's SetTime reads (its D-Bus error name): a refusal, or NoAnswer
// when no answer came in time; and a refusal of clock_settime (its errno).
SystemTime::Result timedatedRefusal(const QString &errorName, const QString &message);
SystemTime::Result clockSettimeRefusal(int error);
