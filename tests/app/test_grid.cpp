// The goods grid: moving between cells, appending from the keyboard, typed
// values through the entry checks, sorting and per-column filters.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <memory>

#include "AppTestSupport.h"
#include "Ugoodsgrid.h"
#include "Ugoodstable.h"
#include "Ugoodsview.h"

namespace {

// Table model, then GoodsView on top of it, then the grid on the view. Grid indexes are view
// indexes, so sorting and filtering reorder or hide rows without touching the table. Members are
// destroyed in reverse order: grid, then view, then table.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        view.setSourceModel(&table);
        grid.setGoodsView(&view);
        grid.resize(600, 300);
    }
    // A nullopt dept leaves the cell blank, which the sort and filter cases rely on.
    void add(qint32 intcode, const QString &name, std::optional<qint32> dept, qint64 price) {
        GoodsRow r;
        r.intcode = intcode;
        r.name = name;
        r.dept = dept;
        r.price = price;
        table.appendRow(r);
    }
    // Sent straight to the grid and handled synchronously, without needing focus.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QCoreApplication::sendEvent(&grid, &e);
    }
    // Column 0's raw intcode for each view row, in view order.
    QList<qint32> shownCodes() {
        QList<qint32> codes;
        for (int r = 0; r < view.rowCount(); ++r)
            codes << view.index(r, 0).data(GoodsTableModel::RawRole).toInt();
        return codes;
    }

    ScriptedDialogs dialogs;
    GoodsTableModel table;
    GoodsView view;
    GoodsGrid grid;
};

// Columns run 0..4. Tab or Return on column 4 wraps to column 0 of the next row, and Backtab wraps
// back. On the very last cell, Enter neither moves nor appends.
TEST_F(GridTest, TabAndEnterWrapToTheNextRow) {
    add(1, "a", 1, 100);
    add(2, "b", 2, 200);
    grid.setCurrentIndex(view.index(0, 4));
    press(Qt::Key_Tab);
    EXPECT_EQ(grid.currentIndex(), view.index(1, 0));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid.currentIndex(), view.index(0, 4));
    press(Qt::Key_Return);
    EXPECT_EQ(grid.currentIndex(), view.index(1, 0));
    grid.setCurrentIndex(view.index(1, 4));
    press(Qt::Key_Enter);
    EXPECT_EQ(grid.currentIndex(), view.index(1, 4));  // the last cell stays
    EXPECT_EQ(table.rowCount(), 2);
}

TEST_F(GridTest, EnterInAnEditorStoresAndMovesOn) {
    add(1, "a", 1, 100);
    grid.show();
    const QModelIndex cell = view.index(0, 1);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    // indexWidget is usually null for a delegate editor, hence the fallback to the grid's child
    // edit.
    auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(cell));
    if (!editor)
        editor = grid.findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Сок"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &enter);
    QCoreApplication::processEvents();
    EXPECT_EQ(table.row(0).name, QStringLiteral("Сок"));
    // Return stored the name and moved the cursor to the next column, 2.
    EXPECT_EQ(grid.currentIndex(), view.index(0, 2));
}

// Down on the last row appends a row and moves to its column 0. Insert adds a further row only
// once the current new row has been typed into. A new row left untyped is dropped when the cursor
// leaves it.
TEST_F(GridTest, DownOnTheLastRowAndInsertAppend) {
    add(1, "a", 1, 100);
    grid.setCurrentIndex(view.index(0, 2));
    press(Qt::Key_Down);
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(grid.currentIndex(), view.index(1, 0));
    press(Qt::Key_Insert);
    EXPECT_EQ(table.rowCount(), 2);  // the new row is still empty: the cursor stays on it
    table.setFieldText(1, GoodsTableModel::INTCODE, QStringLiteral("2"));
    press(Qt::Key_Insert);
    EXPECT_EQ(table.rowCount(), 3);
    grid.setCurrentIndex(view.index(0, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(table.rowCount(), 2);  // left untyped: dropped
    press(Qt::Key_Down);
    EXPECT_EQ(table.rowCount(), 2);  // not the last row: just moves
}

// Column 0 is intcode, 1 name, 3 dept and 4 price. setModelData runs the entry checks; a refusal
// shows the field's message through the dialogs and leaves the old value.
TEST_F(GridTest, EditedNumbersPassTheEntryChecks) {
    add(5, "a", 1, 100);
    QLineEdit editor;
    auto *delegate = grid.itemDelegate();
    editor.setText(QStringLiteral("0"));
    delegate->setModelData(&editor, &view, view.index(0, 0));
    EXPECT_EQ(dialogs.errors(), QStringList{QStringLiteral("Некорректное значение поля <Вн.код>")});
    EXPECT_EQ(*table.row(0).intcode, 5);
    editor.setText(QStringLiteral("17"));
    delegate->setModelData(&editor, &view, view.index(0, 3));
    EXPECT_EQ(dialogs.errors().last(), QStringLiteral("Некорректное значение поля <Отдел>"));
    editor.setText(QStringLiteral("-1"));
    delegate->setModelData(&editor, &view, view.index(0, 4));
    EXPECT_EQ(dialogs.errors().last(), QStringLiteral("Некорректное значение поля <Цена>"));
    EXPECT_EQ(*table.row(0).price, 100);

    dialogs.clear();
    editor.setText(QStringLiteral("77"));
    delegate->setModelData(&editor, &view, view.index(0, 0));
    editor.setText(QStringLiteral("Молоко"));
    delegate->setModelData(&editor, &view, view.index(0, 1));
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(*table.row(0).intcode, 77);
    EXPECT_EQ(table.row(0).name, QStringLiteral("Молоко"));
}

// Sorting compares values: intcodes 9, 10, 100 sort numerically (as text they would give 10, 100,
// 9). Prices descending are 100000, 900, 5, and names ascending are A, b, c.
TEST_F(GridTest, SortsByValueWithEmptyCellsFirst) {
    add(10, "b", 2, 900);
    add(9, "A", std::nullopt, 100000);
    add(100, "c", 1, 5);
    grid.sortColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(shownCodes(), (QList<qint32>{9, 10, 100}));  // numbers, not texts
    grid.sortColumn(4, Qt::DescendingOrder);
    EXPECT_EQ(shownCodes(), (QList<qint32>{9, 10, 100}));
    grid.sortColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(shownCodes(), (QList<qint32>{9, 10, 100}));  // letter case ignored
    grid.sortColumn(3, Qt::AscendingOrder);
    // The blank dept of intcode 9 comes first, then dept 1 (100), then dept 2 (10).
    EXPECT_EQ(shownCodes(), (QList<qint32>{9, 100, 10}));
    grid.clearSort();
    // clearSort returns to insertion order.
    EXPECT_EQ(shownCodes(), (QList<qint32>{10, 9, 100}));
    EXPECT_EQ(table.rowCount(), 3);
}

// `shown` lists the intcodes left visible, in view order.
struct FilterCase {
    const char *what;
    int column;
    ColumnFilter filter;
    QList<qint32> shown;
};

// hasSecond follows whether a second condition was given; orJoined chooses OR over AND between the
// two.
ColumnFilter custom(FilterOp op, const QString &value, bool orJoined = false,
                    std::optional<FilterCondition> second = std::nullopt) {
    ColumnFilter f;
    f.kind = ColumnFilter::Custom;
    f.first = {op, value};
    f.hasSecond = second.has_value();
    if (second)
        f.second = *second;
    f.orJoined = orJoined;
    return f;
}

// Value, Blanks or NonBlanks, with `value` used only by Value.
ColumnFilter simple(ColumnFilter::Kind kind, const QString &value = QString()) {
    ColumnFilter f;
    f.kind = kind;
    f.value = value;
    return f;
}

class GridFilter : public GridTest, public ::testing::WithParamInterface<FilterCase> {};

// Filters hide rows in the view only: the table keeps all 4 rows, and clearFilters shows them
// again.
TEST_P(GridFilter, HidesRowsButKeepsThemInTheTable) {
    add(1, "Хлеб белый", 1, 25000);
    add(2, "хлеб чёрный", std::nullopt, 30000);
    add(3, "Молоко", 2, 899900);
    add(20, "Сыр", 2, 12345678);
    const FilterCase c = GetParam();
    view.setColumnFilter(c.column, c.filter);
    EXPECT_EQ(shownCodes(), c.shown) << c.what;
    EXPECT_EQ(table.rowCount(), 4);
    view.clearFilters();
    EXPECT_EQ(view.rowCount(), 4);
}

// For the price range, 3 <= price < 90 in money units keeps 30000 (3.00) and 899900 (89.99). It
// drops 25000 (2.50) and 12345678 (1234.57). Like, Contains and BeginsWith ignore letter case, and
// a blank dept fails NotEquals "1".
INSTANTIATE_TEST_SUITE_P(
    Filters, GridFilter,
    ::testing::Values(
        FilterCase{"value", 3, simple(ColumnFilter::Value, "2"), {3, 20}},
        FilterCase{"blanks", 3, simple(ColumnFilter::Blanks), {2}},
        FilterCase{"non-blanks", 3, simple(ColumnFilter::NonBlanks), {1, 3, 20}},
        FilterCase{"numeric greater", 0, custom(FilterOp::Greater, "2"), {3, 20}},
        FilterCase{"price range", 4, custom(FilterOp::GreaterOrEqual, "3", false, FilterCondition{FilterOp::Less, "90"}),
                   {2, 3}},
        FilterCase{"or", 0, custom(FilterOp::Equals, "1", true, FilterCondition{FilterOp::Equals, "20"}), {1, 20}},
        FilterCase{"like", 1, custom(FilterOp::Like, "хлеб%"), {1, 2}},
        FilterCase{"like single", 1, custom(FilterOp::Like, "С_р"), {20}},
        FilterCase{"contains", 1, custom(FilterOp::Contains, "ЛОК"), {3}},
        FilterCase{"not begins", 1, custom(FilterOp::NotBeginsWith, "хлеб"), {3, 20}},
        FilterCase{"blank cell fails a comparison", 3, custom(FilterOp::NotEquals, "1"), {3, 20}},
        FilterCase{"is blank", 3, custom(FilterOp::IsBlank, ""), {2}}));

TEST_F(GridTest, FilterValuesAndInvalidConditions) {
    add(3, "b", 2, 100);
    add(1, "a", std::nullopt, 100);
    add(2, "a", 10, 100);
    // Distinct values are sorted numerically for a numeric column (2 before 10), and the blank
    // dept is not listed.
    EXPECT_EQ(view.distinctValues(3), (QStringList{"2", "10"}));
    EXPECT_EQ(view.distinctValues(1), (QStringList{"a", "b"}));
    // A numeric comparison on intcode needs a number; Contains, or any operator on the name
    // column, takes any text.
    EXPECT_FALSE(view.conditionValid(0, {FilterOp::Greater, "x"}));
    EXPECT_TRUE(view.conditionValid(0, {FilterOp::Contains, "x"}));
    EXPECT_TRUE(view.conditionValid(1, {FilterOp::Greater, "x"}));
    // The empty-text state appears only when a filter hides every row; no intcode among 1, 2 and 3
    // exceeds 5.
    EXPECT_TRUE(grid.showsEmptyText() == false);
    view.setColumnFilter(0, custom(FilterOp::Greater, "5"));
    EXPECT_TRUE(grid.showsEmptyText());
}

}  // namespace
