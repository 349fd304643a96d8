// Goods upload against the emulator: the register's goods area after an
// upload, and what the checks, failures and cancel leave there.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>
#include <cmath>

#include "Fprogress.h"
#include "GoodsTransferSupport.h"
#include "Ucodepage.h"
#include "Ugoodsview.h"
#include "Ugoodstransfer.h"

namespace {

// Fixture for goods uploads; SetUp first fills the register's whole goods area with 2000 "OLD"
// records, so a test can tell erased slots from slots the upload never reached.
class UploadTest : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        // Old contents, so that the erase shows.
        std::vector<uint8_t> area;
        // Each old record has number k+1, so slot 0 holds number 1; expectUntouched relies on that
        // to prove no erase took place.
        for (int k = 0; k < 2000; ++k) {
            const std::vector<uint8_t> rec = packGoods(static_cast<uint16_t>(k + 1), 5, "OLD", "", 1, 1.0);
            area.insert(area.end(), rec.begin(), rec.end());
        }
        setGoodsArea(reg.emu, area);
        // Clears the request log so that countRequests in a test sees only the upload's own
        // traffic.
        reg.emu.clearRequests();
    }

    // Rows "Товар 00" .. in descending order; every row whose number ends in
    // 7 carries "скрыт" and is hidden by the filter.
    void fillTable(int count) {
        std::vector<GoodsRow> rows;
        // Rows are built from i = count-1 down to 0, so table row r holds i = count-1-r. Each row
        // gets intcode i+1, barcode only on odd i, dept i%16+1 (1..16) and price (i+1)*123400. For
        // example, fillTable(20) puts i = 17, "Товар 0017 скрыт", at row 2.
        for (int i = count - 1; i >= 0; --i)
            rows.push_back(goodsRow(i + 1, QStringLiteral("Товар %1%2").arg(i, 4, 10, QLatin1Char('0'))
                                               .arg(i % 10 == 7 ? QStringLiteral(" скрыт") : QString()),
                                    i % 2 ? QStringLiteral("4600000000008") : QString(), i % 16 + 1,
                                    static_cast<qint64>(i + 1) * 1234 * 100));
        main->dsMemTable->appendRows(rows);
    }

    // Hides every name containing "скрыт" and sorts by name ascending. With 50 rows, i = 7, 17,
    // 27, 37 and 47 are hidden, which leaves 45 rows shown.
    void sortByNameHidingMarked() {
        ColumnFilter hide;
        hide.kind = ColumnFilter::Custom;
        hide.first = {FilterOp::NotContains, QStringLiteral("скрыт")};
        static_cast<GoodsView *>(main->uiView)->setColumnFilter(GoodsTableModel::NAME, hide);
        main->uiView->sort(GoodsTableModel::NAME, Qt::AscendingOrder);
    }

    bool upload(TFmProgress &dlg) { return GoodsTransfer::upload(*main, dlg); }

    // Register record `slot` against table row `row`.
    void expectRecord(const std::vector<uint8_t> &area, int slot, const GoodsRow &row) {
        // Slot k starts at byte k*TALVEK_GOODS_SIZE, and its record number must equal k. The float
        // price is scaled by 10000 and rounded before it is compared with the table's integer
        // price.
        const _TalvekGoods g = unpackGoods(&area[static_cast<size_t>(slot) * TALVEK_GOODS_SIZE]);
        EXPECT_EQ(g.number, slot);
        EXPECT_EQ(static_cast<qint32>(g.intcode), *row.intcode);
        EXPECT_EQ(fromAnsi(g.name, sizeof g.name), row.name);
        EXPECT_EQ(QString::fromLatin1(g.barcode), row.barcode);
        EXPECT_EQ(g.dept, *row.dept);
        EXPECT_EQ(std::llround(g.price * 10000), *row.price);
    }

    // A slot counts as filler only if every one of its bytes is 0xFF.
    static bool isFiller(const std::vector<uint8_t> &area, int slot) {
        for (int i = 0; i < TALVEK_GOODS_SIZE; ++i)
            if (area[static_cast<size_t>(slot) * TALVEK_GOODS_SIZE + i] != 0xFF)
                return false;
        return true;
    }

    // Checks that no connection was accepted and that slot 0 still holds SetUp's number-1 record.
    void expectUntouched() {
        EXPECT_EQ(reg.emu.connectionsAccepted(), 0);
        EXPECT_EQ(unpackGoods(goodsArea(reg.emu).data()).number, 1);
    }
};

// The extra row's name starts with a space, so it sorts ahead of every "Товар" row. That gives 51
// rows, 5 of them hidden, and 46 shown. Slot 0 gets filler, slots 1..46 get the shown rows in view
// order, and the rest are erased.
TEST_F(UploadTest, WritesFillerThenRowsInDisplayOrder) {
    fillTable(50);
    main->dsMemTable->appendRow(goodsRow(99999, QStringLiteral(" Ровно тридцать один символ ..."),
                                         QString(), 16, 9999999900));
    sortByNameHidingMarked();
    const std::vector<GoodsRow> shown = GoodsTransfer::viewRows(*main);
    ASSERT_EQ(shown.size(), 46u);  // 51 rows, 5 hidden
    ASSERT_EQ(shown.front().name.size(), 31);
    ASSERT_EQ(shown[1].name, QStringLiteral("Товар 0000"));

    TFmProgress dlg(main.get());
    ASSERT_TRUE(upload(dlg));
    EXPECT_EQ(main->infoText(), QStringLiteral("Выгрузка данных завершена"));
    // 47 is one more than the 46 shown rows.
    EXPECT_EQ(dlg.uiProgressBar->maximum(), 47);

    const std::vector<uint8_t> area = goodsArea(reg.emu);
    EXPECT_TRUE(isFiller(area, 0));
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        expectRecord(area, static_cast<int>(i) + 1, shown[i]);
    }
    for (int slot = 47; slot < 2000; ++slot)
        ASSERT_TRUE(isFiller(area, slot)) << slot;  // erased
    // 0xC4 is the erase request; the failed-erase test below shows that no 0xC3 writes follow when
    // it fails.
    EXPECT_EQ(countRequests(reg.emu, 0xC4), 1);
}

// 1999 rows plus slot 0's filler fill 2000 slots. Writes advance 4 blocks at a time from
// goodsStart to goodsStart+496, which is 124 steps and so 125 requests of 16 slots each.
TEST_F(UploadTest, FullQueueOf1999RowsIsWrittenIn125Requests) {
    fillTable(1999);
    TFmProgress dlg(main.get());
    ASSERT_TRUE(upload(dlg));
    EXPECT_EQ(main->infoText(), QStringLiteral("Выгрузка данных завершена"));
    std::vector<std::vector<uint32_t>> writes;
    for (const talvek_emu::Request &r : reg.emu.requests())
        if (r.command == 0xC3)
            writes.push_back(r.params);
    ASSERT_EQ(writes.size(), 125u);
    EXPECT_EQ(writes.front(), (std::vector<uint32_t>{reg.emu.layout().goodsStart, 4}));
    EXPECT_EQ(writes.back(), (std::vector<uint32_t>{reg.emu.layout().goodsStart + 496u, 4}));
    const std::vector<uint8_t> area = goodsArea(reg.emu);
    // With no sort, display order is table order, so slot 1999 holds table row 1998.
    expectRecord(area, 1999, main->dsMemTable->row(1998));
}

// Slot 0 is taken by filler, so only 1999 rows fit; a 2000th row is rejected before any connection
// is made.
TEST_F(UploadTest, MoreRowsThanTheRegisterHoldsAreRefusedBeforeConnecting) {
    fillTable(2000);
    TFmProgress dlg(main.get());
    EXPECT_FALSE(upload(dlg));
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("В таблице 2000 записей, ККМ вмещает не более 1999")});
    expectUntouched();
}

// Dept 17 lies outside the 1..16 that fillTable produces. Validation covers hidden rows as well
// and marks the row with MaskDept.
TEST_F(UploadTest, InvalidRowEvenHiddenBlocksTheUpload) {
    fillTable(20);
    GoodsRow bad = main->dsMemTable->row(2);  // "Товар 0017 скрыт", hidden below
    bad.dept = 17;
    main->dsMemTable->setRow(2, bad);
    sortByNameHidingMarked();
    TFmProgress dlg(main.get());
    EXPECT_FALSE(upload(dlg));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Есть ошибки!")});
    EXPECT_EQ(main->dsMemTable->row(2).valid, GoodsTableModel::MaskDept);
    expectUntouched();
}

// upload() still returns true here; the failure shows only in the info text, as -2.
TEST_F(UploadTest, FailedEraseStopsBeforeAnyWrite) {
    fillTable(5);
    reg.emu.injectFault({talvek_emu::FaultKind::BadStatus, 0, 1, 0xC4});
    TFmProgress dlg(main.get());
    ASSERT_TRUE(upload(dlg));
    EXPECT_EQ(main->infoText(), QStringLiteral("Ошибка -2 при выгрузке данных"));
    EXPECT_EQ(countRequests(reg.emu, 0xC3), 0);
}

// Cancel is pressed as soon as the connection is handled, so exactly one write is made. It covers
// slots 0..15: filler, then rows 0..14. Slot 16 stays erased filler.
TEST_F(UploadTest, CancelStopsAfterTheCurrentRequest) {
    fillTable(100);
    TFmProgress dlg(main.get());
    QObject::connect(&dlg, &TFmProgress::connectedHandled, [&] { dlg.uiCloseBtn->click(); });
    ASSERT_TRUE(upload(dlg));
    EXPECT_EQ(main->infoText(), GoodsTransfer::uploadResultText(true, 0));
    EXPECT_TRUE(main->infoText().startsWith(QStringLiteral("Выгрузка данных прервана пользователем")));
    EXPECT_EQ(countRequests(reg.emu, 0xC3), 1);
    const std::vector<uint8_t> area = goodsArea(reg.emu);
    EXPECT_TRUE(isFiller(area, 0));
    expectRecord(area, 15, main->dsMemTable->row(14));
    EXPECT_TRUE(isFiller(area, 16));
}

}  // namespace
