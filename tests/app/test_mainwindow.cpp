// The main window: start-up, menus, the grid's pop-up menu and its
// confirmations, the row check and the caption.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <memory>

#include "AppTestSupport.h"
#include "Fmain.h"
#include "Ugoodsgrid.h"
#include "Ugoodstable.h"
#include "Ugoodsview.h"

namespace {

// Each test gets a fresh window built after a TempConfig for port 9, so construction reads that
// configuration.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        config = std::make_unique<TempConfig>(9);
        window = std::make_unique<TFmMain>();
    }
    // Builds a goods row priced 10000. Department 17 is what the validation test expects to be
    // flagged with MaskDept, while department 1 passes.
    GoodsRow row(int intcode, bool valid = true) {
        GoodsRow r;
        r.intcode = intcode;
        r.name = QStringLiteral("Товар %1").arg(intcode);
        r.dept = valid ? 1 : 17;
        r.price = 10000;
        return r;
    }
    // The casts rely on the window's grid and view being a GoodsGrid and a GoodsView.
    GoodsGrid *grid() { return static_cast<GoodsGrid *>(window->uiGrid); }
    GoodsView *view() { return static_cast<GoodsView *>(window->uiView); }

    ScriptedDialogs dialogs;
    std::unique_ptr<TempConfig> config;
    std::unique_ptr<TFmMain> window;
};

TEST_F(MainWindowTest, StartsWithMenusEmptyTableAndOpenQueue) {
    // Each action is looked up by object name, so renaming one in the window breaks this table.
    const QList<QPair<const char *, QString>> items = {
        {"cmOpenFile", "Открыть"}, {"cmSaveFile", "Сохранить"}, {"cmSaveFileAs", "Сохранить как..."},
        {"cmBackup", "Резервная копия ККМ..."}, {"cmRestore", "Восстановить из копии..."},
        {"cmExit", "Выход"}, {"cmDownload", "Загрузить из ККМ"}, {"cmUpload", "Выгрузить в ККМ"},
        {"cmCompare", "Сравнить с ККМ"}, {"cmTrace", "Журнал обмена"},
        {"cmUsers", "Кассиры"}, {"cmDepts", "Отделы"}, {"cmTaxes", "Налоги"}, {"cmTexts", "Тексты"},
        {"cmLimits", "Ограничения"}, {"cmNetwork", "Локальная сеть"}, {"cmMacros", "Макросы клавиш"},
        {"cmParams", "Настройки"}, {"pmAppend", "Добавить"}, {"pmDelete", "Удалить"},
        {"pmDeleteAll", "Удалить все"}, {"pmValidate", "Проверить"}};
    for (const auto &item : items) {
        auto *action = window->findChild<QAction *>(QString::fromLatin1(item.first));
        ASSERT_NE(action, nullptr) << item.first;
        EXPECT_EQ(action->text(), item.second) << item.first;
    }
    EXPECT_EQ(window->cmMacros->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    QStringList top;
    for (QAction *a : window->uiMainMenu->actions())
        top << a->text();
    EXPECT_EQ(top, (QStringList{"Файл", "ККМ", "Дополнительно", "Настройки"}));
    // "Настройки" in the menu bar is the cmParams action itself, with no submenu under it.
    EXPECT_EQ(window->cmParams->menu(), nullptr);
    QStringList file;
    auto *fileMenu = window->findChild<QMenu *>(QStringLiteral("uiFileMenu"));
    ASSERT_NE(fileMenu, nullptr);
    for (QAction *a : fileMenu->actions())
        file << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(file, (QStringList{"Открыть", "Сохранить", "Сохранить как...", "-", "Резервная копия ККМ...",
                                 "Восстановить из копии...", "-", "Выход"}));
    QStringList popup;
    for (QAction *a : window->uiTableMenu->actions())
        popup << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(popup, (QStringList{"Добавить", "Удалить", "Удалить все", "-", "Проверить"}));

    EXPECT_EQ(window->windowTitle(), QStringLiteral("Talvek Utility"));
    EXPECT_EQ(window->dsMemTable->rowCount(), 0);
    ASSERT_NE(window->queue(), nullptr);
    // A new window owns an empty exchange queue with 128000 free.
    EXPECT_EQ(qv_buf_getfree(window->queue()), 128000u);
    EXPECT_EQ(qv_buf_getused(window->queue()), 0u);
    // The view columns follow this fixed order, and the model's valid field is kept out of the
    // view, which is why columnOf gives -1 for it.
    EXPECT_EQ(window->colIntcode, 0);
    EXPECT_EQ(window->colName, 1);
    EXPECT_EQ(window->colBarcode, 2);
    EXPECT_EQ(window->colDept, 3);
    EXPECT_EQ(window->colPrice, 4);
    QStringList captions;
    for (int c = 0; c < window->uiView->columnCount(); ++c)
        captions << window->uiView->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{"Вн. код", "Наименование", "Штрихкод", "Отдел", "Цена"}));
    EXPECT_EQ(GoodsTableModel::columnOf(window->uiView, QStringLiteral("valid")), -1);
    EXPECT_EQ(window->uiInfoPanel->objectName(), QStringLiteral("uiInfoPanel"));
    EXPECT_EQ(window->uiGrid->objectName(), QStringLiteral("uiGrid"));
}

TEST_F(MainWindowTest, ReadsConfigAtCreation) {
    // A second window is created after the file changes, and Uparams then reports the new port, so
    // the configuration is read in the constructor rather than once at start-up.
    config->write(QStringLiteral("[device]\naddress=127.0.0.1\nport=4321\n"));
    TFmMain other;
    EXPECT_EQ(Uparams::port(), 4321);
    EXPECT_EQ(Uparams::address(), QStringLiteral("127.0.0.1"));
}

TEST_F(MainWindowTest, CaptionShowsTheCurrentFile) {
    window->setCurrentFileName(QStringLiteral("/tmp/goods.csv"));
    EXPECT_EQ(window->currentFileName(), QStringLiteral("/tmp/goods.csv"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Talvek Utility [/tmp/goods.csv]"));
    window->setInfoText(QStringLiteral("Загрузка данных завершена"));
    EXPECT_EQ(window->infoText(), QStringLiteral("Загрузка данных завершена"));
}

// One answer to the confirmation, and whether that answer should lead to deletion.
struct DeleteCase {
    Answer answer;
    bool deletes;
};

class DeleteConfirm : public MainWindowTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteConfirm, DeletesSelectedRowsOnlyOnYes) {
    // Rows with intcodes 1 to 4 go into the table, and view rows 1 and 3 (intcodes 2 and 4) are
    // selected, so a Yes leaves intcodes 1 and 3.
    for (int i = 1; i <= 4; ++i)
        window->dsMemTable->appendRow(row(i));
    grid()->selectRow(1);
    grid()->selectionModel()->select(view()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialogs.answers = {GetParam().answer};
    window->pmDeleteClick();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, DialogCall::Confirm);
    EXPECT_EQ(dialogs.calls[0].caption, QStringLiteral("Удалить из таблицы"));
    EXPECT_EQ(dialogs.calls[0].text, QStringLiteral("Подтвердите удаление"));
    if (GetParam().deletes) {
        ASSERT_EQ(window->dsMemTable->rowCount(), 2);
        EXPECT_EQ(*window->dsMemTable->row(0).intcode, 1);
        EXPECT_EQ(*window->dsMemTable->row(1).intcode, 3);
    } else {
        EXPECT_EQ(window->dsMemTable->rowCount(), 4);
    }

    // Delete-all is checked with the same answer on whatever the first half left: 2 rows after
    // Yes, 4 after No or Cancel.
    dialogs.clear();
    dialogs.answers = {GetParam().answer};
    const int before = window->dsMemTable->rowCount();
    window->pmDeleteAllClick();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].caption, QStringLiteral("Удалить все записи"));
    EXPECT_EQ(dialogs.calls[0].text, QStringLiteral("Подтвердите удаление всех записей из таблицы"));
    EXPECT_EQ(window->dsMemTable->rowCount(), GetParam().deletes ? 0 : before);
}

// Only Yes deletes; Cancel is treated like No.
INSTANTIATE_TEST_SUITE_P(Answers, DeleteConfirm,
                         ::testing::Values(DeleteCase{Answer::Yes, true}, DeleteCase{Answer::No, false},
                                           DeleteCase{Answer::Cancel, false}));

// Validation runs over the whole table, not just the rows the view shows.
TEST_F(MainWindowTest, ValidateReportsErrorsAlsoInFilteredRows) {
    window->pmValidateClick();
    EXPECT_TRUE(dialogs.calls.empty());  // an empty table passes silently

    window->dsMemTable->appendRow(row(1));
    window->dsMemTable->appendRow(row(2, false));
    ColumnFilter onlyFirst;
    onlyFirst.kind = ColumnFilter::Value;
    onlyFirst.value = QStringLiteral("1");
    // The filter keeps only intcode 1, so the invalid row is hidden yet still reported and marked
    // with MaskDept.
    view()->setColumnFilter(window->colIntcode, onlyFirst);
    ASSERT_EQ(view()->rowCount(), 1);
    window->pmValidateClick();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Есть ошибки")});
    EXPECT_EQ(window->dsMemTable->rowCount(), 2);
    EXPECT_EQ(window->dsMemTable->row(1).valid, GoodsTableModel::MaskDept);

    dialogs.clear();
    // Fixing the department and validating again clears the mask to 0 and shows no message.
    window->dsMemTable->setFieldText(1, GoodsTableModel::DEPT, QStringLiteral("2"));
    window->pmValidateClick();
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(window->dsMemTable->row(1).valid, 0);
}

TEST_F(MainWindowTest, AppendFocusesTheNewRowsFirstCell) {
    window->dsMemTable->appendRow(row(1));
    // Appending adds an empty row whose valid mask is 0 and moves the grid's current cell to that
    // row's first column.
    window->pmAppendClick();
    ASSERT_EQ(window->dsMemTable->rowCount(), 2);
    EXPECT_EQ(window->dsMemTable->row(1).valid, 0);
    EXPECT_EQ(grid()->currentIndex(), view()->index(1, 0));
    window->dsMemTable->setFieldText(1, GoodsTableModel::INTCODE, QStringLiteral("2"));  // filled: it stays

    // Also while a filter the new row does not match is in force.
    ColumnFilter f;
    f.kind = ColumnFilter::Value;
    f.value = QStringLiteral("1");
    view()->setColumnFilter(0, f);
    window->pmAppendClick();
    // The view shows intcode 1 and the new empty row but not intcode 2, and the current index maps
    // to source row 2, the appended row.
    ASSERT_EQ(view()->rowCount(), 2);
    EXPECT_EQ(view()->mapToSource(grid()->currentIndex()).row(), 2);
}

TEST_F(MainWindowTest, ClosingDiscardsTheTableWithoutAQuestion) {
    window->dsMemTable->appendRow(row(1));
    int resets = 0;
    // Counts model resets, to show that exit plus destruction empty the table exactly once.
    QObject::connect(window->dsMemTable, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    // The exit command asks nothing even though the table still holds a row.
    window->cmExitClick();
    EXPECT_TRUE(dialogs.calls.empty());
    window.reset();  // the queue is closed with it (a leak shows under the sanitizer)
    EXPECT_EQ(resets, 1);
}

// An error escaping an event handler is shown and the program carries on.
TEST_F(MainWindowTest, ApplicationShowsEscapedErrors) {
    // The handler throws on every event. TApplication must catch the AppError and show its text as
    // an error, and the test reaching its check shows that the exception did not escape.
    struct Thrower : QObject {
        bool event(QEvent *) override { throw AppError(QStringLiteral("Ошибка в обработчике")); }
    } thrower;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &event);
    EXPECT_EQ(dialogs.errors(), QStringList{QStringLiteral("Ошибка в обработчике")});
}

// The client area below the menu bar is 617 x 434, the status bar inside it.
TEST_F(MainWindowTest, ClientAreaHoldsPanelGridAndStatusBar) {
    // The window is shown and events are processed so the layout has real sizes before measuring.
    window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->width(), 617);
    EXPECT_EQ(window->height() - window->uiMainMenu->height(), 434);
    EXPECT_EQ(window->centralWidget()->height() + window->uiStatusBar->height(), 434);
    // The info panel sits at the top of the central widget and is 41 pixels high.
    EXPECT_EQ(window->uiInfoPanel->height(), 41);
    EXPECT_EQ(window->uiInfoPanel->y(), 0);
    window->hide();
}

}  // namespace
