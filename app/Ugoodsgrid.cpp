#include "Ugoodsgrid.h"

#include <QActionGroup>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <memory>

#include "Udialogs.h"
#include "Ufilterdialog.h"
#include "Ugoodstable.h"
#include "Ugoodsview.h"
#include "Ugridtexts.h"

namespace {

constexpr int FilterButtonWidth = 16;
constexpr int MinColumnWidth = 24;

}  // namespace

// ---- header ----

GoodsHeader::GoodsHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

QRect GoodsHeader::filterButtonRect(int logicalIndex) const {
    const int x = sectionViewportPosition(logicalIndex);
    const int w = sectionSize(logicalIndex);
    return QRect(x + w - FilterButtonWidth, 0, FilterButtonWidth, height());
}

void GoodsHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const {
    QRect label = rect;
    label.setRight(rect.right() - FilterButtonWidth);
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
    arrow.rect = button.adjusted(4, button.height() / 2 - 4, -4, -(button.height() / 2 - 4));
    auto *grid = qobject_cast<const GoodsGrid *>(parentWidget());
    const bool filtered = grid && grid->goodsView() &&
                          grid->goodsView()->columnFilter(logicalIndex).kind != ColumnFilter::None;
    if (filtered) {
        QColor mark = palette().color(QPalette::Highlight);
        mark.setAlpha(90);
        painter->fillRect(button.adjusted(1, 1, -1, -1), mark);
    }
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, this);
}

void GoodsHeader::mousePressEvent(QMouseEvent *event) {
    const int section = logicalIndexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && section >= 0 &&
        filterButtonRect(section).contains(event->position().toPoint())) {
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
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto *view = qobject_cast<const GoodsView *>(index.model());
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (view && line) {
        const int field = view->fieldAt(index.column());
        if (field == GoodsTableModel::NAME)
            line->setMaxLength(GoodsTableModel::NameSize);
        else if (field == GoodsTableModel::BARCODE)
            line->setMaxLength(GoodsTableModel::BarcodeSize);
    }
    return editor;
}

void GoodsDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const {
    auto *view = qobject_cast<GoodsView *>(model);
    auto *table = view ? qobject_cast<GoodsTableModel *>(view->sourceModel()) : nullptr;
    if (!table) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    if (m_reporting)
        return;
    const QModelIndex cell = view->mapToSource(index);
    const QByteArray property = editor->metaObject()->userProperty().name();
    const QString text = editor->property(property.isEmpty() ? "text" : property.constData()).toString();
    try {
        table->setFieldText(cell.row(), cell.column(), text);
    } catch (const AppError &e) {
        // The cell keeps its value; the message box may take the editor's focus.
        m_reporting = true;
        dialogs().error(editor->window(), e.message());
        m_reporting = false;
    }
}

// ---- grid ----

GoodsGrid::GoodsGrid(QWidget *parent) : QTableView(parent) {
    m_header = new GoodsHeader(this);
    setHorizontalHeader(m_header);
    setItemDelegate(new GoodsDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setMinimumSectionSize(MinColumnWidth);

    connect(m_header, &QHeaderView::sectionClicked, this, &GoodsGrid::headerClicked);
    connect(m_header, &QHeaderView::sectionResized, this, &GoodsGrid::sectionResized);
    connect(m_header, &GoodsHeader::filterButtonClicked, this, [this](int column) {
        std::unique_ptr<QMenu> menu(createFilterMenu(column, this));
        const QRect r = m_header->filterButtonRect(column);
        menu->exec(m_header->mapToGlobal(r.bottomLeft()));
    });
    connect(m_header, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const int column = m_header->logicalIndexAt(pos);
        if (column < 0)
            return;
        std::unique_ptr<QMenu> menu(createHeaderMenu(column, this));
        menu->exec(m_header->mapToGlobal(pos));
    });
}

void GoodsGrid::setGoodsView(GoodsView *view) {
    m_view = view;
    setModel(view);
    connect(view, &GoodsView::filterChanged, m_header, [this] { m_header->viewport()->update(); });
    connect(view, &QAbstractItemModel::modelReset, viewport(), qOverload<>(&QWidget::update));
    connect(view, &QAbstractItemModel::rowsRemoved, viewport(), qOverload<>(&QWidget::update));
    fitColumns();
}

GoodsTableModel *GoodsGrid::table() const {
    return m_view ? qobject_cast<GoodsTableModel *>(m_view->sourceModel()) : nullptr;
}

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
    if (!t)
        return -1;
    const int row = t->appendRow();
    m_view->pinSourceRow(row);
    const QModelIndex shown = m_view->mapFromSource(t->index(row, GoodsTableModel::INTCODE));
    if (shown.isValid()) {
        const QModelIndex first = m_view->index(shown.row(), firstColumn());
        setCurrentIndex(first);
        scrollTo(first);
    }
    setFocus();
    return row;
}

QList<int> GoodsGrid::selectedSourceRows() const {
    QList<int> rows;
    if (!m_view || !selectionModel())
        return rows;
    QModelIndexList cells = selectionModel()->selectedIndexes();
    if (cells.isEmpty() && currentIndex().isValid())
        cells << currentIndex();
    for (const QModelIndex &cell : cells) {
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
    if (!current.isValid()) {
        setCurrentIndex(model()->index(0, firstColumn()));
        return;
    }
    int row = current.row();
    int visual = m_header->visualIndex(current.column());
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
    selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(next);
}

void GoodsGrid::keyPressEvent(QKeyEvent *event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (state() != QAbstractItemView::EditingState && mods == Qt::NoModifier) {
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
    if (state() != QAbstractItemView::EditingState && event->key() == Qt::Key_Backtab) {
        moveCell(false);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void GoodsGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
    switch (hint) {
    case QAbstractItemDelegate::EditNextItem:
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        moveCell(true);
        break;
    case QAbstractItemDelegate::EditPreviousItem:
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        moveCell(false);
        break;
    case QAbstractItemDelegate::SubmitModelCache:  // Enter
        QTableView::closeEditor(editor, hint);
        moveCell(true);
        break;
    default:
        QTableView::closeEditor(editor, hint);
    }
}

QString GoodsGrid::emptyText() const { return gridText(GridText::NoDataToDisplay); }

bool GoodsGrid::showsEmptyText() const { return !model() || model()->rowCount() == 0; }

void GoodsGrid::paintEvent(QPaintEvent *event) {
    QTableView::paintEvent(event);
    if (!showsEmptyText())
        return;
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    const QRect area = viewport()->rect().adjusted(4, 8, -4, 0);
    p.drawText(area, Qt::AlignHCenter | Qt::AlignTop, emptyText());
}

void GoodsGrid::resizeEvent(QResizeEvent *event) {
    QTableView::resizeEvent(event);
    fitColumns();
}

void GoodsGrid::headerClicked(int column) {
    const bool same = m_header->isSortIndicatorShown() && m_header->sortIndicatorSection() == column;
    const Qt::SortOrder order = same && m_header->sortIndicatorOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortColumn(column, order);
}

void GoodsGrid::sortColumn(int column, Qt::SortOrder order) {
    if (!m_view)
        return;
    m_view->sort(column, order);
    m_header->setSortIndicator(column, order);
    m_header->setSortIndicatorShown(true);
}

void GoodsGrid::clearSort() {
    if (!m_view)
        return;
    m_view->sort(-1);
    m_header->setSortIndicatorShown(false);
}

void GoodsGrid::sectionResized(int column, int, int) {
    if (!m_fitting)
        fitColumns(column);
}

QList<int> GoodsGrid::visibleColumns() const {
    QList<int> columns;
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (!isColumnHidden(logical))
            columns << logical;
    }
    return columns;
}

void GoodsGrid::shareWidth(const QList<int> &columns, int room) {
    if (columns.isEmpty() || room < MinColumnWidth * columns.size())
        return;
    int total = 0;
    for (int c : columns)
        total += std::max(1, m_header->sectionSize(c));
    m_fitting = true;
    int left = room;
    for (int i = 0; i < columns.size(); ++i) {
        const int share = int(qint64(room) * std::max(1, m_header->sectionSize(columns[i])) / total);
        const int size = i + 1 == columns.size() ? left : std::max(MinColumnWidth, share);
        m_header->resizeSection(columns[i], size);
        left -= size;
    }
    m_fitting = false;
}

void GoodsGrid::fitColumns(int fixedColumn) {
    if (m_fitting || !model())
        return;
    const QList<int> all = visibleColumns();
    const int at = all.indexOf(fixedColumn);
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
    return std::max({MinColumnWidth, sizeHintForColumn(column), m_header->sectionSizeHint(column) + FilterButtonWidth});
}

void GoodsGrid::bestFit(int column) {
    if (column < 0 || column >= m_header->count() || !model())
        return;
    m_fitting = true;
    m_header->resizeSection(column, fitWidth(column));
    m_fitting = false;
    QList<int> others = visibleColumns();
    others.removeAll(column);
    shareWidth(others, viewport()->width() - m_header->sectionSize(column));
}

void GoodsGrid::bestFitAll() {
    if (!model())
        return;
    m_fitting = true;
    for (int c : visibleColumns())
        m_header->resizeSection(c, fitWidth(c));
    m_fitting = false;
    fitColumns();
}

QMenu *GoodsGrid::createHeaderMenu(int column, QWidget *parent) {
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("uiHeaderMenu"));
    menu->addAction(gridText(GridText::SortAscending), this, [this, column] { sortColumn(column, Qt::AscendingOrder); });
    menu->addAction(gridText(GridText::SortDescending), this, [this, column] { sortColumn(column, Qt::DescendingOrder); });
    menu->addAction(gridText(GridText::SortNone), this, [this] { clearSort(); });
    menu->addSeparator();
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
    auto *group = new QActionGroup(menu);
    auto add = [&](const QString &text, bool checked, auto handler) {
        QAction *a = menu->addAction(text, this, handler);
        a->setCheckable(true);
        a->setChecked(checked);
        group->addAction(a);
        return a;
    };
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
    return new TFmCustomFilter(m_view, column, this);
}

void GoodsGrid::showCustomFilter(int column) {
    std::unique_ptr<TFmCustomFilter> dlg(createCustomFilter(column));
    dlg->exec();
}
