// An IPv4 address editor: four octet fields (0-255) between dots. It shows
// a dotted address; text that is not one leaves the fields blank. A blank
// field reads as 0, so it always returns a dotted address ("0.0.0.0" when
// all are blank). Typing "." or a third digit moves to the next field,
// Backspace in an empty field back to the previous one.
#pragma once

#include <QWidget>

class QLineEdit;

class TIpAddressEdit : public QWidget {
    Q_OBJECT
public:
    explicit TIpAddressEdit(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &address);
    bool isBlank() const;
    QLineEdit *octet(int i) const { return m_octets[i]; }

    // The four octets of a dotted address, or false.
    static bool parse(const QString &address, int octets[4]);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_octets[4];
};
