/*
 * TCalcEdit is a spin box with stepping, the wheel and the arrow keys turned off, and it keeps 15
 * significant digits. CalcPopup is its drop-down calculator. showCalculator parses the typed text,
 * seeds a PocketCalculator with it and opens the popup below the edit. Buttons and typed keys all
 * go through press, and an error-free "=" closes the popup and writes the result back with
 * setValue. An emptied edit stays empty through Enter and focus loss, and enteredValue then gives
 * NaN.
 */
#include "Ucalcedit.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "Ucalculator.h"

namespace {

// The drop-down: a display and the keys of a pocket calculator.
class CalcPopup : public QFrame {
public:
    // Qt::Popup makes the frame a top-level popup, and WA_DeleteOnClose deletes it after every
    // close, which nulls the edit's QPointer to it.
    CalcPopup(TCalcEdit *edit, double start) : QFrame(edit, Qt::Popup), m_edit(edit) {
        setObjectName(QStringLiteral("uiCalculator"));
        setAttribute(Qt::WA_DeleteOnClose);
        setFrameShape(QFrame::StyledPanel);
        m_calc.reset(start);

        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
        m_display = new QLineEdit(this);
        m_display->setObjectName(QStringLiteral("uiCalcDisplay"));
        m_display->setReadOnly(true);
        m_display->setAlignment(Qt::AlignRight);
        m_display->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(m_display);

        // A null entry ends a row early: the bottom row has three keys because "=" spans two
        // cells.
        static const char *const keys[5][4] = {{"C", "<-", "+/-", "/"},
                                               {"7", "8", "9", "*"},
                                               {"4", "5", "6", "-"},
                                               {"1", "2", "3", "+"},
                                               {"0", ".", "=", nullptr}};
        auto *grid = new QGridLayout;
        grid->setSpacing(2);
        for (int row = 0; row < 5; ++row) {
            for (int col = 0; col < 4 && keys[row][col]; ++col) {
                const QString key = QString::fromLatin1(keys[row][col]);
                // The point key is labelled with the locale's separator but keeps "." as its key,
                // so press and the object name are the same in every locale.
                auto *button = new QPushButton(key == QStringLiteral(".") ? decimalPoint() : key, this);
                button->setObjectName(QStringLiteral("uiCalcKey") + key);
                button->setFocusPolicy(Qt::NoFocus);
                // "=" takes the last two cells of its row.
                const int span = key == QStringLiteral("=") ? 2 : 1;
                // A spanned key covers two cells plus the gap between them: 32 * 2 + 2 * 1 = 66
                // pixels.
                button->setFixedSize(32 * span + grid->spacing() * (span - 1), 24);
                connect(button, &QPushButton::clicked, this, [this, key] { press(key); });
                grid->addWidget(button, row, col, 1, span);
            }
        }
        layout->addLayout(grid);
        refresh();
    }

    // Maps each key to one PocketCalculator call; any other single character (/, *, -, +) is
    // passed on as an operation.
    void press(const QString &key) {
        if (key.size() == 1 && key[0].isDigit())
            m_calc.digit(key[0].digitValue());
        else if (key == QStringLiteral("."))
            m_calc.point();
        else if (key == QStringLiteral("C"))
            m_calc.clear();
        else if (key == QStringLiteral("<-"))
            m_calc.backspace();
        else if (key == QStringLiteral("+/-"))
            m_calc.negate();
        else if (key == QStringLiteral("=")) {
            m_calc.equals();
            // Only an error-free result is committed; otherwise the popup stays open and its
            // display is refreshed.
            if (!m_calc.hasError()) {
                commit();
                return;
            }
        } else if (key.size() == 1)
            m_calc.operation(key[0].toLatin1());
        refresh();
    }

protected:
    void keyPressEvent(QKeyEvent *event) override {
        const QString text = event->text();
        // Enter gives "=", Esc closes without committing, Backspace gives "<-", and Delete gives
        // "C". Comma, point and the locale's separator all give the decimal point, and keys not
        // handled here go to QFrame.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            press(QStringLiteral("="));
        else if (event->key() == Qt::Key_Escape)
            close();
        else if (event->key() == Qt::Key_Backspace)
            press(QStringLiteral("<-"));
        else if (event->key() == Qt::Key_Delete)
            press(QStringLiteral("C"));
        else if (text == QStringLiteral(",") || text == QStringLiteral(".") || text == decimalPoint())
            press(QStringLiteral("."));
        else if (text.size() == 1 && QStringLiteral("0123456789+-*/=").contains(text))
            press(text);
        else
            QFrame::keyPressEvent(event);
    }

private:
    QString decimalPoint() const { return m_edit->locale().decimalPoint(); }

    void refresh() {
        QString text = m_calc.display();
        // The calculator works with '.', and only the displayed copy uses the locale's separator.
        m_display->setText(text.replace(QLatin1Char('.'), decimalPoint()));
    }

    void commit() {
        // The value is taken before close(), and the edit is reached through a QPointer so
        // setValue is skipped if the edit is gone.
        QPointer<TCalcEdit> edit = m_edit;
        const double value = m_calc.value();
        close();
        if (edit)
            edit->setValue(value);
    }

    TCalcEdit *m_edit;
    QLineEdit *m_display = nullptr;
    PocketCalculator m_calc;
};

}  // namespace

TCalcEdit::TCalcEdit(int decimals, bool trimZeros, QWidget *parent)
    : QDoubleSpinBox(parent), m_shownDecimals(decimals), m_trimZeros(trimZeros) {
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Decimals are the places a value keeps, not those shown: a result of
    // 12.345 stays 12.345 until it is stored (and cut there).
    setDecimals(Precision);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QAction *drop = lineEdit()->addAction(style()->standardIcon(QStyle::SP_ArrowDown),
                                          QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("uiCalcDrop"));
    connect(drop, &QAction::triggered, this, &TCalcEdit::showCalculator);
}

QString TCalcEdit::textFromValue(double value) const {
    // 15 significant digits, at least the places shown.
    const double magnitude = std::fabs(value);
    // Digits before the point are 1 below 1.0, else floor(log10) + 1. For 1500.5 with 2 shown
    // decimals, whole = 4 and places = clamp(15 - 4, 2, 15) = 11, giving 1500.50000000000. The
    // zeros are then cut back to 1500.50, or to 1500.5 with trimZeros.
    const int whole = magnitude < 1.0 ? 1 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    const int places = std::clamp(Precision - whole, m_shownDecimals, Precision);
    QString text = locale().toString(value, 'f', places);
    text.remove(locale().groupSeparator());
    const QString point = locale().decimalPoint();
    const int at = text.indexOf(point);
    if (at >= 0) {
        const int keep = m_trimZeros ? 0 : m_shownDecimals;
        const int minLength = at + point.size() + keep;
        while (text.size() > minLength && text.endsWith(QLatin1Char('0')))
            text.chop(1);
        // A value with no fraction left also loses the point: with trimZeros, 12.000 becomes 12.
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

bool TCalcEdit::isEmpty() const { return cleanText().trimmed().isEmpty(); }

double TCalcEdit::enteredValue() {
    if (isEmpty())
        return std::numeric_limits<double>::quiet_NaN();
    // interpretText parses the typed text into value() before it is read.
    interpretText();
    return value();
}

void TCalcEdit::showCalculator() {
    if (m_popup && m_popup->isVisible())
        return;
    interpretText();
    auto *popup = new CalcPopup(this, value());
    m_popup = popup;
    popup->adjustSize();
    // Lines the popup's right edge up with the edit's and opens it just below the edit.
    popup->move(mapToGlobal(QPoint(width() - popup->width(), height())));
    popup->show();
}

void TCalcEdit::keyPressEvent(QKeyEvent *event) {
    const bool alt = (event->modifiers() & Qt::AltModifier) != 0;
    if (event->key() == Qt::Key_F4 || (alt && event->key() == Qt::Key_Down)) {
        showCalculator();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        event->ignore();  // no stepping: a rate or an amount changes only as typed
        return;
    default:
        break;
    }
    // Emptiness is read before the spin box handles the key, since its handling may put the old
    // value back.
    const bool cleared = isEmpty();
    QDoubleSpinBox::keyPressEvent(event);
    if (cleared && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        lineEdit()->clear();  // an emptied edit stays empty: the check refuses it
}

void TCalcEdit::focusOutEvent(QFocusEvent *event) {
    // The spin box would put the previous value back into an emptied edit.
    const bool cleared = isEmpty();
    QDoubleSpinBox::focusOutEvent(event);
    if (cleared)
        lineEdit()->clear();
}

// Together with StepNone, only typing or the calculator can change the value.
void TCalcEdit::wheelEvent(QWheelEvent *event) { event->ignore(); }

QAbstractSpinBox::StepEnabled TCalcEdit::stepEnabled() const { return StepNone; }
