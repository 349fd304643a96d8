/*
 * Shows the result of a goods comparison in a dialog that is built once and never updated. The
 * constructor takes a GoodsComparison and fills three lists from it, using GoodsCompare's row and
 * change wording. It then writes the counts into a summary line, heads each list with a label that
 * carries its count, and adds a close button. Each label is the buddy of its list, so the label's
 * & mnemonic moves focus to that list.
 */
#include "Fcompare.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Creates an empty list owned by the parent and gives it an object name, so the widget can be
// found by name.
QListWidget *list(QWidget *parent, const char *name) {
    auto *w = new QListWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Builds a list heading from a text with one %1 placeholder. When the count is zero, " — нет" is
// appended, so "Только в &таблице (%1)" with 0 gives "Только в &таблице (0) — нет". The buddy is
// the widget that gets focus through the label's mnemonic.
QLabel *label(QWidget *parent, const char *name, const QString &text, int count, QWidget *buddy) {
    auto *l = new QLabel(count == 0 ? text.arg(count) + QStringLiteral(" — нет") : text.arg(count), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}

}  // namespace

TFmCompare::TFmCompare(const GoodsComparison &c, QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TFmCompare"));
    setWindowTitle(QStringLiteral("Сравнение с ККМ"));
    resize(640, 520);

    uiOnlyTable = list(this, "uiOnlyTable");
    for (const GoodsRow &row : c.onlyInTable)
        uiOnlyTable->addItem(GoodsCompare::rowText(row));
    uiOnlyDevice = list(this, "uiOnlyDevice");
    for (const GoodsRow &row : c.onlyInRegister)
        uiOnlyDevice->addItem(GoodsCompare::rowText(row));
    uiChanged = list(this, "uiChanged");
    // Adds one line for each changed field, not for each row. A row with a changed price and a
    // changed name therefore gives two lines, while its label counts c.changed.size(), which is
    // the number of rows.
    for (const GoodsChanged &changed : c.changed)
        for (const GoodsFieldChange &change : changed.changes)
            uiChanged->addItem(GoodsCompare::rowText(changed.tableRow) + QStringLiteral(": ") +
                               GoodsCompare::changeText(change));

    uiSummary = new QLabel(this);
    uiSummary->setObjectName(QStringLiteral("uiSummary"));
    uiSummary->setWordWrap(true);
    // The placeholders are filled in order: matching goods, goods only in the table, goods only in
    // the register, and changed goods.
    const QString counts = QStringLiteral("Совпадают: %1. Только в таблице: %2. Только в ККМ: %3. Изменены: %4.")
                               .arg(c.same)
                               .arg(c.onlyInTable.size())
                               .arg(c.onlyInRegister.size())
                               .arg(c.changed.size());
    // The "no differences" prefix is added only when the comparison reports itself identical; the
    // counts are shown in both cases.
    uiSummary->setText(c.identical() ? QStringLiteral("Различий нет. ") + counts : counts);

    uiOnlyTableLabel = label(this, "uiOnlyTableLabel", QStringLiteral("Только в &таблице (%1)"),
                             int(c.onlyInTable.size()), uiOnlyTable);
    uiOnlyDeviceLabel = label(this, "uiOnlyDeviceLabel", QStringLiteral("Только в &ККМ (%1)"),
                              int(c.onlyInRegister.size()), uiOnlyDevice);
    uiChangedLabel = label(this, "uiChangedLabel",
                           QStringLiteral("&Изменены (%1): поле: значение в ККМ → значение в таблице"),
                           int(c.changed.size()), uiChanged);
    uiCloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    uiCloseBtn->setObjectName(QStringLiteral("uiCloseBtn"));
    uiCloseBtn->setDefault(true);
    // The only button accepts the dialog, because the dialog only reports and has nothing to
    // cancel.
    connect(uiCloseBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(uiSummary);
    layout->addWidget(uiOnlyTableLabel);
    layout->addWidget(uiOnlyTable);
    layout->addWidget(uiOnlyDeviceLabel);
    layout->addWidget(uiOnlyDevice);
    layout->addWidget(uiChangedLabel);
    // The stretch factor 1 gives the changed list all the extra height, since it can have several
    // lines per row.
    layout->addWidget(uiChanged, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(uiCloseBtn);
    layout->addLayout(buttons);
}
