// A numeric edit with a calculator drop-down. The value is typed in the
// edit or worked out in the drop-down (F4, Alt+Down or the arrow button);
// "=" in the drop-down puts the result into the edit.
#pragma once

#include <QDoubleSpinBox>
#include <QFrame>
#include <QPointer>

class TCalcEdit : public QDoubleSpinBox {
    Q_OBJECT
public:
    // Values keep 15 significant digits and are never rounded to what is
    // shown: at least `decimals` places are shown (with `trimZeros`, none
    // beyond the last significant digit: 1500.5 rather than 1500.5000),
    // more as the value needs them.
    explicit TCalcEdit(int decimals, bool trimZeros, QWidget *parent = nullptr);

    static constexpr int Precision = 15;

    QString textFromValue(double value) const override;

    // Whether the operator emptied the edit (it then keeps no value).
    bool isEmpty() const;
    // The value typed or worked out; NaN while the edit is empty.
    double enteredValue();

    // The drop-down, while it is open (tests drive it through its buttons).
    QFrame *calculator() const { return m_popup; }

public slots:
    void showCalculator();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    StepEnabled stepEnabled() const override;

private:
    int m_shownDecimals;
    bool m_trimZeros;
    QPointer<QFrame> m_popup;
};
