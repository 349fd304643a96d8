// The progress dialog: its states, and that it stays open and keeps its
// worker valid until the completion notice has been handled.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <memory>
#include <vector>

#include "AppTestSupport.h"
#include "Fprogress.h"
#include "qvutils.h"

namespace {

class ProgressTest : public ::testing::Test {
protected:
    // Every test needs a running emulator. The queue is opened per test and closed in TearDown.
    void SetUp() override {
        testApp();
        ASSERT_TRUE(reg.started());
        queue = qv_buf_open(1, 128000);
    }
    void TearDown() override { qv_buf_close(queue); }

    void startDownload(TFmProgress &dlg, uint16_t port) {
        dlg.startDownload(QStringLiteral("127.0.0.1"), port, 1024, queue);
    }

    EmulatedRegister reg;
    QV_BUF queue = nullptr;
};

// Before a worker starts, the dialog shows the connecting text and hides the abort button.
TEST_F(ProgressTest, RefusesToCloseUntilTheCompletionNotice) {
    TFmProgress dlg(nullptr);
    EXPECT_EQ(dlg.uiTextPanel->text(), QStringLiteral("Идет подключение к устройству"));
    EXPECT_EQ(dlg.uiCloseBtn->text(), QStringLiteral("Прервать"));
    EXPECT_TRUE(dlg.uiCloseBtn->isHidden());

    int connectedSeen = 0;
    // Runs while exec() is spinning. By then the dialog has switched to the exchange state, and
    // both close() and Esc are refused, so the dialog stays visible.
    QObject::connect(&dlg, &TFmProgress::connectedHandled, [&] {
        ++connectedSeen;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Загрузка данных из ККМ"));
        EXPECT_EQ(dlg.uiTextPanel->text(), QStringLiteral("Идет обмен данными с устройством"));
        EXPECT_FALSE(dlg.uiCloseBtn->isHidden());
        EXPECT_EQ(dlg.uiProgressBar->maximum(), 2000);
        // Close box, Alt+F4 and Esc all end here.
        EXPECT_FALSE(dlg.close());
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dlg, &esc);
        EXPECT_TRUE(dlg.isVisible());
    });
    startDownload(dlg, reg.emu.port());
    dlg.exec();

    // After exec() returns, the notice has been handled exactly once. The bar reached its 2000
    // maximum, the worker was released, and the queue holds 128000 bytes, the size passed to
    // qv_buf_open.
    EXPECT_EQ(connectedSeen, 1);
    EXPECT_TRUE(dlg.completed());
    EXPECT_EQ(dlg.resultCode(), 0);
    EXPECT_FALSE(dlg.cancelled());
    EXPECT_EQ(dlg.uiProgressBar->value(), 2000);
    EXPECT_EQ(dlg.downloadWorker(), nullptr);  // joined and released
    EXPECT_EQ(qv_buf_getused(queue), 128000u);
}

// The emulator is stopped first, so the connection fails and completion can arrive before exec().
// The loop waits for it, and exec() must then return at once with error code 10061 and the abort
// button still hidden.
TEST_F(ProgressTest, CompletionBeforeTheModalCallDoesNotHang) {
    reg.emu.stop();
    TFmProgress dlg(nullptr);
    startDownload(dlg, reg.emu.port());
    while (!dlg.completed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    dlg.exec();
    EXPECT_EQ(dlg.resultCode(), 10061);
    EXPECT_TRUE(dlg.uiCloseBtn->isHidden());
}

// 64 * 40 = 2560 bytes are queued and the bar maximum is 40, one step per 64 bytes.
TEST_F(ProgressTest, DestroyingWaitsForARunningWorker) {
    auto dlg = std::make_unique<TFmProgress>(nullptr);
    qv_buf_add(queue, std::vector<uint8_t>(64 * 40, 0xFF).data(), 64 * 40);
    dlg->startUpload(QStringLiteral("127.0.0.1"), reg.emu.port(), 1024, queue);
    EXPECT_EQ(dlg->uiProgressBar->maximum(), 40);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Выгрузка данных в ККМ"));
    // Destroying a dialog that was never shown must wait for the upload to finish. The queue is
    // fully drained to 0 afterwards.
    dlg.reset();  // never shown: the destructor lets the worker finish
    EXPECT_EQ(qv_buf_getused(queue), 0u);
}

// The text panel fills all but the bottom 41 pixels (116 - 41 = 75 high). The button centre is at
// x = 209, and its top is not above y = 75.
TEST(ProgressLayout, FixedSizeButtonAndBar) {
    testApp();
    TFmProgress dlg(nullptr);
    EXPECT_EQ(dlg.minimumSize(), QSize(420, 116));
    EXPECT_EQ(dlg.maximumSize(), QSize(420, 116));
    EXPECT_EQ(dlg.uiTextPanel->geometry(), QRect(0, 0, 420, 116 - 41));
    EXPECT_EQ(dlg.uiProgressBar->geometry(), QRect(30, 48, 360, 17));
    EXPECT_EQ(dlg.uiCloseBtn->size(), QSize(75, 25));
    // Centred in the bottom panel.
    const QRect button(dlg.uiCloseBtn->mapTo(&dlg, QPoint(0, 0)), dlg.uiCloseBtn->size());
    EXPECT_EQ(button.center().x(), 420 / 2 - 1);
    EXPECT_GE(button.top(), 116 - 41);
}

}  // namespace
