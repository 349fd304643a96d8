// "Сравнить с ККМ" against the emulator: the register's goods are read on
// the worker, the window lists exactly the planted differences, and neither
// the register, the table nor the transfer queue changes.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "Fcompare.h"
#include "Fprogress.h"
#include "GoodsTransferSupport.h"
#include "Ucodepage.h"
#include "Ugoodsrecords.h"
#include "Unumbers.h"

namespace {

// The list's item texts, top to bottom.
QStringList items(const QListWidget *list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// What the comparison window showed; `opened` stays false when no such window appeared.
struct Shown {
    bool opened = false;
    QString summary;
    QStringList onlyTable, onlyDevice, changed;
};

// The register holds codes 1..4 (slot 0 the filler, slot 3 empty).
std::vector<uint8_t> registerGoods() {
    // Slot 0 is filled with 0xFF, then records numbered 1 and 2, a 0xFF slot, then records
    // numbered 4 and 5. Their codes are 3 and 4, so the record number and the code differ from
    // there on.
    std::vector<uint8_t> area(TALVEK_GOODS_SIZE, 0xFF);
    auto add = [&](uint16_t n, uint32_t code, const QString &name, const char *barcode, uint8_t dept, double price) {
        // Names are converted to Windows-1251 before packing, as the register stores them.
        const std::vector<uint8_t> rec = packGoods(n, code, toAnsi(name).constData(), barcode, dept, price);
        area.insert(area.end(), rec.begin(), rec.end());
    };
    add(1, 1, QStringLiteral("Хлеб"), "", 1, 30.5);
    add(2, 2, QStringLiteral("Молоко"), "4600000000001", 2, 45.9);
    area.insert(area.end(), TALVEK_GOODS_SIZE, 0xFF);
    add(4, 3, QStringLiteral("Сыр"), "", 3, 500);
    add(5, 4, QStringLiteral("Чай"), "", 4, 99.99);
    return area;
}

class CompareTest : public TransferTest {
protected:
    // Runs "Сравнить с ККМ" from the menu; `onProgress` may act on the
    // progress dialog, the comparison window is read and closed.
    Shown compare(const std::function<void(TFmProgress *)> &onProgress = {}) {
        Shown shown;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            QWidget *w = QApplication::activeModalWidget();
            // The progress dialog is handed to `onProgress`. The comparison window is read and
            // closed with its own button, so the menu action returns.
            if (auto *dlg = qobject_cast<TFmProgress *>(w)) {
                if (onProgress)
                    onProgress(dlg);
            } else if (auto *window = qobject_cast<TFmCompare *>(w)) {
                shown.opened = true;
                shown.summary = window->uiSummary->text();
                shown.onlyTable = items(window->uiOnlyTable);
                shown.onlyDevice = items(window->uiOnlyDevice);
                shown.changed = items(window->uiChanged);
                window->uiCloseBtn->click();
            }
        });
        probe.start(0);
        main->cmCompare->trigger();
        probe.stop();
        return shown;
    }
};

}  // namespace

TEST_F(CompareTest, ListsExactlyThePlantedDifferencesAndWritesNothing) {
    setGoodsArea(reg.emu, registerGoods());
    // Prices are in ten-thousandths: 999900 is 99.99 and matches Чай, 305000 is 30.5 and matches
    // Хлеб. Молоко has 470000 against the register's 45.9 and no barcode. Code 9 exists only here,
    // code 3 only in the register.
    const std::vector<GoodsRow> table = {
        goodsRow(4, QStringLiteral("Чай"), QString(), 4, 999900),          // same
        goodsRow(2, QStringLiteral("Молоко"), QString(), 2, 470000),       // barcode and price
        goodsRow(1, QStringLiteral("Хлеб"), QString(), 1, 305000),         // same
        goodsRow(9, QStringLiteral("Кофе"), QString(), 5, 10000),          // new
    };
    main->dsMemTable->appendRows(table);
    // A queued row that the comparison must not send or drop; its used byte count is checked at
    // the end.
    GoodsRecords::fillQueue(main->queue(), {goodsRow(77, QStringLiteral("В очереди"), QString(), 1, 1)});
    const uint32_t queued = qv_buf_getused(main->queue());
    const std::vector<uint8_t> before = goodsArea(reg.emu);
    // Cleared so that the request counts below cover only the comparison.
    reg.emu.clearRequests();

    const Shown shown = compare();

    ASSERT_TRUE(shown.opened);
    EXPECT_EQ(shown.onlyTable, QStringList{QStringLiteral("9 Кофе")});
    EXPECT_EQ(shown.onlyDevice, QStringList{QStringLiteral("3 Сыр")});
    // Молоко's differences are listed field by field, barcode first, each shown as register value
    // → table value.
    EXPECT_EQ(shown.changed,
              (QStringList{QStringLiteral("2 Молоко: BARCODE: 4600000000001 → (пусто)"),
                           QStringLiteral("2 Молоко: PRICE: %1 → %2").arg(formatMoney(459000), formatMoney(470000))}));
    EXPECT_TRUE(shown.summary.contains(QStringLiteral("Совпадают: 2. Только в таблице: 1. Только в ККМ: 1. Изменены: 1.")))
        << shown.summary.toStdString();
    EXPECT_TRUE(dialogs.calls.empty());

    // Read only: block reads and nothing else; table and queue as they were.
    EXPECT_EQ(countRequests(reg.emu, 0xC2), 126);
    // All requests equal the block reads, so nothing but reads was sent.
    EXPECT_EQ(reg.emu.requests().size(), 126u);
    EXPECT_EQ(goodsArea(reg.emu), before);
    ASSERT_EQ(main->dsMemTable->rowCount(), 4);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(main->dsMemTable->row(r).name, table[size_t(r)].name);
    EXPECT_EQ(qv_buf_getused(main->queue()), queued);
    // A finished comparison leaves no info text and no dialogs; its result is only in the window.
    EXPECT_TRUE(main->infoText().isEmpty());
}

TEST_F(CompareTest, SameGoodsSayThereIsNoDifference) {
    setGoodsArea(reg.emu, registerGoods());
    // The same four goods in order, with prices in ten-thousandths matching the register's
    // records: 500 becomes 5000000.
    main->dsMemTable->appendRows({goodsRow(1, QStringLiteral("Хлеб"), QString(), 1, 305000),
                                  goodsRow(2, QStringLiteral("Молоко"), QStringLiteral("4600000000001"), 2, 459000),
                                  goodsRow(3, QStringLiteral("Сыр"), QString(), 3, 5000000),
                                  goodsRow(4, QStringLiteral("Чай"), QString(), 4, 999900)});
    const Shown shown = compare();
    ASSERT_TRUE(shown.opened);
    EXPECT_TRUE(shown.summary.startsWith(QStringLiteral("Различий нет."))) << shown.summary.toStdString();
    EXPECT_TRUE(shown.onlyTable.isEmpty() && shown.onlyDevice.isEmpty() && shown.changed.isEmpty());
}

TEST_F(CompareTest, CancelOrFailureShowsNoComparison) {
    setGoodsArea(reg.emu, registerGoods());
    for (int i = 0; i < 20; ++i)
        reg.emu.injectFault(talvek_emu::Fault{talvek_emu::FaultKind::SlowReply, 50});
    // Slow replies keep the progress dialog up, and its close button cancels the read.
    Shown shown = compare([](TFmProgress *dlg) {
        if (dlg->uiCloseBtn->isVisible())
            dlg->uiCloseBtn->click();
    });
    EXPECT_FALSE(shown.opened);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Сравнение прервано пользователем")});

    reg.emu.clearFaults();
    // With the emulator stopped the connection is refused, reported with code 10061. No window
    // opens and the table stays empty.
    reg.emu.stop();
    dialogs.clear();
    shown = compare();
    EXPECT_FALSE(shown.opened);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Ошибка 10061 при загрузке данных")});
    EXPECT_EQ(main->dsMemTable->rowCount(), 0);
}
