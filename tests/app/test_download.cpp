// Goods download against the emulator: what reaches the table, which
// requests the register sees, and what cancel and failures leave behind.
#include <gtest/gtest.h>

#include <QPushButton>

#include "Fprogress.h"
#include "GoodsTransferSupport.h"
#include "Ucodepage.h"
#include "Ugoodstransfer.h"

namespace {

// 2000 slots come in 125 reads of 4 blocks, so each block holds 4 records and each read a slice of
// 16.
constexpr int Slots = 2000;

// True exactly for the two kinds of empty slot that sampleArea writes.
bool emptySlot(int k) { return k % 7 == 3 || k % 11 == 5; }

// Slot k: an empty slot (0xFF, or number 0 with contents), or goods k + 1.
std::vector<uint8_t> sampleArea() {
    std::vector<uint8_t> area;
    for (int k = 0; k < Slots; ++k) {
        std::vector<uint8_t> rec;
        if (k % 7 == 3)
            rec.assign(TALVEK_GOODS_SIZE, 0xFF);
        else
            rec = packGoods(k % 11 == 5 ? 0 : static_cast<uint16_t>(k + 1),
                            static_cast<uint32_t>(k + 1),
                            toAnsi(QStringLiteral("Товар, \"%1\"").arg(k)).constData(),
                            k % 2 ? "4600000000001" : "", static_cast<uint8_t>(k % 20 + 1),
                            (k * 137 + 1) / 100.0);
        area.insert(area.end(), rec.begin(), rec.end());
    }
    return area;
}

GoodsRow expectedRow(int k) {
    // The price is in ten-thousandths: k = 2 gives 275 × 100 = 27500, which is 2.75.
    return goodsRow(k + 1, QStringLiteral("Товар, \"%1\"").arg(k),
                    k % 2 ? QStringLiteral("4600000000001") : QString(), k % 20 + 1,
                    static_cast<qint64>(k * 137 + 1) * 100);
}

// Non-empty slots must appear in slot order, one row each, with no extra rows and valid 0.
void expectRowsOfSlots(const GoodsTableModel &table, int slotCount) {
    int r = 0;
    for (int k = 0; k < slotCount; ++k) {
        if (emptySlot(k))
            continue;
        ASSERT_LT(r, table.rowCount()) << "slot " << k;
        const GoodsRow &got = table.row(r++);
        const GoodsRow want = expectedRow(k);
        EXPECT_EQ(got.intcode, want.intcode) << "slot " << k;
        EXPECT_EQ(got.name, want.name) << "slot " << k;
        EXPECT_EQ(got.barcode, want.barcode) << "slot " << k;
        EXPECT_EQ(got.dept, want.dept) << "slot " << k;
        EXPECT_EQ(got.price, want.price) << "slot " << k;
        EXPECT_EQ(got.valid, 0) << "slot " << k;
    }
    EXPECT_EQ(r, table.rowCount());
}

class DownloadTest : public TransferTest {
protected:
    // A row that is in the table but not on the register; it survives only if the download leaves
    // the table untouched.
    void addUnsavedEdit() {
        main->dsMemTable->appendRow(goodsRow(7, QStringLiteral("Правка"), QString(), 2, 10000));
    }
    void download(TFmProgress &dlg) { GoodsTransfer::download(*main, dlg); }
};

TEST_F(DownloadTest, ReadsAllRecordsFromRecordZeroUpwardInSlicesOfSixteen) {
    setGoodsArea(reg.emu, sampleArea());
    addUnsavedEdit();
    reg.emu.clearRequests();
    TFmProgress dlg(main.get());
    download(dlg);

    expectRowsOfSlots(*main->dsMemTable, Slots);
    EXPECT_EQ(main->infoText(), QStringLiteral("Загрузка данных завершена"));
    // The queue is empty once the download finishes.
    EXPECT_EQ(qv_buf_getused(main->queue()), 0u);

    // Block 0 at open, then 125 reads of four blocks from the goods area's start.
    std::vector<std::vector<uint32_t>> reads;
    for (const talvek_emu::Request &r : reg.emu.requests()) {
        ASSERT_EQ(r.command, 0xC2);
        reads.push_back(r.params);
    }
    ASSERT_EQ(reads.size(), 126u);
    EXPECT_EQ(reads[0], (std::vector<uint32_t>{0, 1}));
    for (uint32_t i = 0; i < 125; ++i)
        EXPECT_EQ(reads[i + 1], (std::vector<uint32_t>{reg.emu.layout().goodsStart + 4 * i, 4}));
}

TEST_F(DownloadTest, AllEmptySlotsGiveAnEmptyTable) {
    addUnsavedEdit();
    TFmProgress dlg(main.get());
    download(dlg);
    // With no goods area set, the download yields no rows, and the unsaved edit is still replaced.
    EXPECT_EQ(main->dsMemTable->rowCount(), 0);
    EXPECT_EQ(main->infoText(), QStringLiteral("Загрузка данных завершена"));
}

TEST_F(DownloadTest, CancelRightAfterConnectingStopsAfterOneRequest) {
    setGoodsArea(reg.emu, sampleArea());
    TFmProgress dlg(main.get());
    // Cancelling once the connection is handled lets the slice already requested arrive, so
    // exactly the first 16 slots reach the table.
    QObject::connect(&dlg, &TFmProgress::connectedHandled, [&] { dlg.uiCloseBtn->click(); });
    download(dlg);

    EXPECT_EQ(countRequests(reg.emu, 0xC2), 2);  // block 0 and one slice
    expectRowsOfSlots(*main->dsMemTable, 16);
    EXPECT_EQ(main->infoText(), QStringLiteral("Загрузка данных прервана пользователем"));
}

TEST_F(DownloadTest, RefusedConnectionLeavesTheTableAsItWas) {
    // With the emulator stopped, connecting fails with 10061, connectedHandled never fires and the
    // edit stays.
    reg.emu.stop();
    addUnsavedEdit();
    TFmProgress dlg(main.get());
    bool connected = false;
    QObject::connect(&dlg, &TFmProgress::connectedHandled, [&] { connected = true; });
    download(dlg);

    EXPECT_FALSE(connected);
    ASSERT_EQ(main->dsMemTable->rowCount(), 1);
    EXPECT_EQ(main->dsMemTable->row(0).name, QStringLiteral("Правка"));
    EXPECT_EQ(main->infoText(), QStringLiteral("Ошибка 10061 при загрузке данных"));
}

// A damaged reply once `after` records have arrived: the records read
// before it replace the table, none leave it as it was.
TEST_F(DownloadTest, ReadFailureKeepsTheRecordsReadBeforeIt) {
    // With 0 the fault is set on connecting, before any slice, so the table keeps the edit. With
    // 160 it is set once 160 records are reported, and those ten slices replace the table.
    for (const uint32_t after : {0u, 160u}) {
        SCOPED_TRACE(after);
        setGoodsArea(reg.emu, sampleArea());
        main->dsMemTable->clear();
        addUnsavedEdit();
        const talvek_emu::Fault damaged{talvek_emu::FaultKind::BadCrc, 0, 1, 0xC2};
        TFmProgress dlg(main.get());
        QObject::connect(&dlg, &TFmProgress::connectedHandled, [&] {
            if (after == 0)
                reg.emu.injectFault(damaged);
        });
        QObject::connect(&dlg, &TFmProgress::progressHandled, [&](uint32_t count) {
            if (count == after)
                reg.emu.injectFault(damaged);
        });
        download(dlg);

        EXPECT_EQ(main->infoText(), QStringLiteral("Ошибка -2 при загрузке данных"));
        if (after == 0) {
            ASSERT_EQ(main->dsMemTable->rowCount(), 1);
            EXPECT_EQ(main->dsMemTable->row(0).name, QStringLiteral("Правка"));
        } else {
            expectRowsOfSlots(*main->dsMemTable, static_cast<int>(after));
        }
    }
}

}  // namespace
