// The pocket calculator behind the numeric edits' drop-down: digits, a
// decimal point, + - * / evaluated left to right as typed, equals, clear,
// backspace and sign change. No widgets here, so it can be driven directly.
#pragma once

#include <QString>

class PocketCalculator {
public:
    // Starts over with `value` on the display (the edit's current value).
    void reset(double value = 0.0);
    void digit(int d);
    void point();
    // '+', '-', '*' or '/': finishes the pending operation and waits for the next number.
    void operation(char op);
    void equals();
    void clear();
    void backspace();
    void negate();

    bool hasError() const { return m_error; }  // division by zero or overflow
    double value() const;                      // the number on the display
    QString display() const;                   // '.' as the decimal point

private:
    void applyPending();
    void setResult(double value);

    QString m_entry = QStringLiteral("0");  // the number being typed or shown
    bool m_typing = false;                  // the next digit extends m_entry
    double m_accumulator = 0.0;
    char m_pending = 0;
    bool m_error = false;
};
