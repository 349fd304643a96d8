// Pieces shared by the goods download and upload tests: packed records in
// the emulator's goods area and a main window pointed at the emulator.
#pragma once

#include <QSortFilterProxyModel>
#include <cstring>
#include <memory>
#include <vector>

#include "AppTestSupport.h"
#include "Fmain.h"
#include "Ugoodstable.h"
#include "qvtalvek.h"

inline std::vector<uint8_t> packGoods(uint16_t number, uint32_t intcode, const char *name,
                                      const char *barcode, uint8_t dept, double price) {
    _TalvekGoods g;
    std::memset(&g, 0, sizeof g);
    g.number = number;
    g.intcode = intcode;
    std::strncpy(g.name, name, sizeof g.name - 1);
    std::strncpy(g.barcode, barcode, sizeof g.barcode - 1);
    g.dept = dept;
    g.price = price;
    std::vector<uint8_t> packed(TALVEK_GOODS_SIZE);
    qv_talvek_pack_goods(packed.data(), &g);
    return packed;
}

inline _TalvekGoods unpackGoods(const uint8_t *packed) {
    _TalvekGoods g;
    qv_talvek_unpack_goods(&g, packed);
    return g;
}

// The emulator's goods area as packed records.
inline std::vector<uint8_t> goodsArea(const talvek_emu::Emulator &emu) {
    return emu.readBlocks(emu.layout().goodsStart, emu.layout().goodsCount);
}

inline void setGoodsArea(talvek_emu::Emulator &emu, const std::vector<uint8_t> &records) {
    emu.writeBlocks(emu.layout().goodsStart, records);
}

inline int countRequests(const talvek_emu::Emulator &emu, uint8_t command) {
    int n = 0;
    for (const talvek_emu::Request &r : emu.requests())
        n += r.command == command ? 1 : 0;
    return n;
}

inline GoodsRow goodsRow(qint32 intcode, const QString &name, const QString &barcode, qint32 dept,
                         qint64 price) {
    GoodsRow row;
    row.intcode = intcode;
    row.name = name;
    row.barcode = barcode;
    row.dept = dept;
    row.price = price;
    return row;
}

// Every field of every row, in order.
inline void expectSameRows(const std::vector<GoodsRow> &got, const std::vector<GoodsRow> &want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].intcode, want[i].intcode);
        EXPECT_EQ(got[i].name, want[i].name);
        EXPECT_EQ(got[i].barcode, want[i].barcode);
        EXPECT_EQ(got[i].dept, want[i].dept);
        EXPECT_EQ(got[i].price, want[i].price);
    }
}

// A register on 127.0.0.1, config.ini pointing at it, and the main window.
class TransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        ASSERT_TRUE(reg.started());
        main = std::make_unique<TFmMain>();
    }

    ScriptedDialogs dialogs;
    EmulatedRegister reg;
    std::unique_ptr<TFmMain> main;
};
