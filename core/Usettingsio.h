// Every settings record of a register in the form its read function returns
// it, read and written on an open session through the same record functions
// and in the same order as the editors. The window's backup and the command
// line's show, backup and restore all go through here.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "Talvek_types.h"
#include "qvtalvek.h"

// The raw bytes of each settings record, exactly as read.
struct RegisterSettings {
    std::array<uint8_t, TALVEK_USERS_SIZE> users{};        // both cashier blocks
    std::array<uint8_t, TALVEK_USERCFG_SIZE> userConfig{};  // auto-start number, byte 1
    std::array<uint8_t, TALVEK_DEPTS_SIZE> depts{};
    std::array<uint8_t, TALVEK_TAXES_SIZE> taxes{};
    std::array<uint8_t, TALVEK_LIMITS_SIZE> limits{};
    std::array<uint8_t, TALVEK_TEXT_BLOCK_SIZE> orgInfo{};
    std::array<uint8_t, TALVEK_TEXT_BLOCK_SIZE> header{};
    std::array<uint8_t, TALVEK_TEXT_BLOCK_SIZE> footer{};
    std::array<uint8_t, TALVEK_NETWORK_SIZE> network{};

    bool operator==(const RegisterSettings &other) const;
};

namespace SettingsIo {

// Which records to move; the editors' groups.
enum Kind : unsigned {
    Cashiers = 1,  // users and the cashier configuration
    Depts = 2,
    Taxes = 4,
    Limits = 8,
    Texts = 16,    // org info, header, footer
    Network = 32,
    All = 63,
};

// Called after every exchange that got its reply (a watchdog's heartbeat).
using Beat = std::function<void()>;

// Reads the records of `kinds` in the editors' order (cashiers, departments,
// taxes, limits, texts, network); stops at the first failure and returns
// its result, with failFormat "Ошибка загрузки данных %d".
int32_t read(QV_TALVEK session, unsigned kinds, RegisterSettings &out, QString &failFormat,
             const Beat &beat = {});

// Writes the records of `kinds` in the same order with the record writes
// the editors use; stops at the first failure, failFormat "Ошибка выгрузки
// данных %d". The cashier configuration is written only after the cashier
// blocks, the header and footer only after the org info, as the editors do.
int32_t write(QV_TALVEK session, unsigned kinds, const RegisterSettings &in, QString &failFormat,
              const Beat &beat = {});

}  // namespace SettingsIo
