// "Дополнительно › Журнал обмена": a window that stays open beside the main
// window and lists every exchange of the sessions the utility opens.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "Fexchangelog.h"
#include "Fprogress.h"
#include "GoodsTransferSupport.h"
#include "Uexchangelog.h"
#include "Ugoodstransfer.h"

namespace {

// Reuses TransferTest's main window, register and scripted dialogs; openLog shows the main window
// and fires cmTrace, then returns the log window the main window keeps.
class ExchangeLogWindowTest : public TransferTest {
protected:
    TFmExchangeLog *openLog() {
        main->show();
        main->cmTrace->trigger();
        return main->exchangeLogWindow();
    }
    void download() {
        TFmProgress dlg(main.get());
        GoodsTransfer::download(*main, dlg);
    }
    // Splitting empty text yields one empty string; that case is mapped to an empty list so an
    // empty log counts as zero lines.
    static QStringList shownLines(const TFmExchangeLog *window) {
        QStringList lines = window->uiLogText->toPlainText().split(QLatin1Char('\n'));
        if (lines == QStringList{QString()})
            lines.clear();
        return lines;
    }
    // Lets the queued hand-over from the worker's thread arrive.
    void settle() {
        // Flushed first, so that pending lines are handed over before processEvents delivers the
        // queued signal to the window.
        main->exchangeLog()->flush();
        QCoreApplication::processEvents();
    }
};

}  // namespace

// A download makes one info-block read (count=1, 272 bytes received) and 125 reads of four records
// (1040 bytes each). That makes 126 lines, and every request sent is 20 bytes.
TEST_F(ExchangeLogWindowTest, DownloadShowsTheInfoBlockReadAndOneHundredTwentyFiveSlices) {
    TFmExchangeLog *window = openLog();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Журнал обмена"));
    EXPECT_EQ(window->uiLogLabel->buddy(), window->uiLogText);

    download();
    settle();
    const QStringList lines = shownLines(window);
    ASSERT_EQ(lines.size(), 126);
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" cmd=C2 first=0 count=1 sent=20 received=272 result=0 ")))
        << lines[0].toStdString();
    const uint32_t goods = reg.emu.layout().goodsStart;
    for (int i = 1; i < 126; ++i) {
        SCOPED_TRACE(i);
        // Slice i starts at goodsStart + 4*(i-1); for example, i = 3 starts at goodsStart + 8.
        EXPECT_TRUE(lines[i].contains(QStringLiteral(" cmd=C2 first=%1 count=4 sent=20 received=1040 result=0 ")
                                          .arg(goods + 4 * uint32_t(i - 1))))
            << lines[i].toStdString();
    }
    // The label reports the line count.
    EXPECT_TRUE(window->uiLogLabel->text().contains(QStringLiteral("126")));
}

// Closing the window does not stop collection, and reopening returns the same window with the 126
// lines. Saving writes the lines joined by CRLF; clearing empties both the window and the log
// itself.
TEST_F(ExchangeLogWindowTest, KeepsCollectingWhileClosedAndClearsAndSaves) {
    TFmExchangeLog *window = openLog();
    window->close();
    download();
    settle();
    EXPECT_EQ(openLog(), window);  // the same window, reopened
    EXPECT_EQ(shownLines(window).size(), 126);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    dialogs.fileNames.push_back(path);
    QTest::mouseClick(window->uiSaveBtn, Qt::LeftButton);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, DialogCall::SaveFile);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Decoded as UTF-8, split on CRLF, with empty pieces dropped, so a trailing line break adds no
    // entry.
    const QStringList savedLines = QString::fromUtf8(saved.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(savedLines, main->exchangeLog()->lines());
    EXPECT_EQ(savedLines.size(), 126);

    QTest::mouseClick(window->uiClearBtn, Qt::LeftButton);
    EXPECT_TRUE(shownLines(window).isEmpty());
    EXPECT_TRUE(main->exchangeLog()->lines().isEmpty());
    dialogs.fileNames.push_back(QString());  // cancelled: nothing written, no message
    QTest::mouseClick(window->uiSaveBtn, Qt::LeftButton);
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

// Without the window ever opened the log is not listening, so a full download leaves it empty.
TEST_F(ExchangeLogWindowTest, NothingIsCollectedBeforeTheWindowWasOpened) {
    download();
    settle();
    EXPECT_TRUE(main->exchangeLog()->lines().isEmpty());
    EXPECT_FALSE(main->exchangeLog()->listening());
}
