/*
 * Implements the goods grid as a table view over a GoodsView proxy, with a header that draws a
 * filter drop-down button in each section and a delegate that sends edits to the table's entry
 * check. An edit goes from the editor through GoodsDelegate::commit to
 * GoodsTableModel::setFieldText on the mapped source cell. A thrown AppError is reported, and the
 * grid keeps that editor open through m_refusedEditor, while m_committing blocks commits
 * re-entered by the message box taking focus. A row appended from the keyboard is tracked in
 * m_appended and removed after the cursor leaves it untyped. Column widths are shared to fill the
 * viewport, and m_fitting stops the grid's own resizes from starting another fit.
 */
#include "Ugoodsgrid.h"

#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <algorithm>
#include <memory>

#include "Udialogs.h"
#include "Ufilterdialog.h"
#include "Ugoodstable.h"
#include "Ugoodsview.h"
#include "Ugridtexts.h"

namespace {

// Pixel width of the filter button cut from the right end of each header section; fitWidth adds it
// to the header hint so that best fit leaves room for the button.
constexpr int FilterButtonWidth = 16;
// Smallest section width; shareWidth does nothing when the room cannot give each column at least
// this much.
constexpr int MinColumnWidth = 24;

// Editor properties: the text it started with, and the cell it edits.
const char *const InitialText = "goodsInitialText";
// Stored as a QPersistentModelIndex, so the cell is still found after rows move or are sorted
// while the editor is open.
const char *const EditedCell = "goodsEditedCell";

// Reads the editor's USER property, for example a QLineEdit's text, and falls back to "text" when
// the editor declares none; converting to a string lets commit compare any editor's value with its
// starting text.
QString editorText(const QWidget *editor) {
    const QByteArray property = editor->metaObject()->userProperty().name();
    return editor->property(property.isEmpty() ? "text" : property.constData()).toString();
}

// Returns an invalid index for a null editor, and for one that never got the property, because the
// empty QVariant converts to a default persistent index.
QModelIndex editedCell(const QWidget *editor) {
    if (!editor)
        return QModelIndex();
    return editor->property(EditedCell).value<QPersistentModelIndex>();
}

// The currency editor of PRICE: it starts with the amount in the money
// format and takes digits, a minus sign, one decimal separator with up to
// the four places the table keeps, and the group separators of that format.
QLineEdit *createPriceEditor(QWidget *parent) {
    // Example: with group separator "," and decimal point ".", "-1,234.5678" matches, while a
    // fifth decimal place does not match and is rejected as typed.
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("uiPriceEdit"));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The default QLocale, the same one commit uses to strip group separators, so the separators
    // the validator accepts are the ones removed before storing.
    const QLocale locale;
    const QString pattern = QStringLiteral("-?[0-9%1]*(%2[0-9]{0,4})?")
                                .arg(QRegularExpression::escape(locale.groupSeparator()),
                                     QRegularExpression::escape(locale.decimalPoint()));
    // The validator is parented to the edit and is deleted with it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    return edit;
}

}  // namespace

// ---- header ----

GoodsHeader::GoodsHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
    // Clickable sections emit sectionClicked, which the grid turns into sorting; the sort
    // indicator stays hidden until sortColumn shows it.
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    // The grid answers customContextMenuRequested with the header menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

// Returns the rightmost FilterButtonWidth pixels of the section, at full header height, in
// viewport coordinates. Example: a section at x=100 with width 80 gives a button from x=164 to
// x=179.
QRect GoodsHeader::filterButtonRect(int logicalIndex) const {
    const int x = sectionViewportPosition(logicalIndex);
    const int w = sectionSize(logicalIndex);
    return QRect(x + w - FilterButtonWidth, 0, FilterButtonWidth, height());
}

void GoodsHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    QRect label = rect;
    label.setRight(rect.right() - FilterButtonWidth);
    // save and restore keep any painter state the base class leaves from affecting how the button
    // is drawn.
    painter->save();
    QHeaderView::paintSection(painter, label, logicalIndex);
    painter->restore();

    // The filter drop-down button; highlighted while the column is filtered.
    const QRect button(label.right() + 1, rect.top(), FilterButtonWidth, rect.height());
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = button;
    opt.section = logicalIndex;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    QStyleOption arrow;
    arrow.initFrom(this);
    // Insets the arrow 4 px on each side and centres it vertically at 8 px high. Example: a 24 px
    // button gives an inset of 24/2-4 = 8 at top and bottom, so the arrow is 8x8.
    arrow.rect = button.adjusted(4, button.height() / 2 - 4, -4, -(button.height() / 2 - 4));
    // The grid constructs this header with itself as parent; under any other parent the cast gives
    // null and the button is never highlighted.
    auto *grid = qobject_cast<const GoodsGrid *>(parentWidget());
    const bool filtered = grid && grid->goodsView() &&
                          grid->goodsView()->columnFilter(logicalIndex).kind != ColumnFilter::None;
    if (filtered) {
        QColor mark = palette().color(QPalette::Highlight);
        mark.setAlpha(90);
        painter->fillRect(button.adjusted(1, 1, -1, -1), mark);
    }
    // The arrow is drawn after the translucent fill, so it stays visible on a filtered column.
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, this);
}

void GoodsHeader::mousePressEvent(QMouseEvent *event) {
    // logicalIndexAt returns -1 past the last section, which the section >= 0 test rejects.
    const int section = logicalIndexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && section >= 0 &&
        filterButtonRect(section).contains(event->position().toPoint())) {
        // The press is kept from the base class, and the flag makes mouseReleaseEvent swallow the
        // matching release as well. The signal's handler runs the menu modally, so this returns
        // only after the menu closes.
        m_buttonPressed = true;
        emit filterButtonClicked(section);
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void GoodsHeader::mouseReleaseEvent(QMouseEvent *event) {
    if (m_buttonPressed) {
        m_buttonPressed = false;
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

// ---- editing ----

QWidget *GoodsDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const {
    // The model is the GoodsView only after setGoodsView; with any other model the field is -1 and
    // the default editor is used.
    auto *view = qobject_cast<const GoodsView *>(index.model());
    const int field = view ? view->fieldAt(index.column()) : -1;
    QWidget *editor = field == GoodsTableModel::PRICE ? createPriceEditor(parent)
                                                      : QStyledItemDelegate::createEditor(parent, option, index);
    auto *line = qobject_cast<QLineEdit *>(editor);
    // The default editor may not be a QLineEdit, and then no length limit applies; for NAME and
    // BARCODE the limits are the table's field sizes.
    if (line && field == GoodsTableModel::NAME)
        line->setMaxLength(GoodsTableModel::NameSize);
    else if (line && field == GoodsTableModel::BARCODE)
        line->setMaxLength(GoodsTableModel::BarcodeSize);
    // Lets finishEditing, commitData and keepEditorOpen find the edited cell from the editor
    // alone.
    if (editor)
        editor->setProperty(EditedCell, QVariant::fromValue(QPersistentModelIndex(index)));
    return editor;
}

void GoodsDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    auto *view = qobject_cast<const GoodsView *>(index.model());
    auto *line = qobject_cast<QLineEdit *>(editor);
    // The price editor starts with the DisplayRole text, the formatted amount the cell shows,
    // rather than the edit value.
    if (view && line && view->fieldAt(index.column()) == GoodsTableModel::PRICE)
        line->setText(index.data(Qt::DisplayRole).toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
    // Baseline for commit: when the text still equals it on leaving, the cell is treated as
    // untouched.
    editor->setProperty(InitialText, editorText(editor));
}

bool GoodsDelegate::eventFilter(QObject *object, QEvent *event) {
    // A menu popping up over the grid neither stores nor closes the editor:
    // the command chosen in it commits the value itself.
    if (event->type() == QEvent::FocusOut &&
        (static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason || QApplication::activePopupWidget()))
        return false;
    // The base filter commits and closes the editor on an ordinary focus-out and also handles Tab,
    // Enter and Escape.
    return QStyledItemDelegate::eventFilter(object, event);
}

void GoodsDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const {
    // The result is dropped here; GoodsGrid::commitData calls commit directly to act on Refused.
    commit(editor, model, index);
}

GoodsDelegate::Commit GoodsDelegate::commit(QWidget *editor, QAbstractItemModel *model,
                                            const QModelIndex &index) const {
    auto *view = qobject_cast<GoodsView *>(model);
    auto *table = view ? qobject_cast<GoodsTableModel *>(view->sourceModel()) : nullptr;
    // Without the GoodsView and GoodsTableModel pair, the base class writes through setData and
    // Stored is reported.
    if (!table) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return Commit::Stored;
    }
    // While the error box is open, the focus-out it causes would commit again; returning Unchanged
    // avoids a second check and a second box.
    if (m_reporting)
        return Commit::Unchanged;
    QString text = editorText(editor);
    // Only what the operator changed goes through the entry check: a cell
    // merely opened and left keeps its value, valid or not.
    const QVariant initial = editor->property(InitialText);
    // An invalid initial value means setEditorData never ran, so the text always goes through the
    // check.
    if (initial.isValid() && initial.toString() == text)
        return Commit::Unchanged;
    if (view->fieldAt(index.column()) == GoodsTableModel::PRICE)
        text.remove(QLocale().groupSeparator());
    // setFieldText takes source coordinates, so the proxy cell is mapped first.
    const QModelIndex cell = view->mapToSource(index);
    try {
        table->setFieldText(cell.row(), cell.column(), text);
    } catch (const AppError &e) {
        // The cell keeps its value; the message box may take the editor's focus.
        m_reporting = true;
        dialogs().error(editor->window(), e.message());
        m_reporting = false;
        return Commit::Refused;
    }
    // Sets a new baseline, so another commit of the same editor, such as the one on closing, finds
    // the text unchanged and skips the check.
    editor->setProperty(InitialText, editorText(editor));
    return Commit::Stored;
}

// ---- grid ----

GoodsGrid::GoodsGrid(QWidget *parent) : QTableView(parent) {
    // The custom header replaces the default one before a model is set, so every section gets the
    // filter button.
    m_header = new GoodsHeader(this);
    setHorizontalHeader(m_header);
    setItemDelegate(new GoodsDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // AnyKeyPressed opens the editor with the typed key as its first input.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    // No horizontal scroll bar is needed because fitColumns shares the viewport width among the
    // visible columns.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height of the font height plus 6 px.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setMinimumSectionSize(MinColumnWidth);

    connect(m_header, &QHeaderView::sectionClicked, this, &GoodsGrid::headerClicked);
    connect(m_header, &QHeaderView::sectionResized, this, &GoodsGrid::sectionResized);
    connect(m_header, &GoodsHeader::filterButtonClicked, this, [this](int column) {
        // The menu is deleted when exec returns; a chosen action's handler has already run inside
        // exec.
        std::unique_ptr<QMenu> menu(createFilterMenu(column, this));
        const QRect r = m_header->filterButtonRect(column);
        // The menu opens under the button's bottom-left corner, mapped from header coordinates to
        // screen coordinates.
        menu->exec(m_header->mapToGlobal(r.bottomLeft()));
    });
    connect(m_header, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const int column = m_header->logicalIndexAt(pos);
        // Clicks past the last section give -1 and open no menu.
        if (column < 0)
            return;
        std::unique_ptr<QMenu> menu(createHeaderMenu(column, this));
        menu->exec(m_header->mapToGlobal(pos));
    });
}

void GoodsGrid::setGoodsView(GoodsView *view) {
    m_view = view;
    setModel(view);
    // Repaints the header so the button highlight follows the current filters.
    connect(view, &GoodsView::filterChanged, m_header, [this] { m_header->viewport()->update(); });
    // modelReset and rowsRemoved repaint the viewport so the empty-grid text appears or
    // disappears.
    connect(view, &QAbstractItemModel::modelReset, viewport(), qOverload<>(&QWidget::update));
    connect(view, &QAbstractItemModel::rowsRemoved, viewport(), qOverload<>(&QWidget::update));
    // Fits the columns now that a model is set, because fitColumns returns early without one.
    fitColumns();
}

GoodsTableModel *GoodsGrid::table() const {
    // Null without a view, or when the view's source is not a GoodsTableModel.
    return m_view ? qobject_cast<GoodsTableModel *>(m_view->sourceModel()) : nullptr;
}

// Returns the first non-hidden column in visual order as a logical index, or 0 when every column
// is hidden or there are none.
int GoodsGrid::firstColumn() const {
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (!isColumnHidden(logical))
            return logical;
    }
    return 0;
}

int GoodsGrid::appendRowAndFocus() {
    GoodsTableModel *t = table();
    // Returns -1 and appends nothing without a table.
    if (!t)
        return -1;
    // One untyped appended row at a time: the cursor goes back to it.
    int row = -1;
    // When the cursor is already on the untouched appended row, that row is reused instead of
    // adding another.
    if (currentOnUntouchedRow()) {
        row = m_appended.row();
    } else {
        // A previous untouched row that the cursor has left is removed before the new one is
        // added.
        dropUntouchedRowIfLeft();
        row = t->appendRow();
        m_view->pinSourceRow(row);
        // Persistent, so the index follows the row when rows above it are removed or inserted.
        m_appended = QPersistentModelIndex(t->index(row, 0));
    }
    const QModelIndex shown = m_view->mapFromSource(t->index(row, GoodsTableModel::INTCODE));
    // mapFromSource gives an invalid index when the proxy does not show the row, for example under
    // a filter; the cursor then stays where it is but the grid still takes focus.
    if (shown.isValid()) {
        const QModelIndex first = m_view->index(shown.row(), firstColumn());
        setCurrentIndex(first);
        scrollTo(first);
    }
    setFocus();
    return row;
}

// row is a table (source) row.
bool GoodsGrid::isUntouchedAppendedRow(int row) const {
    if (!m_appended.isValid() || m_appended.row() != row || !table())
        return false;
    // Filled by other means than typing (a paste, a program) counts as typed.
    const GoodsRow &r = table()->row(row);
    // Any non-empty or non-zero field makes the row touched, whether it was typed or pasted.
    return !r.intcode && r.name.isEmpty() && r.barcode.isEmpty() && !r.dept && !r.price;
}

bool GoodsGrid::currentOnUntouchedRow() const {
    return m_view && currentIndex().isValid() &&
           isUntouchedAppendedRow(m_view->mapToSource(currentIndex()).row());
}

// Does nothing when no row is tracked or the cursor is still on it; a touched row is only
// forgotten and stays in the table.
void GoodsGrid::dropUntouchedRowIfLeft() {
    if (!m_appended.isValid() || currentOnUntouchedRow())
        return;
    const int row = m_appended.row();
    const bool untouched = isUntouchedAppendedRow(row);
    // Cleared before the removal, so a currentChanged caused by the removal finds nothing left to
    // drop.
    m_appended = QPersistentModelIndex();
    if (untouched)
        table()->removeRowsAt({row});
}

void GoodsGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QTableView::currentChanged(current, previous);
    // Like a data-aware grid: an appended row left untyped is cancelled.
    // Dropped once the cursor move has finished.
    if (m_appended.isValid() && !currentOnUntouchedRow())
        QMetaObject::invokeMethod(this, [this] { dropUntouchedRowIfLeft(); }, Qt::QueuedConnection);
}

bool GoodsGrid::finishEditing() {
    // Returns true at once when no editor is open.
    if (state() != QAbstractItemView::EditingState)
        return true;
    // Item editors are direct children of the viewport.
    const QList<QWidget *> children = viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *editor : children) {
        // Only the editor the view still holds (a closed one awaits deletion).
        const QModelIndex cell = editedCell(editor);
        if (!cell.isValid() || indexWidget(cell) != editor)
            continue;
        // Runs the grid's commitData, which sets m_refusedEditor on a refusal.
        commitData(editor);
        if (m_refusedEditor == editor) {
            m_refusedEditor = nullptr;
            // On a refusal the editor gets focus back and false stops the caller's command.
            keepEditorOpen(editor);
            return false;
        }
        // The base closeEditor with NoHint closes the editor without the cursor move that the
        // grid's own closeEditor adds.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    return true;
}

void GoodsGrid::commitData(QWidget *editor) {
    auto *delegate = qobject_cast<GoodsDelegate *>(itemDelegate());
    const QModelIndex cell = editedCell(editor);
    // Editors without an EditedCell property, or a delegate of another type, use the base
    // behaviour.
    if (!delegate || !cell.isValid()) {
        QTableView::commitData(editor);
        return;
    }
    if (m_committing)
        return;  // the focus left for the refusal's message box
    m_committing = true;
    // model() is the proxy; commit maps the cell to the table itself.
    const GoodsDelegate::Commit result = delegate->commit(editor, model(), cell);
    m_committing = false;
    // Remembered so that closeEditor and finishEditing keep this editor open instead of closing
    // it.
    if (result == GoodsDelegate::Commit::Refused)
        m_refusedEditor = editor;
    else if (result == GoodsDelegate::Commit::Stored && m_view && m_appended.isValid() &&
             m_view->mapToSource(cell).row() == m_appended.row())
        m_appended = QPersistentModelIndex();  // typed into: it stays
}

// Brings the cursor back to the edited row if it moved, focuses the editor and selects all its
// text, so typing replaces the refused value.
void GoodsGrid::keepEditorOpen(QWidget *editor) {
    const QModelIndex cell = editedCell(editor);
    if (cell.isValid() && currentIndex() != cell)
        selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    editor->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->selectAll();
}

QList<int> GoodsGrid::selectedSourceRows() const {
    QList<int> rows;
    if (!m_view || !selectionModel())
        return rows;
    // With SelectRows, each selected row gives one index per column; the contains test keeps one
    // entry per table row. Example: 2 rows × 5 columns = 10 indexes give 2 rows.
    QModelIndexList cells = selectionModel()->selectedIndexes();
    if (cells.isEmpty() && currentIndex().isValid())
        cells << currentIndex();
    for (const QModelIndex &cell : cells) {
        // Indexes that do not map to a table row give -1 and are skipped.
        const int r = m_view->mapToSource(cell).row();
        if (r >= 0 && !rows.contains(r))
            rows << r;
    }
    return rows;
}

void GoodsGrid::moveCell(bool forward) {
    if (!model() || model()->rowCount() == 0)
        return;
    QModelIndex current = currentIndex();
    const int columns = m_header->count();
    // Without a current cell, the cursor goes to the first visible column of row 0 and moves no
    // further.
    if (!current.isValid()) {
        setCurrentIndex(model()->index(0, firstColumn()));
        return;
    }
    int row = current.row();
    int visual = m_header->visualIndex(current.column());
    // Steps in visual order and skips hidden columns, wrapping between rows. Example: with visual
    // column 2 hidden, moving forward from 1 lands on 3; forward from the last column of row 5
    // goes to visual 0 of row 6, and on to 1 if 0 is hidden.
    do {
        visual += forward ? 1 : -1;
        if (visual >= columns) {
            if (row + 1 >= model()->rowCount())
                return;  // the last cell stays
            ++row;
            visual = 0;
        } else if (visual < 0) {
            if (row == 0)
                return;
            --row;
            visual = columns - 1;
        }
    } while (isColumnHidden(m_header->logicalIndex(visual)));
    const QModelIndex next = model()->index(row, m_header->logicalIndex(visual));
    // ClearAndSelect with Rows selects the whole new row, matching the grid's SelectRows
    // behaviour.
    selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(next);
}

void GoodsGrid::keyPressEvent(QKeyEvent *event) {
    // The keypad flag is ignored, so keypad Enter counts as an unmodified key.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (state() != QAbstractItemView::EditingState && mods == Qt::NoModifier) {
        // Also true for an empty or missing model, so Down on an empty grid appends the first row.
        const bool lastRow = !model() || model()->rowCount() == 0 ||
                             currentIndex().row() == model()->rowCount() - 1;
        switch (event->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            moveCell(true);
            event->accept();
            return;
        case Qt::Key_Insert:
            appendRowAndFocus();
            event->accept();
            return;
        case Qt::Key_Down:
            if (lastRow) {
                appendRowAndFocus();
                event->accept();
                return;
            }
            break;
        default:
            break;
        }
    }
    // Backtab arrives with the Shift modifier, so it is tested outside the no-modifier block.
    if (state() != QAbstractItemView::EditingState && event->key() == Qt::Key_Backtab) {
        moveCell(false);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void GoodsGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
    if (m_committing)
        return;  // the refusal's message box took the focus: the editor stays
    // A refused editor stays open whatever key closed it.
    if (editor && editor == m_refusedEditor) {
        // A refused value is corrected where it was typed.
        m_refusedEditor = nullptr;
        keepEditorOpen(editor);
        return;
    }
    // Editor keys arrive as hints: Tab and Backtab become EditNextItem and EditPreviousItem. Those
    // are passed on as NoHint and moved with moveCell, so hidden columns are skipped and rows wrap
    // the grid's way.
    switch (hint) {
    case QAbstractItemDelegate::EditNextItem:
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        moveCell(true);
        break;
    case QAbstractItemDelegate::EditPreviousItem:
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        moveCell(false);
        break;
    // The base class still receives SubmitModelCache; the cursor then advances as for Tab.
    case QAbstractItemDelegate::SubmitModelCache:  // Enter
        QTableView::closeEditor(editor, hint);
        moveCell(true);
        break;
    default:
        // Other hints, such as the revert sent on Escape, are handled only by the base class.
        QTableView::closeEditor(editor, hint);
    }
}

QString GoodsGrid::emptyText() const { return gridText(GridText::NoDataToDisplay); }

// Also true when a filter hides every row, since the proxy's row count is checked.
bool GoodsGrid::showsEmptyText() const { return !model() || model()->rowCount() == 0; }

// The text is painted over the base drawing after the base paint has run.
void GoodsGrid::paintEvent(QPaintEvent *event) {
    QTableView::paintEvent(event);
    if (!showsEmptyText())
        return;
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::PlaceholderText));
    // Leaves 4 px at each side and 8 px at the top.
    const QRect area = viewport()->rect().adjusted(4, 8, -4, 0);
    p.drawText(area, Qt::AlignHCenter | Qt::AlignTop, emptyText());
}

void GoodsGrid::resizeEvent(QResizeEvent *event) {
    QTableView::resizeEvent(event);
    // Refits the columns to the new viewport width.
    fitColumns();
}

void GoodsGrid::headerClicked(int column) {
    // The header has already flipped its own arrow by now, so the grid
    // keeps the order itself: a click on the sorted column reverses it.
    const Qt::SortOrder order = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder
                                    ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortColumn(column, order);
}

void GoodsGrid::sortColumn(int column, Qt::SortOrder order) {
    if (!m_view)
        return;
    // Stores the order headerClicked compares against the next time.
    m_sortColumn = column;
    m_sortOrder = order;
    m_view->sort(column, order);
    m_header->setSortIndicator(column, order);
    m_header->setSortIndicatorShown(true);
}

void GoodsGrid::clearSort() {
    if (!m_view)
        return;
    m_sortColumn = -1;
    // Column -1 asks the view for no sort column; the indicator is hidden to match.
    m_view->sort(-1);
    m_header->setSortIndicatorShown(false);
}

void GoodsGrid::sectionResized(int column, int, int) {
    // Skipped while the grid resizes sections itself, so only other resizes, such as the
    // operator's drag, start a refit.
    if (!m_fitting)
        fitColumns(column);
}

// Returns logical indexes in visual (on-screen) order.
QList<int> GoodsGrid::visibleColumns() const {
    QList<int> columns;
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (!isColumnHidden(logical))
            columns << logical;
    }
    return columns;
}

// Splits room in proportion to the current widths, with the last column taking the remainder so
// the total equals room exactly. Example: room 300 and widths 100, 50, 50 give shares 150 and 75,
// and the last column gets 300-150-75 = 75.
void GoodsGrid::shareWidth(const QList<int> &columns, int room) {
    if (columns.isEmpty() || room < MinColumnWidth * columns.size())
        return;
    int total = 0;
    // std::max(1, …) keeps total above zero even for zero-width sections.
    for (int c : columns)
        total += std::max(1, m_header->sectionSize(c));
    // Set during the resizes so that sectionResized does not start another fit.
    m_fitting = true;
    int left = room;
    for (int i = 0; i < columns.size(); ++i) {
        // The product is computed in qint64 so room times width cannot overflow int.
        const int share = int(qint64(room) * std::max(1, m_header->sectionSize(columns[i])) / total);
        const int size = i + 1 == columns.size() ? left : std::max(MinColumnWidth, share);
        m_header->resizeSection(columns[i], size);
        left -= size;
    }
    m_fitting = false;
}

void GoodsGrid::fitColumns(int fixedColumn) {
    // Returns early while a fit is running and when no model is set.
    if (m_fitting || !model())
        return;
    const QList<int> all = visibleColumns();
    const int at = all.indexOf(fixedColumn);
    // Without a fixed column, or when it is hidden, every visible column shares the viewport
    // width.
    if (at < 0) {
        shareWidth(all, viewport()->width());
        return;
    }
    // A column the operator resized keeps its width; those right of it share
    // the rest (those left of it, for the last column).
    QList<int> fixed = all.mid(0, at + 1), others = all.mid(at + 1);
    if (others.isEmpty()) {
        fixed = {fixedColumn};
        others = all.mid(0, at);
    }
    int room = viewport()->width();
    for (int c : fixed)
        room -= m_header->sectionSize(c);
    shareWidth(others, room);
}

int GoodsGrid::fitWidth(int column) const {
    // Takes the largest of the minimum width, the widest cell content and the header label hint
    // plus the button.
    return std::max({MinColumnWidth, sizeHintForColumn(column), m_header->sectionSizeHint(column) + FilterButtonWidth});
}

void GoodsGrid::bestFit(int column) {
    // Out-of-range columns and a missing model are ignored.
    if (column < 0 || column >= m_header->count() || !model())
        return;
    m_fitting = true;
    // Resized under m_fitting, so sectionResized does not treat this as an operator resize.
    m_header->resizeSection(column, fitWidth(column));
    m_fitting = false;
    QList<int> others = visibleColumns();
    others.removeAll(column);
    // The other visible columns share the width left beside the fitted column.
    shareWidth(others, viewport()->width() - m_header->sectionSize(column));
}

void GoodsGrid::bestFitAll() {
    if (!model())
        return;
    m_fitting = true;
    for (int c : visibleColumns())
        m_header->resizeSection(c, fitWidth(c));
    m_fitting = false;
    // After each column is sized to its content, fitColumns scales them all in proportion to fill
    // the viewport.
    fitColumns();
}

QMenu *GoodsGrid::createHeaderMenu(int column, QWidget *parent) {
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("uiHeaderMenu"));
    menu->addAction(gridText(GridText::SortAscending), this, [this, column] { sortColumn(column, Qt::AscendingOrder); });
    menu->addAction(gridText(GridText::SortDescending), this, [this, column] { sortColumn(column, Qt::DescendingOrder); });
    menu->addAction(gridText(GridText::SortNone), this, [this] { clearSort(); });
    menu->addSeparator();
    // Parented to the header menu, so it is deleted along with it.
    QMenu *filter = createFilterMenu(column, menu);
    filter->setTitle(gridText(GridText::Filter));
    menu->addMenu(filter);
    menu->addSeparator();
    QMenu *align = menu->addMenu(gridText(GridText::Alignment));
    align->addAction(gridText(GridText::AlignLeft), this, [this, column] { m_view->setColumnAlignment(column, Qt::AlignLeft); });
    align->addAction(gridText(GridText::AlignRight), this, [this, column] { m_view->setColumnAlignment(column, Qt::AlignRight); });
    align->addAction(gridText(GridText::AlignCenter), this, [this, column] { m_view->setColumnAlignment(column, Qt::AlignHCenter); });
    menu->addSeparator();
    menu->addAction(gridText(GridText::BestFit), this, [this, column] { bestFit(column); });
    menu->addAction(gridText(GridText::BestFitAll), this, [this] { bestFitAll(); });
    return menu;
}

QMenu *GoodsGrid::createFilterMenu(int column, QWidget *parent) {
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("uiFilterMenu"));
    if (!m_view)
        return menu;
    const ColumnFilter current = m_view->columnFilter(column);
    // Actions in a QActionGroup are exclusive by default, so only the current filter shows a check
    // mark.
    auto *group = new QActionGroup(menu);
    // Generic lambda that takes any handler type and adds a checkable action to both the menu and
    // the group.
    auto add = [&](const QString &text, bool checked, auto handler) {
        QAction *a = menu->addAction(text, this, handler);
        a->setCheckable(true);
        a->setChecked(checked);
        group->addAction(a);
        return a;
    };
    // All is checked while the column has a filter of kind None, and choosing it sets a default
    // ColumnFilter.
    add(gridText(GridText::All), current.kind == ColumnFilter::None,
        [this, column] { m_view->setColumnFilter(column, ColumnFilter()); });
    add(gridText(GridText::Custom), current.kind == ColumnFilter::Custom,
        [this, column] { showCustomFilter(column); });
    add(gridText(GridText::Blanks), current.kind == ColumnFilter::Blanks, [this, column] {
        ColumnFilter f;
        f.kind = ColumnFilter::Blanks;
        m_view->setColumnFilter(column, f);
    });
    add(gridText(GridText::NonBlanks), current.kind == ColumnFilter::NonBlanks, [this, column] {
        ColumnFilter f;
        f.kind = ColumnFilter::NonBlanks;
        m_view->setColumnFilter(column, f);
    });
    // Each distinct value becomes an action; it is checked when the column has a Value filter with
    // exactly that text.
    const QStringList values = m_view->distinctValues(column);
    if (!values.isEmpty())
        menu->addSeparator();
    for (const QString &value : values)
        add(value, current.kind == ColumnFilter::Value && current.value == value, [this, column, value] {
            ColumnFilter f;
            f.kind = ColumnFilter::Value;
            f.value = value;
            m_view->setColumnFilter(column, f);
        });
    return menu;
}

TFmCustomFilter *GoodsGrid::createCustomFilter(int column) {
    // Parented to the grid, but showCustomFilter deletes it itself once exec returns.
    return new TFmCustomFilter(m_view, column, this);
}

void GoodsGrid::showCustomFilter(int column) {
    std::unique_ptr<TFmCustomFilter> dlg(createCustomFilter(column));
    // Modal; the unique_ptr deletes the dialog when this function returns.
    dlg->exec();
}
