/*
 * The taxes dialog keeps the tax records in m_data and shows their names in a list box whose row
 * number equals the tax index. Construction builds the widgets, limits the name edit and fills
 * both from a buffer already read, which is why preRead is static and can run before the dialog
 * exists. Highlighting a row copies its name, rate and flag into the edits. "Применить" hands them
 * to m_data.apply and renames the row only when nothing is refused. "Загрузить" reads the taxes
 * again and refills; "Выгрузить" packs m_data and writes it in one session.
 */
#include "Ftaxes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "Ucalcedit.h"
#include "Udialogs.h"
#include "Ueditorparts.h"
#include "Usession.h"
#include "qvtalvek.h"

namespace {

// Wide enough to type a wrong rate (negative or 100 and above) and be told so.
constexpr double RateEditLimit = 9999999999999.99;

}  // namespace

// The order matters: buildLayout creates uiName and uiTaxList, which FormCreate and fill then use.
TFmTaxes::TFmTaxes(QWidget *parent, const TaxesBuffer &buffer) : QDialog(parent) {
    buildLayout();
    FormCreate();
    fill(buffer);
}

void TFmTaxes::buildLayout() {
    setObjectName(QStringLiteral("TFmTaxes"));
    setWindowTitle(QStringLiteral("Налоги"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(414, 310);

    uiTaxList = new QListWidget(this);
    uiTaxList->setObjectName(QStringLiteral("uiTaxList"));

    auto *editPanel = new QWidget(this);
    uiName = new QLineEdit(editPanel);
    uiName->setObjectName(QStringLiteral("uiName"));
    // Hundredths of a percent are what the register holds: "#0.00%".
    uiValue = new TCalcEdit(2, false, editPanel);
    uiValue->setObjectName(QStringLiteral("uiValue"));
    uiValue->setSuffix(QStringLiteral("%"));
    uiValue->setRange(-RateEditLimit, RateEditLimit);
    uiValue->setValue(0.0);
    uiInclusive = new QCheckBox(QStringLiteral("включенный"), editPanel);
    uiInclusive->setObjectName(QStringLiteral("uiInclusive"));
    uiApply = new QPushButton(QStringLiteral("Применить"), editPanel);
    uiApply->setObjectName(QStringLiteral("uiApply"));

    auto *form = new QGridLayout(editPanel);
    form->addWidget(buddyLabel(QStringLiteral("Название:"), uiName, editPanel), 0, 0);
    form->addWidget(uiName, 0, 1);
    form->addWidget(buddyLabel(QStringLiteral("Ставка:"), uiValue, editPanel), 1, 0);
    form->addWidget(uiValue, 1, 1);
    form->addWidget(uiInclusive, 2, 1);
    form->addWidget(uiApply, 3, 1, Qt::AlignRight);
    form->setColumnStretch(1, 1);
    form->setRowStretch(4, 1);

    Splitter1 = listBesideEditor(this, uiTaxList, editPanel, 414);
    QWidget *bottomPanel = loadSaveBar(this, uiLoad, uiSave);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(bottomPanel);

    // Not a default button: Enter in an edit must not apply.
    uiApply->setAutoDefault(false);

    // Only a highlighted item is chosen: the current item a list gets with
    // the focus is not.
    connect(uiTaxList, &QListWidget::itemSelectionChanged, this, &TFmTaxes::uiTaxListClick);
    // Clicking the row that is already highlighted changes no selection, so this connection
    // reloads that tax and drops edits not applied. A click on a new row runs the handler twice,
    // which is harmless because it only reads m_data.
    connect(uiTaxList, &QListWidget::itemClicked, this, &TFmTaxes::uiTaxListClick);
    connect(uiApply, &QPushButton::clicked, this, &TFmTaxes::uiApplyClick);
    connect(uiLoad, &QPushButton::clicked, this, &TFmTaxes::uiLoadClick);
    connect(uiSave, &QPushButton::clicked, this, &TFmTaxes::uiSaveClick);
}

// Only the first highlighted row counts; -1 makes both handlers do nothing.
int TFmTaxes::selectedIndex() const {
    const QList<QListWidgetItem *> selected = uiTaxList->selectedItems();
    return selected.isEmpty() ? -1 : uiTaxList->row(selected.first());
}

// The name edit takes at most 19 characters.
void TFmTaxes::FormCreate() { uiName->setMaxLength(19); }

std::optional<TaxesBuffer> TFmTaxes::preRead(QWidget *parent) {
    // The buffer starts zeroed, and it is returned only when runSession reports success for the
    // library's result code.
    TaxesBuffer buffer{};
    const bool ok = runSession(parent, QStringLiteral("Ошибка загрузки данных %d"),
                               [&buffer](QV_TALVEK session) {
                                   return qv_talvek_read_taxes(session, buffer.data());
                               });
    if (!ok)
        return std::nullopt;
    return buffer;
}

void TFmTaxes::fill(const TaxesBuffer &buffer) {
    // The list is cleared and refilled in index order, so row i names tax i, which uiApplyClick
    // relies on through item(index).
    m_data.fill(buffer.data());
    uiTaxList->clear();
    for (int i = 0; i < TaxesEditorData::TaxCount; ++i)
        uiTaxList->addItem(m_data.name(i));
}

void TFmTaxes::uiTaxListClick() {
    const int index = selectedIndex();
    // A row outside the tax count is ignored, so m_data is never indexed past TaxCount.
    if (index < 0 || index >= TaxesEditorData::TaxCount)
        return;
    uiName->setText(m_data.name(index));
    uiValue->setValue(m_data.ratePercent(index));
    uiInclusive->setChecked(m_data.tax(index).inclusive != 0);
}

void TFmTaxes::uiApplyClick() {
    const int index = selectedIndex();
    if (index < 0 || index >= TaxesEditorData::TaxCount)
        return;
    // An emptied rate is refused like any other wrong rate.
    if (const auto refusal =
            m_data.apply(index, uiName->text(), uiValue->enteredValue(), uiInclusive->isChecked())) {
        // The refusal leaves m_data and the list untouched, and the edits keep the wrong values
        // for correction.
        dialogs().message(this, *refusal);
        return;
    }
    // Only the name is shown in the list, so that is all that is updated.
    uiTaxList->item(index)->setText(m_data.name(index));
}

void TFmTaxes::uiLoadClick() {
    if (const auto buffer = preRead(this))
        fill(*buffer);
}

void TFmTaxes::uiSaveClick() {
    // The records start zeroed; a nonzero pack result is shown with its code and no session is
    // opened.
    std::array<uint8_t, TALVEK_TAXES_SIZE> records{};
    const int32_t packResult = m_data.pack(records.data());
    if (packResult != 0) {
        dialogs().message(this, withCode(QStringLiteral("Ошибка конвертации %d"), packResult));
        return;
    }
    const bool ok = runSession(this, QStringLiteral("Ошибка выгрузки данных %d"),
                               [&records](QV_TALVEK session) {
                                   return qv_talvek_write_taxes(session, records.data());
                               });
    // The success message appears only when the write's session succeeded.
    if (ok)
        dialogs().message(this, QStringLiteral("Выгрузка завершена"));
}
