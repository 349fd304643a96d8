// What "Сравнить с ККМ" found: counts and three lists (goods only in the
// table, only in the register, changed). Shows, never writes.
#pragma once

#include <QDialog>

#include "Ugoodscompare.h"

class QLabel;
class QListWidget;
class QPushButton;

class TFmCompare : public QDialog {
    Q_OBJECT
public:
    TFmCompare(const GoodsComparison &comparison, QWidget *owner);

    QLabel *uiSummary = nullptr;
    QLabel *uiOnlyTableLabel = nullptr, *uiOnlyDeviceLabel = nullptr, *uiChangedLabel = nullptr;
    QListWidget *uiOnlyTable = nullptr;   // "123 Хлеб"
    QListWidget *uiOnlyDevice = nullptr;  // "123 Хлеб"
    QListWidget *uiChanged = nullptr;     // "123 Хлеб: PRICE: 45,90 → 47,00"
    QPushButton *uiCloseBtn = nullptr;
};
