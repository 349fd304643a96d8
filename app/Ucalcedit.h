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
    // `decimals` places are kept and shown; with `trimZeros` trailing zeros
    // of the fraction are not shown (1500.5 rather than 1500.5000).
    explicit TCalcEdit(int decimals, bool trimZeros, QWidget *parent = nullptr);

    QString textFromValue(double value) const override;

    // The drop-down, while it is open (tests drive it through its buttons).
    QFrame *calculator() const { return m_popup; }

public slots:
    void showCalculator();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_trimZeros;
    QPointer<QFrame> m_popup;
};
