// Pieces shared by the departments, taxes and limits editors' tests:
// packed records built by hand (not through the library, so a packing
// fault cannot hide on both sides); the emulator helpers come from
// EditorTestSupport.h.
#pragma once

#include <QByteArray>
#include <QPushButton>
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <vector>

#include "EditorTestSupport.h"

namespace settings_test {

using namespace editor_test;

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kConfigBlock = 0;  // within the settings area
constexpr uint32_t kDeptBlock = 4;
constexpr uint32_t kTaxBlock = 6;
constexpr uint8_t kReadCommand = 0xC2;
constexpr uint8_t kWriteCommand = 0xC3;

inline void putLe(uint8_t *at, uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint64_t getLe(const uint8_t *at, int width) {
    uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

// Packed department record: attr, 13 name bytes, tax, digits.
inline void putDept(Bytes &block, int index, uint8_t attr, const QByteArray &name, uint8_t tax,
                    uint8_t digits) {
    uint8_t *r = block.data() + 16 * index;
    std::memset(r, 0, 16);
    r[0] = attr;
    std::memcpy(r + 1, name.constData(), static_cast<size_t>(std::min<qsizetype>(name.size(), 13)));
    r[14] = tax;
    r[15] = digits;
}

// Packed tax record: attr, 20 name bytes, rate (LE 16), inclusive.
inline void putTax(Bytes &block, int index, uint8_t attr, const QByteArray &name, uint16_t rate,
                   uint8_t inclusive) {
    uint8_t *r = block.data() + 24 * index;
    std::memset(r, 0, 24);
    r[0] = attr;
    std::memcpy(r + 1, name.constData(), static_cast<size_t>(std::min<qsizetype>(name.size(), 20)));
    putLe(r + 21, rate, 2);
    r[23] = inclusive;
}

// Bytes of `block` at [from, to) compared with the same range of `other`.
inline bool sameRange(const Bytes &block, const Bytes &other, size_t from, size_t to) {
    return std::equal(block.begin() + static_cast<long>(from), block.begin() + static_cast<long>(to),
                      other.begin() + static_cast<long>(from));
}

// "Выгрузить" on a refused write, then on a refused connection: each failure
// is shown once with its code.
inline void expectUploadFailuresReported(talvek_emu::Emulator &emu, ScriptedDialogs &dialogs,
                                         QPushButton *save) {
    refuseRequest(emu, kWriteCommand);
    save->click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Ошибка выгрузки данных -2")});

    dialogs.clear();
    TempConfig refused(closedPort());
    save->click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Ошибка подключения 10061")});
}

}  // namespace settings_test
