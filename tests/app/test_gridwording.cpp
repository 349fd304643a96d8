// The grid's built-in strings after the start-up replacement: every string
// the grid offers shows the Russian text, a string not listed keeps its English.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <memory>

#include "AppTestSupport.h"
#include "Fmain.h"
#include "Ufilterbar.h"
#include "Ufilterdialog.h"
#include "Ugoodsgrid.h"
#include "Ugoodstable.h"
#include "Ugoodsview.h"
#include "Ugridtexts.h"

namespace {

// For each entry that is not a separator, the submenu's title or the action's text is taken, so
// submenus appear in the list by their titles.
QStringList texts(QMenu *menu) {
    QStringList out;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            out << (a->menu() ? a->menu()->title() : a->text());
    return out;
}

class GridWording : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        // The texts are put back to English first, so each test sees only the replacement done
        // when the window below is created.
        resetGridTexts();
        config = std::make_unique<TempConfig>(9);
        window = std::make_unique<TFmMain>();  // replaces the texts at creation
        grid = static_cast<GoodsGrid *>(window->uiGrid);
        view = static_cast<GoodsView *>(window->uiView);
    }
    void TearDown() override { window.reset(); }

    // The scripted dialogs record the errors that the custom filter test checks.
    ScriptedDialogs dialogs;
    std::unique_ptr<TempConfig> config;
    std::unique_ptr<TFmMain> window;
    GoodsGrid *grid = nullptr;
    GoodsView *view = nullptr;
};

TEST_F(GridWording, EmptyGridSaysSo) {
    // The empty text shows only while the table has no rows; one appended row hides it.
    EXPECT_TRUE(grid->showsEmptyText());
    EXPECT_EQ(grid->emptyText(), QStringLiteral("Нет данных для показа"));
    window->dsMemTable->appendRow();
    EXPECT_FALSE(grid->showsEmptyText());
}

TEST_F(GridWording, HeaderAndFilterMenus) {
    GoodsRow r;
    // The row's internal code 5 makes the filter menu list the value "5" after its fixed entries.
    r.intcode = 5;
    window->dsMemTable->appendRow(r);
    std::unique_ptr<QMenu> header(grid->createHeaderMenu(0, nullptr));
    EXPECT_EQ(texts(header.get()),
              (QStringList{"Сортировать по возрастанию", "Сортировать по убыванию", "Не определять", "Фильтр",
                           "Выравнивать", "Ширина авто.", "Ширина авто. (для всех колонок)"}));
    QMenu *align = nullptr;
    for (QAction *a : header->actions())
        if (a->menu() && a->menu()->title() == QStringLiteral("Выравнивать"))
            align = a->menu();
    ASSERT_NE(align, nullptr);
    EXPECT_EQ(texts(align), (QStringList{"слева", "справа", "по центру"}));

    std::unique_ptr<QMenu> filter(grid->createFilterMenu(0, nullptr));
    EXPECT_EQ(texts(filter.get()), (QStringList{"(Все)", "(Настроить...)", "(Пустые)", "(Не пустые)", "5"}));
}

TEST_F(GridWording, CustomFilterDialogAndFilterBar) {
    // The dialog for column 3 names the column "Отдел". That column's title then appears in the
    // filter texts checked below.
    std::unique_ptr<TFmCustomFilter> dlg(grid->createCustomFilter(3));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Пользовательский фильтр"));
    EXPECT_EQ(dlg->uiCaption->text(), QStringLiteral("Показать записи:"));
    EXPECT_EQ(dlg->uiColumn->text(), QStringLiteral("Отдел"));
    EXPECT_EQ(dlg->uiAnd->text(), QStringLiteral("И"));
    EXPECT_EQ(dlg->uiOr->text(), QStringLiteral("ИЛИ"));
    EXPECT_EQ(dlg->uiOkBtn->text(), QStringLiteral("ОК"));
    EXPECT_EQ(dlg->uiCancelBtn->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(dlg->uiHintSingle->text(), QStringLiteral("использовать _ для представления любого одиночного символа"));
    EXPECT_EQ(dlg->uiHintSeries->text(),
              QStringLiteral("использовать % для представления любой последовательности символов"));
    QStringList ops;
    for (int i = 0; i < dlg->uiOp1->count(); ++i)
        ops << dlg->uiOp1->itemText(i);
    EXPECT_EQ(ops, (QStringList{"равно", "не равно", "меньше", "меньше или равно", "больше", "больше или равно",
                                "как", "не как", "начинается с", "не начинается с", "заканчивается на",
                                "не заканчивается на", "содержит", "не содержит", "пусто", "не пусто"}));

    // A value the column cannot compare is refused and the dialog stays.
    dlg->uiOp1->setCurrentIndex(4);
    dlg->uiValue1->setCurrentText(QStringLiteral("x"));
    dlg->uiOkBtnClick();
    EXPECT_EQ(dialogs.errors(), QStringList{QStringLiteral("Неверное значение")});
    EXPECT_FALSE(view->hasFilters());

    dlg->uiValue1->setCurrentText(QStringLiteral("2"));
    dlg->uiOp2->setCurrentIndex(dlg->uiOp2->findText(QStringLiteral("пусто")));
    dlg->uiOr->setChecked(true);
    dlg->uiOkBtnClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // Two conditions on one column are joined by the chosen "или". Adding a value filter on column
    // 0 gives each column's group its own parentheses, joined by "и".
    EXPECT_EQ(view->filterText(), QStringLiteral("Отдел больше 2 или Отдел пусто"));
    ColumnFilter value;
    value.kind = ColumnFilter::Value;
    value.value = QStringLiteral("7");
    view->setColumnFilter(0, value);
    EXPECT_EQ(view->filterText(), QStringLiteral("(Вн. код равно 7) и (Отдел больше 2 или Отдел пусто)"));

    auto *bar = window->findChild<GoodsFilterBar *>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->uiCustomizeBtn->text(), QStringLiteral("Настройка..."));
    EXPECT_EQ(bar->uiClearBtn->toolTip(), QStringLiteral("Clear Filter"));  // not in the list: stays English
    bar->uiClearBtn->click();
    // Clearing from the bar removes every filter, and the bar hides because no filter is left.
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(view->hasFilters());
}

TEST(GridTexts, StartInEnglishAndChangeOneByOne) {
    resetGridTexts();
    EXPECT_EQ(gridText(GridText::NoDataToDisplay), QStringLiteral("<No data to display>"));
    EXPECT_EQ(gridText(GridText::All), QStringLiteral("(All)"));
    // setGridText changes only the text it names: Custom keeps its English default.
    setGridText(GridText::All, QStringLiteral("x"));
    EXPECT_EQ(gridText(GridText::All), QStringLiteral("x"));
    EXPECT_EQ(gridText(GridText::Custom), QStringLiteral("(Custom...)"));
    applyRussianGridTexts();
    EXPECT_EQ(gridText(GridText::All), QStringLiteral("(Все)"));
    // applyRussianGridTexts replaces only the texts on its list, so ClearFilter still equals its
    // default.
    EXPECT_EQ(gridText(GridText::ClearFilter), defaultGridText(GridText::ClearFilter));
}

}  // namespace
