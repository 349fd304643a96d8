/*
 * Builds the custom filter dialog for one GoodsView column and moves a Custom-kind ColumnFilter
 * into and out of its controls. Both value boxes are editable and offer the column's distinct
 * values. The second operator box has an extra empty first entry with data -1, which filter()
 * reads as no second condition. On OK each condition in use is checked with the view before the
 * filter is set. A failed check keeps the dialog open.
 */
#include "Ufilterdialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "Udialogs.h"
#include "Ugridtexts.h"

namespace {

// Each entry carries its FilterOp number as item data, so a choice is found and read by data
// rather than by position.
QComboBox *opCombo(QWidget *parent, bool withNone) {
    auto *combo = new QComboBox(parent);
    if (withNone)
        combo->addItem(QString(), -1);
    for (int op = 0; op < FilterOpCount; ++op)
        combo->addItem(filterOpText(static_cast<FilterOp>(op)), op);
    return combo;
}

QComboBox *valueCombo(QWidget *parent, const QStringList &values) {
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->addItems(values);
    // No value is preselected, so the box starts empty.
    combo->setCurrentIndex(-1);
    combo->setMinimumWidth(160);
    return combo;
}

// An op that is not in the box (findData gives -1) falls back to entry 0. In the second box that
// is the empty no-condition entry; in the first box it is the first operator.
void selectOp(QComboBox *combo, int op) { combo->setCurrentIndex(std::max(0, combo->findData(op))); }

}  // namespace

TFmCustomFilter::TFmCustomFilter(GoodsView *view, int viewColumn, QWidget *parent)
    : QDialog(parent), m_view(view), m_column(viewColumn) {
    setObjectName(QStringLiteral("TFmCustomFilter"));
    setWindowTitle(gridText(GridText::CustomFilter));
    const QStringList values = view->distinctValues(viewColumn);

    uiCaption = new QLabel(gridText(GridText::ShowRowsWhere), this);
    uiColumn = new QLabel(view->headerData(viewColumn, Qt::Horizontal).toString(), this);
    uiOp1 = opCombo(this, false);
    uiValue1 = valueCombo(this, values);
    uiAnd = new QRadioButton(gridText(GridText::DialogAnd), this);
    uiOr = new QRadioButton(gridText(GridText::DialogOr), this);
    // AND is the join until setFilter chooses otherwise.
    uiAnd->setChecked(true);
    uiOp2 = opCombo(this, true);
    uiValue2 = valueCombo(this, values);
    // The hints name _ as the wildcard for a single character and % for any series of characters.
    uiHintSingle = new QLabel(gridText(GridText::Use) + QStringLiteral(" _ ") + gridText(GridText::SingleCharacter), this);
    uiHintSeries = new QLabel(gridText(GridText::Use) + QStringLiteral(" % ") + gridText(GridText::AnySeries), this);
    uiOkBtn = new QPushButton(gridText(GridText::Ok), this);
    uiCancelBtn = new QPushButton(gridText(GridText::Cancel), this);
    uiOkBtn->setDefault(true);
    uiCaption->setBuddy(uiOp1);
    uiColumn->setBuddy(uiOp1);

    uiOp1->setObjectName(QStringLiteral("uiOp1"));
    uiValue1->setObjectName(QStringLiteral("uiValue1"));
    uiOp2->setObjectName(QStringLiteral("uiOp2"));
    uiValue2->setObjectName(QStringLiteral("uiValue2"));
    uiAnd->setObjectName(QStringLiteral("uiAnd"));
    uiOr->setObjectName(QStringLiteral("uiOr"));
    uiOkBtn->setObjectName(QStringLiteral("uiOkBtn"));
    uiCancelBtn->setObjectName(QStringLiteral("uiCancelBtn"));

    auto *grid = new QGridLayout;
    grid->addWidget(uiColumn, 0, 0, 1, 2);
    grid->addWidget(uiOp1, 1, 0);
    grid->addWidget(uiValue1, 1, 1);
    auto *join = new QHBoxLayout;
    join->addWidget(uiAnd);
    join->addWidget(uiOr);
    join->addStretch();
    grid->addLayout(join, 2, 0, 1, 2);
    grid->addWidget(uiOp2, 3, 0);
    grid->addWidget(uiValue2, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(uiOkBtn);
    buttons->addWidget(uiCancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(uiCaption);
    layout->addLayout(grid);
    layout->addWidget(uiHintSingle);
    layout->addWidget(uiHintSeries);
    layout->addLayout(buttons);

    connect(uiOkBtn, &QPushButton::clicked, this, &TFmCustomFilter::uiOkBtnClick);
    connect(uiCancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // A Custom filter is loaded whole, while a plain value filter only fills the first value and
    // leaves the first operator at entry 0.
    const ColumnFilter current = view->columnFilter(viewColumn);
    if (current.kind == ColumnFilter::Custom)
        setFilter(current);
    else if (current.kind == ColumnFilter::Value)
        uiValue1->setCurrentText(current.value);
}

ColumnFilter TFmCustomFilter::filter() const {
    ColumnFilter f;
    f.kind = ColumnFilter::Custom;
    f.first = {static_cast<FilterOp>(uiOp1->currentData().toInt()), uiValue1->currentText()};
    const int op2 = uiOp2->currentData().toInt();
    // Only the empty entry of uiOp2 carries -1, so any real operator means a second condition.
    f.hasSecond = op2 >= 0;
    if (f.hasSecond)
        f.second = {static_cast<FilterOp>(op2), uiValue2->currentText()};
    f.orJoined = uiOr->isChecked();
    return f;
}

void TFmCustomFilter::setFilter(const ColumnFilter &f) {
    selectOp(uiOp1, static_cast<int>(f.first.op));
    uiValue1->setCurrentText(f.first.value);
    selectOp(uiOp2, f.hasSecond ? static_cast<int>(f.second.op) : -1);
    uiValue2->setCurrentText(f.hasSecond ? f.second.value : QString());
    (f.orJoined ? uiOr : uiAnd)->setChecked(true);
}

void TFmCustomFilter::uiOkBtnClick() {
    const ColumnFilter f = filter();
    // The second condition is checked only when it is in use.
    if (!m_view->conditionValid(m_column, f.first) || (f.hasSecond && !m_view->conditionValid(m_column, f.second))) {
        dialogs().error(this, gridText(GridText::InvalidValue));
        return;
    }
    m_view->setColumnFilter(m_column, f);
    accept();
}
