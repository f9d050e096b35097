#pragma once

#include "DialupBackend.h"
#include "SimScenario.h"
#include "platform/system/Clock.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

// The simulated line: phonebook, dials, connections and their traffic as a scenario tells
// them. Everything is computed from the clock when asked, so a test's clock decides what
// the line looks like.
class SimDialup : public DialupBackend {
public:
    // The line's times count from its construction on the clock (the computer's when none).
    explicit SimDialup(SimScenario scenario, std::shared_ptr<Clock> clock = nullptr,
                       QString sysRoot = QStringLiteral("/sys"));
    ~SimDialup() override;

    // The scenario of that file (none: no entries). A scenario that cannot be read gives a
    // line that refuses to open, with the reason on standard error.
    static std::unique_ptr<DialupBackend> fromScenarioFile(const QString &path,
                                                           std::shared_ptr<Clock> clock = nullptr);

    const SimScenario &scenario() const { return m_scenario; }
    // open() answers this code (0: success).
    void setOpenFailure(uint32_t code) { m_openFailure = code; }
    // What the entry dialogs were asked for.
    const QStringList &editedEntries() const { return m_edited; }
    int createdEntries() const { return m_created; }
    QList<uint32_t> hungUp() const { return m_hungUp; }

    uint32_t open() override;
    uint32_t close() override;
    uint32_t connections(QList<DialupConnectionInfo> &out, bool fresh) override;
    uint32_t connection(uint32_t handle, DialupConnectionInfo &out) override;
    uint32_t hangUp(uint32_t handle) override;
    uint32_t entries(const QString &phonebook, QList<DialupEntryInfo> &out) override;
    uint32_t entry(const QString &phonebook, const QString &name, DialupEntryInfo &out) override;
    uint32_t dial(const QString &phonebook, const DialupDialRequest &request,
                  uint32_t &handle) override;
    uint32_t createEntry(const QString &phonebook) override;
    uint32_t editEntry(const QString &phonebook, const QString &name) override;
    uint32_t statistics(uint32_t handle, StatisticsRecord &out) override;
    uint32_t lineStatistics(LineStatistics &out) override;
    ConnectedState connectedState(uint32_t &flags, QString &name) override;
    uint32_t injectedFailure(DialupCall call) override;
    bool acceptsRecordSize(DialupRecord kind, uint32_t size, uint32_t &refusalCode) override;

private:
    struct Counters {
        uint64_t rx = 0, tx = 0, rxFrames = 0, txFrames = 0;
    };
    struct Conn {
        uint32_t handle = 0;
        QString entryName;
        QList<SimScenario::StateStep> steps;
        int64_t startMs = 0;
        int64_t connectedAtMs = 0;
        int64_t endAtMs = INT64_MAX;
        uint32_t endError = 0;
        int64_t removeAtMs = INT64_MAX;
        bool haveBaseline = false;
        Counters baseline; // of a followed interface
        // Whole seconds of synthetic traffic summed so far.
        int64_t cachedSeconds = 0;
        Counters cached;
    };
    struct FailureCount {
        int seen = 0;
        int failed = 0;
    };

    void advance();
    Conn *find(uint32_t handle);
    Conn &addConnection(const QString &entryName, int64_t startMs, int64_t connectMs,
                        std::optional<int64_t> forMs);
    const SimScenario::Line &lineOf(const QString &entryName) const;
    uint32_t stateAt(const Conn &c, int64_t t) const;
    DialupConnectionInfo info(const Conn &c, int64_t t) const;
    // Whether the last list is what a listing at t would give.
    bool listedAsAt(int64_t t) const;
    Counters countersAt(Conn &c, int64_t t);
    StatisticsRecord statisticsAt(Conn &c, int64_t t);
    bool readInterface(const QString &name, Counters &out) const;

    SimScenario m_scenario;
    // Milliseconds since the line started.
    int64_t nowMs() const { return m_clock->steadyMs() - m_origin; }

    std::shared_ptr<Clock> m_clock;
    int64_t m_origin = 0;
    QString m_sysRoot;
    QList<Conn> m_conns;
    QList<bool> m_externalDone;
    QList<FailureCount> m_failureCounts;
    QHash<QString, int> m_dialCount;
    uint32_t m_nextHandle = 0x10001;
    uint32_t m_openFailure = 0;
    StatisticsRecord m_retired; // counters of connections that have gone
    uint64_t m_retiredTotalTx = 0;
    uint64_t m_retiredTotalRx = 0;
    QStringList m_edited;
    int m_created = 0;
    QList<uint32_t> m_hungUp;
    // The list of the last enumeration: it serves again while its connections are as they
    // were (the fill that follows a size query, the next poll of a steady line).
    QList<DialupConnectionInfo> m_listed;
};
