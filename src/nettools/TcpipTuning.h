#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>

// The TCP/IP tuning values of one Windows family (WinVersion codes 1 and 2 Windows 95,
// 3 Windows 98/ME, 4 NT 4, 5 Windows 2000) in the registry below HKEY_LOCAL_MACHINE, per
// network adapter: where each lives, what a read yields when it is missing and in which
// type it is written. The registry layer answers most of these keys from the Linux network
// stack (platform/store/TcpipStackKeys.h); the others are stored values.
//
// The keys of the adapter read last (KeyWert, keywertw98) carry over to the save. A read
// that does not find the chosen adapter's key leaves it empty, so a save never writes
// into the keys of another adapter; the values of the fixed keys are written all the same.
class TcpipTuning {
public:
    // The text shown for a card without title or service name and for an empty list.
    explicit TcpipTuning(int32_t family, const QString &unknownText = QString());

    int32_t family() const { return m_family; }
    bool win9x() const { return m_family >= 1 && m_family <= 3; }

    // The adapters of the family, in the registry's order; empty when none is found.
    QStringList AdapterList() const;

    // The MTU readers (the MSS only changes where the reader sets it).
    int32_t MtuRead9x(const QString &adapter, int32_t &mss);
    int32_t MtuReadNT(const QString &adapter, int32_t &mss);
    int32_t MtuRead2000(const QString &adapter, int32_t &mss);
    // The family's reader.
    int32_t MtuRead(const QString &adapter, int32_t &mss);

    // One IPMTU choice of a Windows 98/ME adapter: the value name (the number) and its data.
    struct IpmtuChoice {
        QString name;
        QString text;
    };
    // The current IPMTU; -1 where the family has none or the adapter has no value. On
    // Windows 98/ME choices receives the adapter's list.
    int32_t IpmtuRead(const QString &adapter, QList<IpmtuChoice> &choices);

    int32_t readRcvWindow() const;
    int32_t readTtl() const;
    int32_t readPmtuDiscovery() const;
    int32_t readBlackHoleDetect() const;
    // "0" when missing or not a number.
    QString readNdiCache() const;
    // Byte 0 + 256 byte 1 + 65536 byte 2 of the adapter's SLOWNET; -2 when absent.
    int32_t readSlowNet() const;

    // The writes of the save, by the family's rules.
    void saveRcvWindow(int32_t bytes);
    void saveMtu(int32_t mtu);
    void saveIpmtu(int32_t ipmtu);
    void saveSlowNet(bool on);
    void saveTtl(int32_t ttl);
    void savePmtuDiscovery(int32_t on);
    void saveBlackHoleDetect(int32_t on);
    void saveNdiCache(const QString &size);

    // What the page chose (no value: no item chosen in that list), and the page's save of it:
    // every value of the family, in the page's order.
    struct Choices {
        std::optional<int32_t> rcvWindow, mtu, ipmtu, ttl;
        bool slowNet = false, pmtuDiscovery = false, blackHoleDetect = false;
        QString ndiCache = QStringLiteral("0");
    };
    void save(const Choices &c);

    QString KeyWert;
    QString keywertw98;

private:
    // The key below "Enum\Root\Net" whose DeviceDesc is the adapter; "" when none.
    QString rootNetKey(const QString &adapter) const;

    int32_t m_family;
    QString m_unknown;
};

// The number a stored value reads as (a number, or a text that is a whole number).
bool registryNumber(const QVariant &value, int64_t &number);

// The MTUs an IPv4 link can have; any other number read stands for no value.
constexpr int32_t kLeastMtu = 68;
constexpr int32_t kMostMtu = 65535;
bool mtuInRange(int64_t mtu);
