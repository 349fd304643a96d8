// "Прервать" during a goods transfer whose register has gone silent: the
// exchange in flight is cut off promptly and the result line says so. Also
// a connection attempt that hangs can be given up.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include "Fprogress.h"
#include "GoodsTransferSupport.h"
#include "StalledListener.h"
#include "Ugoodstransfer.h"

namespace {

using talvek_emu::Fault;
using talvek_emu::FaultKind;

constexpr qint64 kPromptMs = 500;  // generous: tells "cut off" from "still waiting"

class SilentTransferTest : public TransferTest {
protected:
    // Presses "Прервать" once the silent request has reached the register
    // and measures how long the dialog then takes to finish.
    void pressCancelWhenSilent(TFmProgress &dlg, uint8_t silentCommand) {
        reg.emu.injectFault(Fault{FaultKind::NoReply, 0, 1, silentCommand});
        auto *poll = new QTimer(&dlg);
        QObject::connect(poll, &QTimer::timeout, [&, poll, silentCommand] {
            if (countRequests(reg.emu, silentCommand) == 0)
                return;
            poll->stop();
            cancelledAt.start();
            ASSERT_FALSE(dlg.uiCloseBtn->isHidden());
            dlg.uiCloseBtn->click();
        });
        QObject::connect(&dlg, &TFmProgress::completionHandled, [&] { tookMs = cancelledAt.elapsed(); });
        poll->start(5);
    }

    QElapsedTimer cancelledAt;
    qint64 tookMs = -1;
};

TEST_F(SilentTransferTest, DownloadIsCutOffWhenTheRegisterStopsAnswering) {
    std::vector<uint8_t> area;
    for (int k = 0; k < 2000; ++k) {
        const std::vector<uint8_t> rec = packGoods(static_cast<uint16_t>(k + 1), k + 1, "G", "", 1, 1.0);
        area.insert(area.end(), rec.begin(), rec.end());
    }
    setGoodsArea(reg.emu, area);
    reg.emu.clearRequests();
    TFmProgress dlg(main.get());
    dlg.setClosePauseMs(0);
    // The third slice never gets its reply.
    int reads = 0;
    QObject::connect(&dlg, &TFmProgress::progressHandled, [&](uint32_t) {
        if (++reads == 2)
            reg.emu.injectFault(Fault{FaultKind::NoReply, 0, 1, 0xC2});
    });
    auto *poll = new QTimer(&dlg);
    QObject::connect(poll, &QTimer::timeout, [&] {
        if (reads < 2)
            return;
        poll->stop();
        QTimer::singleShot(50, &dlg, [&] {
            cancelledAt.start();
            dlg.uiCloseBtn->click();
        });
    });
    QObject::connect(&dlg, &TFmProgress::completionHandled, [&] { tookMs = cancelledAt.elapsed(); });
    poll->start(5);
    GoodsTransfer::download(*main, dlg);
    EXPECT_GE(tookMs, 0);
    EXPECT_LT(tookMs, kPromptMs);
    EXPECT_EQ(main->infoText(), QStringLiteral("Загрузка данных прервана пользователем"));
    EXPECT_EQ(main->dsMemTable->rowCount(), 32);  // the two slices read before are kept
}

TEST_F(SilentTransferTest, UploadIsCutOffAndSaysTheRegisterIsIncomplete) {
    std::vector<GoodsRow> rows;
    for (int i = 1; i <= 100; ++i)
        rows.push_back(goodsRow(i, QStringLiteral("Товар %1").arg(i), QString(), 1, 10000));
    main->dsMemTable->appendRows(rows);
    reg.emu.clearRequests();
    TFmProgress dlg(main.get());
    dlg.setClosePauseMs(0);
    pressCancelWhenSilent(dlg, 0xC3);
    ASSERT_TRUE(GoodsTransfer::upload(*main, dlg));
    EXPECT_GE(tookMs, 0);
    EXPECT_LT(tookMs, kPromptMs);
    EXPECT_TRUE(dlg.cancelled());
    EXPECT_EQ(main->infoText(),
              QStringLiteral("Выгрузка данных прервана пользователем. "
                             "Товары в ККМ могут быть записаны не полностью: выгрузите таблицу ещё раз"));
}

TEST_F(SilentTransferTest, AHangingConnectionAttemptCanBeGivenUp) {
    StalledListener stalled;
    ASSERT_TRUE(stalled.ok());
    TFmProgress dlg(main.get());
    QV_BUF queue = qv_buf_open(128000, 1);
    bool pressed = false;
    // "Прервать" shows up while the attempt still hangs.
    auto *poll = new QTimer(&dlg);
    QObject::connect(poll, &QTimer::timeout, [&] {
        if (dlg.uiCloseBtn->isHidden())
            return;
        poll->stop();
        pressed = true;
        cancelledAt.start();
        dlg.uiCloseBtn->click();
    });
    QObject::connect(&dlg, &TFmProgress::completionHandled, [&] { tookMs = cancelledAt.elapsed(); });
    poll->start(5);
    dlg.startDownload(QStringLiteral("127.0.0.1"), stalled.port(), 1024, queue);
    dlg.exec();
    qv_buf_close(queue);
    EXPECT_TRUE(pressed);
    EXPECT_GE(tookMs, 0);
    EXPECT_LT(tookMs, kPromptMs);
    EXPECT_EQ(dlg.resultCode(), 10004);
    EXPECT_TRUE(dlg.cancelled());
}

}  // namespace
