// A settings editor whose register is slow or silent: the window keeps
// drawing, the wait window offers "Прервать", and giving up is reported
// like any failed exchange with the session closed. A fast exchange shows
// no wait window. The key macros window stops a key nobody answers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "AppTestSupport.h"
#include "Fmacros.h"
#include "Ftaxes.h"
#include "Fwait.h"
#include "StalledListener.h"

namespace {

using talvek_emu::Fault;
using talvek_emu::FaultKind;

constexpr qint64 kPromptMs = 500;  // generous: tells "at once" from "still waiting"

TFmWait *shownWaitWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *wait = qobject_cast<TFmWait *>(w); wait && wait->isVisible())
            return wait;
    return nullptr;
}

// Watches the application while an editor waits: counts timer ticks, and
// presses "Прервать" once the wait window shows.
struct WaitWatcher {
    WaitWatcher() {
        QObject::connect(&tick, &QTimer::timeout, [this] {
            ++ticks;
            if (TFmWait *wait = shownWaitWindow(); wait && !pressedAt.isValid()) {
                sawWaitWindow = true;
                EXPECT_EQ(wait->uiTextPanel->text(), QStringLiteral("Обмен данными с ККМ…"));
                EXPECT_EQ(wait->uiAbortBtn->text(), QStringLiteral("Прервать"));
                if (pressAbort) {
                    pressedAt.start();
                    QTest::mouseClick(wait->uiAbortBtn, Qt::LeftButton);
                }
            }
        });
        tick.start(10);
    }
    QTimer tick;
    int ticks = 0;
    bool sawWaitWindow = false;
    bool pressAbort = true;
    QElapsedTimer pressedAt;
};

class EditorWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        ASSERT_TRUE(reg.started());
        auto buffer = TFmTaxes::preRead(nullptr);
        ASSERT_TRUE(buffer.has_value());
        form = std::make_unique<TFmTaxes>(nullptr, *buffer);
        reg.emu.clearRequests();
    }
    void waitForClosedSessions() {
        for (int i = 0; i < 200 && reg.emu.connectionsOpen() > 0; ++i)
            QTest::qWait(5);
    }

    EmulatedRegister reg;
    ScriptedDialogs dialogs;
    std::unique_ptr<TFmTaxes> form;
};

TEST_F(EditorWaitTest, FastUploadShowsNoWaitWindow) {
    WaitWatcher watcher;
    form->uiSave->click();
    EXPECT_FALSE(watcher.sawWaitWindow);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, QStringLiteral("Выгрузка завершена"));
}

TEST_F(EditorWaitTest, SilentRegisterKeepsTheWindowAliveUntilAbort) {
    reg.emu.injectFault(Fault{FaultKind::NoReply, 0, 1, 0xC3});
    WaitWatcher watcher;
    form->uiSave->click();
    EXPECT_TRUE(watcher.sawWaitWindow);
    EXPECT_GT(watcher.ticks, 20);  // the event loop ran on while the write hung
    ASSERT_TRUE(watcher.pressedAt.isValid());
    EXPECT_LT(watcher.pressedAt.elapsed(), kPromptMs);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, QStringLiteral("Ошибка выгрузки данных -2"));
    EXPECT_EQ(shownWaitWindow(), nullptr);
    waitForClosedSessions();
    EXPECT_EQ(reg.emu.connectionsOpen(), 0);
}

TEST_F(EditorWaitTest, SlowRegisterIsWaitedForAsLongAsTheOperatorWants) {
    reg.emu.injectFault(Fault{FaultKind::SlowReply, 900, 1, 0xC3});
    WaitWatcher watcher;
    watcher.pressAbort = false;
    form->uiSave->click();
    EXPECT_TRUE(watcher.sawWaitWindow);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, QStringLiteral("Выгрузка завершена"));
    EXPECT_EQ(shownWaitWindow(), nullptr);
}

TEST_F(EditorWaitTest, HangingConnectionAttemptIsGivenUpAtOnce) {
    StalledListener stalled;
    ASSERT_TRUE(stalled.ok());
    TempConfig config(stalled.port());
    WaitWatcher watcher;
    form->uiSave->click();
    EXPECT_TRUE(watcher.sawWaitWindow);
    ASSERT_TRUE(watcher.pressedAt.isValid());
    EXPECT_LT(watcher.pressedAt.elapsed(), kPromptMs);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, QStringLiteral("Ошибка подключения 10004"));
}

TEST(MacroWait, EscEndsAMacroWhoseKeyIsNeverAnswered) {
    testApp();
    EmulatedRegister reg;
    ASSERT_TRUE(reg.started());
    ScriptedDialogs dialogs;
    reg.emu.injectFault(Fault{FaultKind::NoReply, 0, 1, 0xD1});
    TFmMacros form;
    form.show();
    form.uiCmdMemo->setPlainText(QStringLiteral("1\n2\n"));
    QElapsedTimer pressed;
    QTimer esc;
    QObject::connect(&esc, &QTimer::timeout, [&] {
        if (pressed.isValid() || reg.emu.requests().empty() || reg.emu.requests().back().command != 0xD1)
            return;
        pressed.start();
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    esc.start(10);
    form.uiBtnSend->click();
    ASSERT_TRUE(pressed.isValid());
    EXPECT_LT(pressed.elapsed(), kPromptMs);
    EXPECT_FALSE(form.isPlaying());
    EXPECT_FALSE(form.isVisible());  // Esc during the macro closes the window once it stopped
    EXPECT_TRUE(dialogs.calls.empty());
}

}  // namespace
