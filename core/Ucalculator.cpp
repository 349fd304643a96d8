/*
 * Keeps a four-function pocket calculator's state as keys are pressed. Digits and the point build
 * a text entry, an operation sign applies the pending one to the accumulator, and equals applies
 * it and clears it. m_typing tells a typed entry from a shown result, so the next digit starts a
 * new number. A division by zero or a non-finite result sets an error state, shown as "E", that
 * blocks every key until clear or reset.
 */
#include "Ucalculator.h"

#include <cmath>

namespace {

// Digits the display keeps; the edits hold 15 significant digits.
constexpr int MaxDigits = 15;

// Only digits count, so a sign or point does not use up the 15-digit limit.
int digitCount(const QString &entry) {
    int n = 0;
    for (QChar c : entry)
        n += c.isDigit() ? 1 : 0;
    return n;
}

QString formatNumber(double value) {
    // 'g' with 15 significant digits hides binary noise; a negative zero, as 0 * -1 gives, is
    // shown as "0".
    QString text = QString::number(value, 'g', MaxDigits);
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

}  // namespace

void PocketCalculator::reset(double value) {
    m_accumulator = 0.0;
    m_pending = 0;
    m_error = false;
    m_typing = false;
    setResult(value);
}

void PocketCalculator::digit(int d) {
    if (m_error || d < 0 || d > 9)
        return;
    // The first digit after a result replaces it rather than appending.
    if (!m_typing) {
        m_entry = QStringLiteral("0");
        m_typing = true;
    }
    if (digitCount(m_entry) >= MaxDigits)
        return;
    // A lone zero is replaced: "0" then 5 gives "5", "-0" then 5 gives "-5".
    if (m_entry == QStringLiteral("0"))
        m_entry = QString::number(d);
    else if (m_entry == QStringLiteral("-0"))
        m_entry = QStringLiteral("-") + QString::number(d);
    else
        m_entry += QString::number(d);
}

void PocketCalculator::point() {
    if (m_error)
        return;
    if (!m_typing) {
        m_entry = QStringLiteral("0");
        m_typing = true;
    }
    if (!m_entry.contains(QLatin1Char('.')))
        m_entry += QLatin1Char('.');
}

void PocketCalculator::operation(char op) {
    if (m_error || (op != '+' && op != '-' && op != '*' && op != '/'))
        return;
    // A second operation sign in a row only replaces the first.
    if (m_typing || m_pending == 0)
        applyPending();
    if (m_error)
        return;
    m_pending = op;
}

void PocketCalculator::equals() {
    if (m_error)
        return;
    applyPending();
    m_pending = 0;
}

void PocketCalculator::clear() { reset(0.0); }

void PocketCalculator::backspace() {
    if (m_error || !m_typing)
        return;
    m_entry.chop(1);
    if (m_entry.isEmpty() || m_entry == QStringLiteral("-"))
        m_entry = QStringLiteral("0");
}

void PocketCalculator::negate() {
    if (m_error || m_entry == QStringLiteral("0"))
        return;
    if (m_entry.startsWith(QLatin1Char('-')))
        m_entry.remove(0, 1);
    else
        m_entry.prepend(QLatin1Char('-'));
}

double PocketCalculator::value() const { return m_error ? 0.0 : m_entry.toDouble(); }

QString PocketCalculator::display() const { return m_error ? QStringLiteral("E") : m_entry; }

void PocketCalculator::applyPending() {
    // With no pending sign, the entry itself becomes the accumulator, storing the first operand.
    const double operand = m_entry.toDouble();
    double result = operand;
    switch (m_pending) {
    case '+': result = m_accumulator + operand; break;
    case '-': result = m_accumulator - operand; break;
    case '*': result = m_accumulator * operand; break;
    case '/':
        if (operand == 0.0) {
            m_error = true;
            return;
        }
        result = m_accumulator / operand;
        break;
    default: break;
    }
    // Overflow, e.g. 1e308 * 10 giving infinity, also ends in the error state.
    if (!std::isfinite(result)) {
        m_error = true;
        return;
    }
    setResult(result);
    m_accumulator = result;
    m_typing = false;
}

void PocketCalculator::setResult(double value) {
    m_entry = formatNumber(value);
}
