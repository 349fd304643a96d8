/*
 * Edits the register's limits record. preRead reads the limits and the department block in one
 * session. fill unpacks each department, only to offer its name for the default department, and
 * puts the values from Ulimits::toValues into the controls. Lowering the department count may move
 * the default department through Ulimits::defDeptForCount, and the operator is told when it moves.
 * Save reads the controls through values(), lets Ulimits::validate refuse them, converts them with
 * toLimits, packs the result and writes only the limits record in a new session.
 */
#include "Flimits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "Ucalcedit.h"
#include "Ucodepage.h"
#include "Udialogs.h"
#include "Ueditorparts.h"
#include "Umoney.h"
#include "Usession.h"
#include "qvtalvek.h"

namespace {

TCalcEdit *amountEdit(const QString &name, QWidget *parent) {
    // Shown without trailing zeros; the value keeps 15 digits and is cut to
    // ten-thousandths when stored. Negative values can be typed so that the
    // check can refuse them.
    auto *edit = new TCalcEdit(4, true, parent);
    edit->setObjectName(name);
    // The range is symmetric around zero, from -maxAmount to maxAmount, and the edit starts at
    // zero.
    edit->setRange(-Umoney::maxAmount(), Umoney::maxAmount());
    edit->setValue(0.0);
    return edit;
}

}  // namespace

// The widgets must exist before fill writes into them.
TFmLimits::TFmLimits(QWidget *parent, const LimitsBuffers &buffers) : QDialog(parent) {
    buildLayout();
    fill(buffers);
}

void TFmLimits::buildLayout() {
    setObjectName(QStringLiteral("TFmLimits"));
    setWindowTitle(QStringLiteral("Ограничения"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(310, 276);

    uiMaxDept = new QSpinBox(this);
    uiMaxDept->setObjectName(QStringLiteral("uiMaxDept"));
    // The count can range from 1 to the number of departments.
    uiMaxDept->setRange(1, Ulimits::DeptCount);
    uiMaxDept->setValue(1);
    uiDefDept = new QComboBox(this);  // a fixed list: no typing
    uiDefDept->setObjectName(QStringLiteral("uiDefDept"));
    uiMaxPrice = amountEdit(QStringLiteral("uiMaxPrice"), this);
    uiMaxDeposit = amountEdit(QStringLiteral("uiMaxDeposit"), this);
    uiMaxQuant = amountEdit(QStringLiteral("uiMaxQuant"), this);
    uiAutoIncass = new QCheckBox(QStringLiteral("Автоинкассация:"), this);
    uiAutoIncass->setObjectName(QStringLiteral("uiAutoIncass"));
    uiEditPrice = new QCheckBox(QStringLiteral("Редакт.цены БД:"), this);
    uiEditPrice->setObjectName(QStringLiteral("uiEditPrice"));

    auto *form = new QGridLayout;
    form->addWidget(buddyLabel(QStringLiteral("Количество отделов:"), uiMaxDept, this), 0, 0);
    form->addWidget(uiMaxDept, 0, 1);
    form->addWidget(buddyLabel(QStringLiteral("Отдел по умолчанию:"), uiDefDept, this), 1, 0);
    form->addWidget(uiDefDept, 1, 1);
    form->addWidget(buddyLabel(QStringLiteral("Максимальная цена:"), uiMaxPrice, this), 2, 0);
    form->addWidget(uiMaxPrice, 2, 1);
    form->addWidget(buddyLabel(QStringLiteral("Максим. внесение:"), uiMaxDeposit, this), 3, 0);
    form->addWidget(uiMaxDeposit, 3, 1);
    form->addWidget(buddyLabel(QStringLiteral("Максим. кол-во:"), uiMaxQuant, this), 4, 0);
    form->addWidget(uiMaxQuant, 4, 1);
    form->addWidget(uiAutoIncass, 5, 0, 1, 2);
    form->addWidget(uiEditPrice, 6, 0, 1, 2);
    form->setColumnStretch(1, 1);

    QWidget *bottomPanel = loadSaveCloseBar(this, uiLoad, uiSave, cxButton1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addWidget(bottomPanel);

    // Each change of the count checks whether the default department still falls within it.
    connect(uiMaxDept, &QSpinBox::valueChanged, this, &TFmLimits::uiMaxDeptPropertiesChange);
    connect(uiLoad, &QPushButton::clicked, this, &TFmLimits::uiLoadClick);
    connect(uiSave, &QPushButton::clicked, this, &TFmLimits::uiSaveClick);
}

// The departments are read only when reading the limits returned 0. The first nonzero code ends
// the session and goes into the "%d" of the error text.
std::optional<LimitsBuffers> TFmLimits::preRead(QWidget *parent) {
    LimitsBuffers buffers;
    const bool ok = runSession(parent, QStringLiteral("Ошибка загрузки данных %d"),
                               [&buffers](QV_TALVEK session) {
                                   const int32_t result =
                                       qv_talvek_read_limits(session, buffers.limits.data());
                                   if (result != 0)
                                       return result;
                                   return qv_talvek_read_depts(session, buffers.depts.data());
                               });
    if (!ok)
        return std::nullopt;
    return buffers;
}

void TFmLimits::fill(const LimitsBuffers &buffers) {
    // Department i is unpacked from offset TALVEK_DEPT_SIZE * i in the block, so department 2
    // starts at 2 * TALVEK_DEPT_SIZE.
    for (int i = 0; i < Ulimits::DeptCount; ++i)
        qv_talvek_unpack_dept(&m_depts[static_cast<size_t>(i)], buffers.depts.data() + TALVEK_DEPT_SIZE * i);
    uiDefDept->clear();
    // Each name is converted from its fixed-size ANSI field, and item data i marks department i,
    // so combo row i is department i.
    for (int i = 0; i < Ulimits::DeptCount; ++i)
        uiDefDept->addItem(fromAnsi(m_depts[static_cast<size_t>(i)].name,
                                    static_cast<int>(sizeof(_TalvekDept::name))), i);

    _TalvekLimits limits{};
    qv_talvek_unpack_limits(&limits, buffers.limits.data());
    // The packed record is unpacked and then turned into the plain values the controls take.
    const LimitsValues v = Ulimits::toValues(limits);
    // The department items were just rebuilt, so no default department is
    // above the new count yet and no warning can come from this.
    uiMaxDept->setValue(v.maxDept);  // a count outside 1..16 shows as the nearest bound
    // The default department is set after the count, so the count's change handler cannot move the
    // value set here.
    uiDefDept->setCurrentIndex(v.defDeptIndex);
    uiMaxPrice->setValue(v.maxPrice);
    uiMaxDeposit->setValue(v.maxDeposit);
    uiMaxQuant->setValue(v.maxQuant);
    uiAutoIncass->setChecked(v.autoIncass);
    uiEditPrice->setChecked(v.editPrice);
}

LimitsValues TFmLimits::values() {
    LimitsValues v;
    v.maxDept = uiMaxDept->value();
    v.defDeptIndex = uiDefDept->currentIndex();
    // An emptied amount is NaN, which the check refuses with its message.
    v.maxPrice = uiMaxPrice->enteredValue();
    v.maxDeposit = uiMaxDeposit->enteredValue();
    v.maxQuant = uiMaxQuant->enteredValue();
    v.autoIncass = uiAutoIncass->isChecked();
    v.editPrice = uiEditPrice->isChecked();
    return v;
}

void TFmLimits::uiMaxDeptPropertiesChange() {
    // A value comes back only when the current default department has to change for the new count.
    // Otherwise the choice stays as it is.
    const auto moved = Ulimits::defDeptForCount(uiMaxDept->value(), uiDefDept->currentIndex());
    if (!moved)
        return;
    uiDefDept->setCurrentIndex(*moved);
    // The message follows the move, so the operator sees the new choice in the combo.
    dialogs().message(this, QStringLiteral("Отдел по умолчанию изменен!"));
}

void TFmLimits::uiLoadClick() {
    if (const auto buffers = preRead(this))
        fill(*buffers);
}

void TFmLimits::uiSaveClick() {
    // Commits a typed count first. That can emit valueChanged and move the default department
    // before values() reads both.
    uiMaxDept->interpretText();
    const LimitsValues v = values();
    // A refusal is shown, and nothing is packed or sent.
    if (const auto refusal = Ulimits::validate(v)) {
        dialogs().message(this, *refusal);
        return;
    }
    const _TalvekLimits limits = Ulimits::toLimits(v);
    // The packed record starts zeroed. A nonzero pack result stops the save before any session is
    // opened.
    std::array<uint8_t, TALVEK_LIMITS_SIZE> packed{};
    const int32_t packResult = qv_talvek_pack_limits(packed.data(), &limits);
    if (packResult != 0) {
        dialogs().message(this, withCode(QStringLiteral("Ошибка конвертации %d"), packResult));
        return;
    }
    // Only the limits record is written. The departments read with it are never sent back.
    const bool ok = runSession(this, QStringLiteral("Ошибка выгрузки данных %d"),
                               [&packed](QV_TALVEK session) {
                                   return qv_talvek_write_limits(session, packed.data());
                               });
    if (ok)
        dialogs().message(this, QStringLiteral("Выгрузка завершена"));
}
