// The cashiers editor's records and rules: the first cashier block's eight
// records and the auto-start number, filled from the register's bytes,
// changed by "Применить" and packed back for an upload.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "Talvek_types.h"

// The register's bytes the editor starts from.
struct UsersData {
    std::array<uint8_t, TALVEK_USERS_SIZE> users{};      // both cashier blocks
    std::array<uint8_t, TALVEK_USERCFG_SIZE> config{};   // byte 0: auto-start number
};

// What the edit controls hold when "Применить" is pressed.
struct UserEdit {
    QString name;
    QString barcode;
    bool active = false;
    bool autoStart = false;
    bool passwordOpen = false;  // after "Сменить"
    QString password;
};

class UserList {
public:
    static constexpr int Count = 8;     // the first cashier block only
    static constexpr int NameMax = 14;
    static constexpr int BarcodeMax = 13;

    enum class ApplyResult { Applied, EmptyName, EmptyPassword };

    void fill(const uint8_t *users, const uint8_t *config);

    const _TalvekUser &record(int i) const { return m_users.at(static_cast<size_t>(i)); }
    uint8_t autoStart() const { return m_autoStart; }
    void clearAutoStart() { m_autoStart = 0; }

    QString name(int i) const;
    QString barcode(int i) const;
    bool isActive(int i) const;
    bool isAutoStart(int i) const;
    // "A" for an active cashier, then "S" for the auto-start one.
    QString marker(int i) const;

    // Validates and stores the edit in record i; nothing changes on a refusal.
    ApplyResult apply(int i, const UserEdit &edit);

    // Packs the records over the first cashier block of a 512-byte buffer;
    // the second block is left as it is. Returns the first non-zero pack result.
    int32_t pack(uint8_t *users) const;
    // The cashier configuration to write: the auto-start number and a zero.
    std::array<uint8_t, TALVEK_USERCFG_SIZE> config() const { return {m_autoStart, 0}; }

private:
    std::array<_TalvekUser, Count> m_users{};  // filled in place, never resized
    uint8_t m_autoStart = 0;
};
