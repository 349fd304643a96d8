/*
 * Edits the register's departments. preRead reads the department block and the tax block in one
 * session. The constructor builds the widgets, caps the name length and then calls fill, which
 * hands both blocks to DeptsEditorData and lists the taxes and departments. Choosing a department
 * copies its name, tax and digit capacity into the editors. Apply passes them back through
 * m_data.apply and renames the list item. Save packs m_data and writes only the department block
 * in a new session. Load reads both blocks again and refills, which drops anything applied but not
 * saved.
 */
#include "Fdepts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include "Udialogs.h"
#include "Ueditorparts.h"
#include "Usession.h"
#include "qvtalvek.h"

// The order matters: buildLayout creates the widgets that FormCreate and fill then use.
TFmDepts::TFmDepts(QWidget *parent, const DeptsBuffers &buffers) : QDialog(parent) {
    buildLayout();
    FormCreate();
    fill(buffers);
}

void TFmDepts::buildLayout() {
    setObjectName(QStringLiteral("TFmDepts"));
    setWindowTitle(QStringLiteral("Отделы"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(414, 299);

    uiDeptList = new QListWidget(this);
    uiDeptList->setObjectName(QStringLiteral("uiDeptList"));

    auto *editPanel = new QWidget(this);
    uiName = new QLineEdit(editPanel);
    uiName->setObjectName(QStringLiteral("uiName"));
    uiTax = new QComboBox(editPanel);  // a fixed list: no typing
    uiTax->setObjectName(QStringLiteral("uiTax"));
    uiTaxValue = new QLabel(QStringLiteral("00.00%"), editPanel);
    uiTaxValue->setObjectName(QStringLiteral("uiTaxValue"));
    uiDigits = new QSpinBox(editPanel);
    uiDigits->setObjectName(QStringLiteral("uiDigits"));
    // The edit offers only capacities from 3 to 8, starting at 3.
    uiDigits->setRange(3, 8);
    uiDigits->setValue(3);
    uiApply = new QPushButton(QStringLiteral("Применить"), editPanel);
    uiApply->setObjectName(QStringLiteral("uiApply"));

    auto *form = new QGridLayout(editPanel);
    form->addWidget(buddyLabel(QStringLiteral("Название:"), uiName, editPanel), 0, 0);
    form->addWidget(uiName, 0, 1, 1, 2);
    form->addWidget(buddyLabel(QStringLiteral("Налог:"), uiTax, editPanel), 1, 0);
    form->addWidget(uiTax, 1, 1);
    form->addWidget(uiTaxValue, 1, 2);
    form->addWidget(buddyLabel(QStringLiteral("Разрядность:"), uiDigits, editPanel), 2, 0);
    form->addWidget(uiDigits, 2, 1);
    form->addWidget(uiApply, 3, 1, 1, 2, Qt::AlignRight);
    form->setColumnStretch(1, 1);
    form->setRowStretch(4, 1);

    Splitter1 = listBesideEditor(this, uiDeptList, editPanel, 414);
    QWidget *bottomPanel = loadSaveBar(this, uiLoad, uiSave);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(bottomPanel);

    // Not a default button: Enter in the name edit must not apply.
    uiApply->setAutoDefault(false);

    // Only a highlighted item is chosen: the current item a list gets with
    // the focus is not.
    connect(uiDeptList, &QListWidget::itemSelectionChanged, this, &TFmDepts::uiDeptListClick);
    // Both signals call the same slot. Clicking a department that is already highlighted does not
    // change the selection, so itemClicked is what reloads its stored values and drops any
    // unapplied typing in the editors.
    connect(uiDeptList, &QListWidget::itemClicked, this, &TFmDepts::uiDeptListClick);
    // Every change of tax refreshes the rate label. fill blocks this signal while it rebuilds the
    // items.
    connect(uiTax, &QComboBox::currentIndexChanged, this, &TFmDepts::uiTaxPropertiesChange);
    connect(uiApply, &QPushButton::clicked, this, &TFmDepts::uiApplyClick);
    connect(uiLoad, &QPushButton::clicked, this, &TFmDepts::uiLoadClick);
    connect(uiSave, &QPushButton::clicked, this, &TFmDepts::uiSaveClick);
}

// Goes by the selection rather than currentRow, so a list that has focus but no highlighted item
// returns -1.
int TFmDepts::selectedIndex() const {
    const QList<QListWidgetItem *> selected = uiDeptList->selectedItems();
    return selected.isEmpty() ? -1 : uiDeptList->row(selected.first());
}

void TFmDepts::FormCreate() { uiName->setMaxLength(12); }

// The tax block is read only when reading the departments returned 0. The first nonzero code is
// what runSession gets, and it is the code for the "%d" in the error text.
std::optional<DeptsBuffers> TFmDepts::preRead(QWidget *parent) {
    DeptsBuffers buffers;
    const bool ok = runSession(parent, QStringLiteral("Ошибка загрузки данных %d"),
                               [&buffers](QV_TALVEK session) {
                                   const int32_t result =
                                       qv_talvek_read_depts(session, buffers.depts.data());
                                   if (result != 0)
                                       return result;
                                   return qv_talvek_read_taxes(session, buffers.taxes.data());
                               });
    if (!ok)
        return std::nullopt;
    return buffers;
}

void TFmDepts::fill(const DeptsBuffers &buffers) {
    // m_data unpacks both blocks from raw pointers, so both arrays must be full TALVEK_BLOCK_SIZE
    // blocks, as DeptsBuffers declares them.
    m_data.fill(buffers.depts.data(), buffers.taxes.data());
    {
        // The new tax items start with none chosen, as after clearing; the
        // rate label keeps its text until a tax is chosen.
        const QSignalBlocker block(uiTax);
        uiTax->clear();
        // Items are added in tax order, and each item's data is its own index, so combo row i is
        // tax i. uiDeptListClick relies on this when it uses taxIndexOf as a row.
        for (int i = 0; i < DeptsEditorData::TaxCount; ++i)
            uiTax->addItem(m_data.taxName(i), i);
        uiTax->setCurrentIndex(-1);
    }
    // Clearing the list drops the selection. The selection handler then sees -1 and leaves the
    // editors as they were.
    uiDeptList->clear();
    for (int i = 0; i < DeptsEditorData::DeptCount; ++i)
        uiDeptList->addItem(m_data.deptName(i));
}

void TFmDepts::uiDeptListClick() {
    const int index = selectedIndex();
    // The range check also protects against a list that holds more or fewer items than DeptCount.
    if (index < 0 || index >= DeptsEditorData::DeptCount)
        return;
    uiName->setText(m_data.deptName(index));
    // The tax index is used directly as the combo row, which works because fill adds the taxes in
    // index order.
    uiTax->setCurrentIndex(m_data.taxIndexOf(index));
    // A stored capacity outside 3..8 shows as the nearest one the edit offers.
    uiDigits->setValue(m_data.dept(index).digits);
}

void TFmDepts::uiTaxPropertiesChange() {
    const int index = uiTax->currentIndex();
    if (index < 0)
        return;
    // The rate is looked up through the item data rather than the row, so the label follows the
    // tax the item stands for.
    const int taxIndex = uiTax->itemData(index).toInt();
    uiTaxValue->setText(taxRateText(m_data.tax(taxIndex).rate));
}

void TFmDepts::uiApplyClick() {
    const int index = selectedIndex();
    if (index < 0 || index >= DeptsEditorData::DeptCount)
        return;
    // Commits digits that were typed but not yet confirmed by Enter or by leaving the field, so
    // that value() below returns them.
    uiDigits->interpretText();
    // -1 is passed when no tax is chosen, and m_data.apply decides whether that is accepted.
    const int taxIndex = uiTax->currentIndex() >= 0 ? uiTax->currentData().toInt() : -1;
    // A refusal comes back as the text to show. In that case the list is left unchanged.
    if (const auto refusal = m_data.apply(index, uiName->text(), uiDigits->value(), taxIndex)) {
        dialogs().message(this, *refusal);
        return;
    }
    // The item shows the name as m_data now stores it, not as it was typed.
    uiDeptList->item(index)->setText(m_data.deptName(index));
}

void TFmDepts::uiLoadClick() {
    if (const auto buffers = preRead(this))
        fill(*buffers);
}

void TFmDepts::uiSaveClick() {
    // The block starts zeroed, and pack writes the departments into it. A nonzero result stops the
    // save before any session is opened.
    std::array<uint8_t, TALVEK_DEPTS_SIZE> block{};
    const int32_t packResult = m_data.pack(block.data());
    if (packResult != 0) {
        dialogs().message(this, withCode(QStringLiteral("Ошибка конвертации %d"), packResult));
        return;
    }
    // Only the department block is written: the taxes are read to be offered for picking and are
    // never sent back.
    const bool ok = runSession(this, QStringLiteral("Ошибка выгрузки данных %d"),
                               [&block](QV_TALVEK session) {
                                   return qv_talvek_write_depts(session, block.data());
                               });
    if (ok)
        dialogs().message(this, QStringLiteral("Выгрузка завершена"));
}
