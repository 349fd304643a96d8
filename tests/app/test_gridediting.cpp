// Editing in the main window's goods grid, driven by keys and the mouse:
// a value still being typed reaches every command that reads the table,
// untouched editors raise nothing, refused values stay in their editor,
// untyped appended rows go away, the header sorts both ways, and the
// price editor takes amounts only.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <functional>

#include "GoodsTransferSupport.h"
#include "Ucodepage.h"
#include "Ugoodsgrid.h"
#include "Ugoodsview.h"

namespace {

// Key clicks that carry `text`, Cyrillic included.
void typeText(QWidget *to, const QString &text) {
    // ASCII characters go through keyClick, which maps the character to its key code. Any other
    // character, Cyrillic for instance, is sent with Qt::Key_unknown and the character as the
    // event text, so the receiver sees only the text.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(to, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, to, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Opens the menu of the bar that holds `item` with the mouse and clicks `item`.
void chooseFromMenuBar(QMenuBar *bar, QAction *item) {
    // Only menus that hold `item` directly are searched; an item inside a submenu is not found and
    // ends in FAIL(). The top entry is clicked at the centre of its geometry, and the item is
    // clicked only after the menu is really shown. An ASSERT here leaves only this helper, so the
    // calling test goes on after a failed wait.
    for (QAction *top : bar->actions()) {
        QMenu *menu = top->menu();
        if (!menu || !menu->actions().contains(item))
            continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        return;
    }
    FAIL() << "no menu holds " << item->objectName().toStdString();
}

// Pops the grid's menu up and clicks `item`.
void chooseFromPopup(QMenu *menu, QAction *item) {
    // The popup opens at a fixed screen point. The click waits until the menu is visible, and
    // processEvents afterwards lets the events posted by the chosen command run before the caller
    // checks anything.
    menu->popup(QPoint(50, 50));
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QCoreApplication::processEvents();
}

// The using-declarations under public let the free lambdas in the parameter tables reach dialogs,
// main and reg through a GridEditing reference.
class GridEditing : public TransferTest {
public:
    using TransferTest::dialogs;
    using TransferTest::main;
    using TransferTest::reg;

protected:
    // The window must be active before keys are sent, or key clicks would reach no focused widget.
    // The static_casts take uiGrid and uiView to be a GoodsGrid and a GoodsView.
    void SetUp() override {
        TransferTest::SetUp();
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        grid = static_cast<GoodsGrid *>(main->uiGrid);
        view = static_cast<GoodsView *>(main->uiView);
    }

public:
    // Prices are counts of ten-thousandths: the price editor cases below store "12" as 120000, so
    // 10000 here is an amount of 1.
    void addRow(qint32 intcode, const QString &name, qint32 dept, qint64 price) {
        main->dsMemTable->appendRow(goodsRow(intcode, name, QString(), dept, price));
    }

    // Indexes come from the view, so `row` counts rows in the shown order, which differs from the
    // table's order once a header click has sorted the grid.
    QModelIndex cell(int row, int field) const { return view->index(row, field); }

    // The open editor (a closed one may wait for its deferred deletion).
    QLineEdit *editor() const {
        // A closed editor can stay a child of the viewport until its deferred deletion, so only a
        // visible one counts. With none visible the result is nullptr.
        for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }

    // Types over a cell: the first key opens the editor, the rest go into it.
    void typeOver(const QModelIndex &at, const QString &text) {
        // `text` must not be empty: with no first key no editor opens, and the assertion fails and
        // ends the helper. The first key goes to the grid and opens the editor on the current
        // cell. The rest are typed into that editor and stay uncommitted.
        grid->setFocus();
        grid->setCurrentIndex(at);
        typeText(grid, text.left(1));
        ASSERT_NE(editor(), nullptr);
        typeText(editor(), text.mid(1));
    }

    // processEvents lets posted work started by the key, such as closing an editor or dropping a
    // row, run before the caller checks.
    void press(QWidget *to, int key) {
        QTest::keyClick(to, static_cast<Qt::Key>(key));
        QCoreApplication::processEvents();
    }

    // RawRole is read in view order, so the list shows the order in which the grid displays the
    // codes.
    QList<qint32> shownCodes() const {
        QList<qint32> codes;
        for (int r = 0; r < view->rowCount(); ++r)
            codes << cell(r, GoodsTableModel::INTCODE).data(GoodsTableModel::RawRole).toInt();
        return codes;
    }

    void clickHeader(int field) {
        auto *header = grid->horizontalHeader();
        // sectionViewportPosition gives the left edge of the section in header viewport
        // coordinates, so the click is sent to the header's viewport, 10 pixels in and halfway
        // down.
        const int x = header->sectionViewportPosition(field) + 10;  // away from the filter button
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }

    // Both pointers are non-owning and point into main's widgets. SetUp sets them.
    GoodsGrid *grid = nullptr;
    GoodsView *view = nullptr;
};

// ---- a value still being typed ----

struct PendingCase {
    // `what` names the case in gtest output through PrintTo. `command` runs while an edit is still
    // pending, and `check` runs after the command's events are processed.
    const char *what;
    std::function<void(GridEditing &)> command;
    std::function<void(GridEditing &)> check;
};

void PrintTo(const PendingCase &c, std::ostream *os) { *os << c.what; }

// The case lambdas that need file() cast their GridEditing reference down to PendingValue. The
// cast is sound only because those lambdas are instantiated for this suite alone.
class PendingValue : public GridEditing, public ::testing::WithParamInterface<PendingCase> {
public:
    QString file() const { return files.filePath(QStringLiteral("goods.csv")); }
    // When the file cannot be opened the bytes are empty, so a file the command never wrote fails
    // the contains() checks instead of stopping the test.
    QByteArray fileBytes() const {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir files;
};

TEST_P(PendingValue, ReachesTheCommand) {
    const PendingCase c = GetParam();
    addRow(1, QStringLiteral("Хлеб"), 1, 10000);
    addRow(2, QStringLiteral("Молоко"), 1, 20000);
    typeOver(cell(0, GoodsTableModel::NAME), QStringLiteral("Сок"));
    // The table still holds the old name at this point, so the command itself must bring the typed
    // "Сок" in before it reads the table.
    ASSERT_EQ(main->dsMemTable->row(0).name, QStringLiteral("Хлеб"));  // still in the editor
    c.command(*this);
    QCoreApplication::processEvents();
    SCOPED_TRACE(c.what);
    // The name check after this shows that the typed value was committed by the command. The case
    // check then shows that the command used it.
    EXPECT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join('\n').toStdString();
    EXPECT_EQ(main->dsMemTable->row(0).name, QStringLiteral("Сок"));
    c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, PendingValue,
    ::testing::Values(
        PendingCase{"save",
                    [](GridEditing &t) {
                        auto &p = static_cast<PendingValue &>(t);
                        // The save command is pointed at the temporary file through the current
                        // file name before Save is chosen from the main menu.
                        p.main->setCurrentFileName(p.file());
                        chooseFromMenuBar(p.main->uiMainMenu, p.main->cmSaveFile);
                    },
                    [](GridEditing &t) {
                        // The file is compared in the ANSI code page, so the expected "intcode 1,
                        // name Сок" line start goes through toAnsi first.
                        EXPECT_TRUE(static_cast<PendingValue &>(t).fileBytes().contains(toAnsi(QStringLiteral("1,Сок,"))));
                    }},
        PendingCase{"save as",
                    [](GridEditing &t) {
                        auto &p = static_cast<PendingValue &>(t);
                        // The queued file name is the scripted answer to the file dialog that Save
                        // As asks.
                        p.dialogs.fileNames.push_back(p.file());
                        chooseFromMenuBar(p.main->uiMainMenu, p.main->cmSaveFileAs);
                    },
                    [](GridEditing &t) {
                        EXPECT_TRUE(static_cast<PendingValue &>(t).fileBytes().contains(toAnsi(QStringLiteral("1,Сок,"))));
                    }},
        PendingCase{"upload",
                    [](GridEditing &t) { chooseFromMenuBar(t.main->uiMainMenu, t.main->cmUpload); },
                    [](GridEditing &t) {
                        EXPECT_EQ(t.main->infoText(), QStringLiteral("Выгрузка данных завершена"));
                        // The record read is the one that starts one TALVEK_GOODS_SIZE past the
                        // start of the goods area. Its fixed-size name field is decoded with
                        // fromAnsi over the whole field.
                        const std::vector<uint8_t> area = goodsArea(t.reg.emu);
                        const _TalvekGoods g = unpackGoods(&area[TALVEK_GOODS_SIZE]);
                        EXPECT_EQ(fromAnsi(g.name, sizeof g.name), QStringLiteral("Сок"));
                    }},
        PendingCase{"check",
                    [](GridEditing &t) { chooseFromPopup(t.main->uiTableMenu, t.main->pmValidate); },
                    [](GridEditing &t) { EXPECT_TRUE(t.dialogs.messages().isEmpty()); }},
        PendingCase{"delete, declined",
                    [](GridEditing &t) {
                        // The queued No declines the confirmation. The body's checks still require
                        // that the name was committed first, and this case's check requires that
                        // the editor is closed and both rows remain.
                        t.dialogs.answers.push_back(Answer::No);
                        // Triggered as the menu does: offscreen, the popup's focus
                        // shuffle would commit the editor by itself.
                        t.main->pmDelete->trigger();
                    },
                    [](GridEditing &t) {
                        EXPECT_EQ(t.main->dsMemTable->rowCount(), 2);
                        EXPECT_EQ(t.editor(), nullptr);
                    }},
        PendingCase{"delete all, declined",
                    [](GridEditing &t) {
                        // Cancel declines the delete-all confirmation, so both rows must survive
                        // while the pending name is still committed.
                        t.dialogs.answers.push_back(Answer::Cancel);
                        t.main->pmDeleteAll->trigger();
                    },
                    [](GridEditing &t) { EXPECT_EQ(t.main->dsMemTable->rowCount(), 2); }}));

TEST_F(GridEditing, PendingBlankNameIsCaughtByTheRowCheck) {
    addRow(1, QStringLiteral("Хлеб"), 1, 10000);
    // Two spaces are a name that commits without a refusal. Only the row check flags it, and
    // `valid` equal to MaskName alone shows that no other field of the row was flagged.
    typeOver(cell(0, GoodsTableModel::NAME), QStringLiteral("  "));
    chooseFromPopup(main->uiTableMenu, main->pmValidate);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Есть ошибки")});
    EXPECT_EQ(main->dsMemTable->row(0).valid, GoodsTableModel::MaskName);
}

TEST_F(GridEditing, RefusedPendingValueStopsTheCommand) {
    addRow(1, QStringLiteral("Хлеб"), 1, 10000);
    const QString file = reg.config.dir() + QStringLiteral("/goods.csv");
    main->setCurrentFileName(file);
    // An internal code of 0 is refused when it is committed, so each command below must report the
    // refusal and stop before doing its work.
    typeOver(cell(0, GoodsTableModel::INTCODE), QStringLiteral("0"));
    chooseFromMenuBar(main->uiMainMenu, main->cmSaveFile);
    chooseFromMenuBar(main->uiMainMenu, main->cmUpload);
    // Last: the offscreen platform leaves the window inactive after a popup.
    chooseFromPopup(main->uiTableMenu, main->pmDeleteAll);
    const QString refusal = QStringLiteral("Некорректное значение поля <Вн.код>");
    // Each command reports the refusal (the offscreen platform's focus
    // shuffle around the popup may report it once more).
    QStringList errors = dialogs.errors();
    // Three commands report the refusal at least once each. After duplicates are removed, exactly
    // one distinct text must be left.
    EXPECT_GE(errors.size(), 3);
    errors.removeDuplicates();
    EXPECT_EQ(errors, QStringList{refusal});
    // No confirmation was asked, no file was written and no request reached the emulator. The
    // refused "0" stays in the open editor while the table keeps 1.
    EXPECT_TRUE(dialogs.texts(DialogCall::Confirm).isEmpty());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(reg.emu.requests().empty());
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), QStringLiteral("0"));
    EXPECT_EQ(*main->dsMemTable->row(0).intcode, 1);
}

// ---- editors left untouched, refused values ----

struct UntouchedCase {
    const char *what;
    // `row` is loaded as row 0, `field` is the cell whose editor opens with F2, and `leaveKey`
    // closes that editor without any typing.
    GoodsRow row;
    int field;
    int leaveKey;
};

void PrintTo(const UntouchedCase &c, std::ostream *os) { *os << c.what; }

class UntouchedEditor : public GridEditing, public ::testing::WithParamInterface<UntouchedCase> {};

TEST_P(UntouchedEditor, RaisesNothingAndKeepsTheValue) {
    const UntouchedCase c = GetParam();
    main->dsMemTable->appendRow(c.row);
    main->dsMemTable->appendRow(goodsRow(5, QStringLiteral("Второй"), QString(), 1, 100));
    grid->setFocus();
    grid->setCurrentIndex(cell(0, c.field));
    press(grid, Qt::Key_F2);
    ASSERT_NE(editor(), nullptr) << c.what;
    press(editor(), c.leaveKey);
    // Leaving an untouched editor must raise no dialog at all, not even for a value that would be
    // refused if it were typed.
    EXPECT_TRUE(dialogs.calls.empty()) << c.what << ": " << dialogs.errors().join('\n').toStdString();
    EXPECT_EQ(editor(), nullptr) << c.what;
    const GoodsRow &after = main->dsMemTable->row(0);
    // These fields are dereferenced elsewhere, so they are optionals here, and EXPECT_EQ also
    // requires an empty field to stay empty.
    EXPECT_EQ(after.intcode, c.row.intcode) << c.what;
    EXPECT_EQ(after.dept, c.row.dept) << c.what;
    EXPECT_EQ(after.price, c.row.price) << c.what;
}

GoodsRow emptyRow() { return GoodsRow(); }

// The cases pair empty cells with values that typing would refuse (department 17 and internal code
// 0, as the other tests show) or that carry four decimal places: 5 is an amount of 0.0005.
INSTANTIATE_TEST_SUITE_P(
    Cells, UntouchedEditor,
    ::testing::Values(UntouchedCase{"empty INTCODE", emptyRow(), GoodsTableModel::INTCODE, Qt::Key_Tab},
                      UntouchedCase{"empty PRICE", emptyRow(), GoodsTableModel::PRICE, Qt::Key_Return},
                      UntouchedCase{"downloaded DEPT 17", goodsRow(1, "a", "", 17, 100), GoodsTableModel::DEPT,
                                    Qt::Key_Tab},
                      UntouchedCase{"loaded INTCODE 0", goodsRow(0, "a", "", 1, 100), GoodsTableModel::INTCODE,
                                    Qt::Key_Return},
                      UntouchedCase{"price of 4 places", goodsRow(1, "a", "", 1, 5), GoodsTableModel::PRICE,
                                    Qt::Key_Tab}));

TEST_F(GridEditing, AddThenF2AndTabRaisesNothing) {
    // The appended row is the only row, and it is current, so F2 opens an editor on it.
    chooseFromPopup(main->uiTableMenu, main->pmAppend);
    ASSERT_EQ(main->dsMemTable->rowCount(), 1);
    press(grid, Qt::Key_F2);
    ASSERT_NE(editor(), nullptr);
    press(editor(), Qt::Key_Tab);
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.errors().join('\n').toStdString();
    // Tab moves the cursor one column on, to NAME, with no message raised for the empty cell it
    // left.
    EXPECT_EQ(grid->currentIndex(), cell(0, GoodsTableModel::NAME));
}

TEST_F(GridEditing, RefusedValueStaysInItsEditorSelected) {
    addRow(1, QStringLiteral("Хлеб"), 3, 10000);
    addRow(2, QStringLiteral("Сыр"), 4, 10000);
    for (int key : {Qt::Key_Tab, Qt::Key_Return}) {
        dialogs.clear();
        // The loop runs the same checks once with Tab and once with Return as the key that leaves
        // the editor.
        typeOver(cell(0, GoodsTableModel::DEPT), QStringLiteral("17"));
        press(editor(), key);
        EXPECT_EQ(dialogs.errors(), QStringList{QStringLiteral("Некорректное значение поля <Отдел>")});
        ASSERT_NE(editor(), nullptr) << key;
        EXPECT_EQ(editor()->text(), QStringLiteral("17"));
        // The refused text is left selected, so the next key typed replaces it instead of being
        // appended to it.
        EXPECT_EQ(editor()->selectedText(), QStringLiteral("17"));
        EXPECT_TRUE(editor()->hasFocus());
        EXPECT_EQ(grid->currentIndex(), cell(0, GoodsTableModel::DEPT));
        EXPECT_EQ(*main->dsMemTable->row(0).dept, 3);

        // Corrected in place, it is stored and the cursor moves on.
        typeText(editor(), QStringLiteral("9"));
        press(editor(), key);
        // The count stays at one: typing "9" replaced the selected "17", and the stored 9 raised
        // nothing new.
        EXPECT_EQ(dialogs.errors().size(), 1);
        EXPECT_EQ(*main->dsMemTable->row(0).dept, 9);
        EXPECT_EQ(editor(), nullptr);
        EXPECT_EQ(grid->currentIndex(), cell(0, GoodsTableModel::PRICE));
        // The department is set back to 3 so that the next key's round checks the same starting
        // value.
        main->dsMemTable->setFieldText(0, GoodsTableModel::DEPT, QStringLiteral("3"));
    }
}

// ---- appended rows ----

TEST_F(GridEditing, UntypedAppendedRowsLeaveNoTrail) {
    addRow(1, QStringLiteral("Хлеб"), 1, 10000);
    grid->setFocus();
    grid->setCurrentIndex(cell(0, GoodsTableModel::NAME));
    // Each round moves down and appends. Only one untyped appended row is left afterwards, so
    // untyped rows do not pile up when the cursor keeps moving.
    for (int i = 0; i < 3; ++i) {
        press(grid, Qt::Key_Down);
        press(grid, Qt::Key_Insert);
    }
    EXPECT_EQ(main->dsMemTable->rowCount(), 2);
    press(grid, Qt::Key_Up);  // the cursor leaves the untyped row
    EXPECT_EQ(main->dsMemTable->rowCount(), 1);

    // A row typed into stays.
    press(grid, Qt::Key_Down);
    typeOver(grid->currentIndex(), QStringLiteral("7"));
    // Return commits the typed 7, so this row is kept when the cursor leaves it.
    press(editor(), Qt::Key_Return);
    press(grid, Qt::Key_Up);
    ASSERT_EQ(main->dsMemTable->rowCount(), 2);
    EXPECT_EQ(*main->dsMemTable->row(1).intcode, 7);
    chooseFromPopup(main->uiTableMenu, main->pmAppend);
    EXPECT_EQ(main->dsMemTable->rowCount(), 3);
    // A row appended from the menu is dropped when the current index is set directly, not only
    // when keys move the cursor.
    grid->setCurrentIndex(cell(0, GoodsTableModel::INTCODE));
    QCoreApplication::processEvents();
    EXPECT_EQ(main->dsMemTable->rowCount(), 2);
}

// ---- sorting by the header ----

TEST_F(GridEditing, HeaderClicksToggleTheOrder) {
    // Codes 2, 3, 1 carry prices 3, 1, 2. Sorted by price ascending this gives 3, 1, 2, and
    // descending gives 2, 1, 3.
    addRow(2, QStringLiteral("б"), 1, 30000);
    addRow(3, QStringLiteral("а"), 1, 10000);
    addRow(1, QStringLiteral("в"), 1, 20000);
    auto *header = grid->horizontalHeader();
    const QList<qint32> up = {1, 2, 3}, down = {3, 2, 1};
    // Each click on the same section flips the order, and the third click returns to ascending
    // with no unsorted step in between.
    for (const QList<qint32> &want : {up, down, up}) {
        clickHeader(GoodsTableModel::INTCODE);
        EXPECT_EQ(shownCodes(), want);
        EXPECT_EQ(header->sortIndicatorOrder(), want == up ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    // A click on another section starts it ascending and moves the sort indicator to that section.
    clickHeader(GoodsTableModel::PRICE);
    EXPECT_EQ(shownCodes(), (QList<qint32>{3, 1, 2}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(header->sortIndicatorSection(), GoodsTableModel::PRICE);
    clickHeader(GoodsTableModel::PRICE);
    EXPECT_EQ(shownCodes(), (QList<qint32>{2, 1, 3}));
}

// ---- the price editor ----

struct PriceCase {
    const char *what;
    QString typed;   // keys typed over the cell ('.' is the decimal separator)
    QString shown;   // what the editor then holds
    // `stored` is the table's price in ten-thousandths: "0.1234" is stored as 1234.
    qint64 stored;
};

void PrintTo(const PriceCase &c, std::ostream *os) { *os << c.what; }

class PriceEditor : public GridEditing, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(PriceEditor, TakesAmountsOnly) {
    const PriceCase c = GetParam();
    // Cases are written with '.', which is swapped for the default locale's decimal point in both
    // the typed and the expected text.
    const QString point = QLocale().decimalPoint();
    addRow(1, QStringLiteral("Хлеб"), 1, 10000);
    typeOver(cell(0, GoodsTableModel::PRICE), QString(c.typed).replace(u'.', point));
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->text(), QString(c.shown).replace(u'.', point)) << c.what;
    press(editor(), Qt::Key_Return);
    EXPECT_EQ(*main->dsMemTable->row(0).price, c.stored) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PriceEditor,
    ::testing::Values(PriceCase{"letters", "1a2b", "12", 120000},
                      PriceCase{"one separator", "3.5.7", "3.57", 35700},
                      PriceCase{"four places", "0.123456", "0.1234", 1234},
                      PriceCase{"minus", "-2", "-2", -20000}));

TEST_F(GridEditing, PriceEditorStartsWithTheMoneyFormat) {
    addRow(1, QStringLiteral("Хлеб"), 1, 12345678900);  // 1234567.89
    grid->setFocus();
    grid->setCurrentIndex(cell(0, GoodsTableModel::PRICE));
    press(grid, Qt::Key_F2);
    ASSERT_NE(editor(), nullptr);
    // The editor opens with the same money-formatted text that the cell displays, group separators
    // included.
    EXPECT_EQ(editor()->text(), cell(0, GoodsTableModel::PRICE).data().toString());
    EXPECT_TRUE(editor()->text().contains(QLocale().groupSeparator()));
    // A grouped amount typed back is taken as the amount.
    editor()->selectAll();
    typeText(editor(), QStringLiteral("1") + QLocale().groupSeparator() + QStringLiteral("000"));
    press(editor(), Qt::Key_Return);
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(*main->dsMemTable->row(0).price, 10000000);
}

// ---- the empty grid ----

TEST_F(GridEditing, EmptyTextUsesThePlaceholderColour) {
    // The grid has no rows, so the viewport paints its empty text. That text must use the
    // placeholder colour (blue) and never the disabled text colour (red). The white base keeps
    // both colour thresholds from matching background pixels.
    QPalette pal = grid->palette();
    pal.setColor(QPalette::PlaceholderText, QColor(0, 0, 255));
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(255, 0, 0));
    pal.setColor(QPalette::Base, Qt::white);
    grid->setPalette(pal);
    const QImage shot = grid->viewport()->grab().toImage();
    int blue = 0, red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            blue += c.blue() > 200 && c.red() < 100 && c.green() < 100;
            red += c.red() > 200 && c.blue() < 100 && c.green() < 100;
        }
    EXPECT_GT(blue, 10);
    EXPECT_EQ(red, 0);
}

}  // namespace
