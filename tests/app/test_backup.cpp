// "Резервная копия ККМ..." and "Восстановить из копии..." against the
// emulator: a backup taken, the register erased, the backup restored, and
// every settings editor and the goods read back as they were; files that
// must not be sent are refused before any exchange.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include "Fprogress.h"
#include "GoodsTransferSupport.h"
#include "Ubackup.h"
#include "Ugoodstransfer.h"

namespace {

// Everything an editor window shows, in its children's order.
QStringList snapshot(QWidget *w) {
    // Builds one "objectName=value" entry per value-bearing child widget, in the order
    // findChildren returns them, which includes nested children. Comparing two such lists shows
    // whether an editor window came back with every field as it was.
    QStringList out;
    for (QWidget *child : w->findChildren<QWidget *>()) {
        const QString name = child->objectName();
        if (auto *e = qobject_cast<QLineEdit *>(child)) {
            // A line edit inside a spin box or combo box is skipped, because its parent is
            // recorded below by its own text; keeping both would list the same value twice.
            if (!qobject_cast<QAbstractSpinBox *>(child->parentWidget()) && !qobject_cast<QComboBox *>(child->parentWidget()))
                out << name + QLatin1Char('=') + e->text();
        } else if (auto *s = qobject_cast<QAbstractSpinBox *>(child)) {
            // The spin box's text() is used rather than its value, so prefix, suffix and decimal
            // formatting take part in the comparison.
            out << name + QLatin1Char('=') + s->text();
        } else if (auto *c = qobject_cast<QCheckBox *>(child)) {
            out << name + QLatin1Char('=') + (c->isChecked() ? QLatin1Char('1') : QLatin1Char('0'));
        } else if (auto *c = qobject_cast<QComboBox *>(child)) {
            out << name + QLatin1Char('=') + c->currentText();
        } else if (auto *t = qobject_cast<QPlainTextEdit *>(child)) {
            out << name + QLatin1Char('=') + t->toPlainText();
        } else if (auto *t = qobject_cast<QTreeWidget *>(child)) {
            // One entry per cell, row by row and column by column; header labels are not included,
            // only item texts.
            for (int i = 0; i < t->topLevelItemCount(); ++i)
                for (int c = 0; c < t->columnCount(); ++c)
                    out << name + QLatin1Char('=') + t->topLevelItem(i)->text(c);
        } else if (auto *l = qobject_cast<QListWidget *>(child)) {
            for (int i = 0; i < l->count(); ++i)
                out << name + QLatin1Char('=') + l->item(i)->text();
        }
    }
    return out;
}

// Pairs the class name of an editor's modal window with the main window's menu handler that opens
// it.
struct Editor {
    const char *windowClass;
    void (TFmMain::*open)();
};

// The editors compared before and after the restore; each handler is expected to open its window
// modally and return once it closes.
const Editor editors[] = {
    {"TFmUsers", &TFmMain::cmUsersClick},   {"TFmDepts", &TFmMain::cmDeptsClick},
    {"TFmTaxes", &TFmMain::cmTaxesClick},   {"TFmLimits", &TFmMain::cmLimitsClick},
    {"TFmText", &TFmMain::cmTextsClick},    {"TFmNetConfig", &TFmMain::cmNetworkClick},
};

// Adds the emulator's sample contents and a backup file path inside a temporary directory that is
// removed with the fixture.
class BackupTest : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        reg.emu.loadSample();
        // Only a path: nothing is created here, so tests can check whether a backup wrote the
        // file.
        file = dir.filePath(QStringLiteral("kkm.json"));
    }

    // Each editor opened from its menu handler: what it shows, then closed.
    std::vector<QStringList> editorsShow() {
        std::vector<QStringList> shown;
        for (const Editor &e : editors) {
            QStringList seen;
            // A zero-interval timer fires whenever an event loop runs, including the modal loop
            // that the handler starts. That lets it snapshot the editor and close it so the
            // handler returns.
            QTimer probe;
            QObject::connect(&probe, &QTimer::timeout, [&] {
                QWidget *w = QApplication::activeModalWidget();
                // Only the expected window class is snapshotted and closed. If an error box shows
                // instead, `seen` stays empty and the expectation below prints the dialogs' texts.
                if (w && QLatin1String(w->metaObject()->className()) == QLatin1String(e.windowClass)) {
                    seen = snapshot(w);
                    w->close();
                }
            });
            probe.start(0);
            (main.get()->*e.open)();
            probe.stop();
            EXPECT_FALSE(seen.isEmpty()) << e.windowClass << ": "
                                         << (dialogs.messages() + dialogs.errors()).join('\n').toStdString();
            shown.push_back(seen);
        }
        return shown;
    }

    // Downloads the register's goods into the main window's table, then copies the table's rows
    // out. Every call reloads the table, so after erase() it reports what the emptied register
    // holds.
    std::vector<GoodsRow> registerGoods() {
        TFmProgress dlg(main.get());
        GoodsTransfer::download(*main, dlg);
        std::vector<GoodsRow> rows;
        for (int r = 0; r < main->dsMemTable->rowCount(); ++r)
            rows.push_back(main->dsMemTable->row(r));
        return rows;
    }

    void erase() {
        const talvek_emu::Layout &l = reg.emu.layout();
        // Both areas are overwritten with 0xFF, 256 bytes per block here, so the register holds
        // neither settings nor goods until the restore writes them back.
        reg.emu.writeBlocks(l.settingsStart, std::vector<uint8_t>(size_t(l.settingsCount) * 256, 0xFF));
        reg.emu.writeBlocks(l.goodsStart, std::vector<uint8_t>(size_t(l.goodsCount) * 256, 0xFF));
    }

    void backup() {
        // The scripted file dialog answers with this path, so the backup goes to the fixture's
        // file.
        dialogs.fileNames = {file};
        main->cmBackup->trigger();
    }
    void restore(Answer answer) {
        dialogs.fileNames = {file};
        dialogs.answers = {answer};  // a refused file leaves its answer unasked
        main->cmRestore->trigger();
    }
    void writeFile(const QByteArray &bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray readFile() {
        QFile f(file);
        // A missing or unreadable file yields an empty array, which callers check before parsing
        // it.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString file;
};

}  // namespace

TEST_F(BackupTest, BackupEraseRestoreGivesTheEditorsAndGoodsBack) {
    const std::vector<QStringList> before = editorsShow();
    const std::vector<GoodsRow> goodsBefore = registerGoods();
    // The sample contents are expected to give 51 goods; the counts in the info text, the file and
    // the restore question are checked against this.
    ASSERT_EQ(goodsBefore.size(), 51u);

    backup();
    ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
    EXPECT_EQ(main->infoText(), QStringLiteral("Копия записана: %1 (товаров: 51)").arg(file));
    const Backup taken = Backup::fromJson(readFile());  // the command line's file
    EXPECT_EQ(taken.source.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(taken.source.port, reg.emu.port());
    EXPECT_EQ(taken.goods.size(), 51u);

    erase();
    // 0xFF records are read back as no goods at all.
    EXPECT_TRUE(registerGoods().empty());

    // Cleared so that `calls` below holds only the restore's two dialogs.
    dialogs.clear();
    restore(Answer::Yes);
    ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
    ASSERT_EQ(dialogs.calls.size(), 2u);  // the file, then the question
    const QString question = dialogs.calls[1].text;
    EXPECT_EQ(dialogs.calls[1].caption, QStringLiteral("Восстановить из копии"));
    // Each part must appear in the question. The last part stops before its closing parenthesis,
    // so more kinds of settings may follow in that count.
    for (const QString &part : {QStringLiteral("ККМ: 127.0.0.1:%1").arg(reg.emu.port()),
                                QStringLiteral("Дата копии: "), QStringLiteral("Товаров: 51"),
                                QStringLiteral("Записей настроек: 34 (кассиров 8, отделов 16, налогов 5")})
        EXPECT_TRUE(question.contains(part)) << question.toStdString();
    EXPECT_EQ(main->infoText(), QStringLiteral("Восстановление из копии завершено"));

    // Every editor must show exactly what it showed before the erase, field by field.
    EXPECT_EQ(editorsShow(), before);
    expectSameRows(registerGoods(), goodsBefore);
}

TEST_F(BackupTest, RefusedFilesAndADeclinedQuestionSendNothing) {
    backup();
    const QByteArray good = readFile();
    ASSERT_FALSE(good.isEmpty());
    // A price the register cannot take: caught by the goods check, not sent.
    const Backup parsed = Backup::fromJson(good);
    // goods[3] exists because the backup holds the sample's 51 rows; only its department is
    // changed, and that change must be caught before anything is sent.
    Backup withBadRow = parsed;
    withBadRow.goods[3].dept = 17;
    const struct {
        const char *what;
        QByteArray bytes;
        QString message;
    } refused[] = {
        {"damaged", good.left(good.size() / 2), QStringLiteral("Файл резервной копии поврежден")},
        {"not a backup", QByteArray("{\"format\": \"other\"}"), QStringLiteral("format")},
        {"a goods row out of range", withBadRow.toJson(), QStringLiteral("Есть ошибки!")},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        writeFile(c.bytes);
        // Cleared for each case, so the empty-requests check sees only this restore attempt.
        reg.emu.clearRequests();
        dialogs.clear();
        restore(Answer::Yes);
        // Each refused file gives exactly one error, whose text must contain the case's message.
        ASSERT_EQ(dialogs.errors().size(), 1);
        EXPECT_TRUE(dialogs.errors()[0].contains(c.message)) << dialogs.errors()[0].toStdString();
        EXPECT_TRUE(reg.emu.requests().empty());
        EXPECT_EQ(dialogs.calls.size(), 2u);  // the file and the error: no question
    }

    // The intact file is written back, so any refusal in this loop comes from the answer alone.
    writeFile(good);
    reg.emu.clearRequests();
    dialogs.clear();
    // No and Cancel both decline. An emptied answer list proves the question was asked, and no
    // request may reach the register.
    for (const Answer answer : {Answer::No, Answer::Cancel}) {
        restore(answer);
        EXPECT_TRUE(dialogs.answers.empty());  // it was asked
        EXPECT_TRUE(reg.emu.requests().empty());
    }
}

TEST_F(BackupTest, CancelWritesNoFileAndAFailureSaysWhy) {
    // Twenty slow replies keep the backup running long enough for the probe to find the progress
    // dialog and press its close button.
    for (int i = 0; i < 20; ++i)
        reg.emu.injectFault(talvek_emu::Fault{talvek_emu::FaultKind::SlowReply, 50});
    QTimer probe;
    // The close button is clicked as soon as it is visible on the active progress dialog.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (auto *dlg = qobject_cast<TFmProgress *>(QApplication::activeModalWidget()))
            if (dlg->uiCloseBtn->isVisible())
                dlg->uiCloseBtn->click();
    });
    probe.start(0);
    backup();
    probe.stop();
    EXPECT_EQ(main->infoText(), QStringLiteral("Резервное копирование прервано пользователем, файл не записан"));
    EXPECT_FALSE(QFile::exists(file));

    // Drops the slow replies left over from the cancelled run, so the next backup fails only on
    // the bad checksum.
    reg.emu.clearFaults();
    // A damaged information block: the session has no settings area.
    reg.emu.injectFault(talvek_emu::Fault{talvek_emu::FaultKind::BadCrc, 0, 1, 0xC2});
    backup();
    // The failure reaches the info text with its code and, as with the cancel, no file is written.
    EXPECT_EQ(main->infoText(), QStringLiteral("Ошибка загрузки данных -3"));
    EXPECT_FALSE(QFile::exists(file));
}
