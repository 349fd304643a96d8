/*
 * Builds TIpAddressEdit from four line edits separated by dot labels, all sharing one
 * OctetValidator. Key presses in the edits pass through the widget's eventFilter to move between
 * fields. A textEdited hook moves on after a third digit. parse splits a dotted string into four
 * numbers for setText, and text() reads the fields back as one address.
 */
#include "Uipaddredit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QValidator>

namespace {

// Up to three digits worth at most 255.
class OctetValidator : public QValidator {
public:
    using QValidator::QValidator;
    // An empty field is Intermediate so the user can clear it. Examples: "25" is Acceptable, while
    // "256" and "2a" are Invalid.
    State validate(QString &input, int &) const override {
        if (input.isEmpty())
            return Intermediate;
        if (input.size() > 3)
            return Invalid;
        for (const QChar c : input)
            if (c < u'0' || c > u'9')
                return Invalid;
        return input.toInt() <= 255 ? Acceptable : Invalid;
    }
};

}  // namespace

TIpAddressEdit::TIpAddressEdit(QWidget *parent) : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Parented to the widget, so it lives as long as the four edits that share it.
    auto *validator = new OctetValidator(this);
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("uiOctet%1").arg(i + 1));
        edit->setValidator(validator);
        edit->setMaxLength(3);
        edit->setAlignment(Qt::AlignCenter);
        // Wide enough for four digit widths plus padding.
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
        edit->installEventFilter(this);
        // textEdited fires only for user typing, not for setText, so filling the fields from code
        // moves no focus. The last field has no next field to move to.
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString &t) {
            if (t.size() == 3 && i < 3) {
                m_octets[i + 1]->setFocus();
                m_octets[i + 1]->selectAll();
            }
        });
        m_octets[i] = edit;
        layout->addWidget(edit);
    }
    layout->addStretch();
    setFocusProxy(m_octets[0]);
}

bool TIpAddressEdit::parse(const QString &address, int octets[4]) {
    const QStringList parts = address.trimmed().split(u'.');
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const QString &p = parts[i];
        if (p.isEmpty() || p.size() > 3)
            return false;
        for (const QChar c : p)
            if (c < u'0' || c > u'9')
                return false;
        octets[i] = p.toInt();
        if (octets[i] > 255)
            return false;
    }
    return true;
}

QString TIpAddressEdit::text() const {
    QStringList parts;
    for (QLineEdit *edit : m_octets)
        parts << QString::number(edit->text().isEmpty() ? 0 : edit->text().toInt());
    return parts.join(u'.');
}

void TIpAddressEdit::setText(const QString &address) {
    int octets[4];
    const bool ok = parse(address, octets);
    // A failed parse clears every field rather than keeping the old address.
    for (int i = 0; i < 4; ++i)
        m_octets[i]->setText(ok ? QString::number(octets[i]) : QString());
}

bool TIpAddressEdit::isBlank() const {
    for (QLineEdit *edit : m_octets)
        if (!edit->text().isEmpty())
            return false;
    return true;
}

bool TIpAddressEdit::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    for (int i = 0; i < 4; ++i) {
        if (watched != m_octets[i])
            continue;
        QLineEdit *edit = m_octets[i];
        // In the first three fields a dot or comma is consumed and never reaches the edit; it
        // moves on only if the field has text. In the last field it falls through to the edit,
        // whose validator rejects it.
        if ((key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma) && i < 3) {
            if (!edit->text().isEmpty()) {
                m_octets[i + 1]->setFocus();
                m_octets[i + 1]->selectAll();
            }
            return true;
        }
        // Consumed, so the previous field's last character is not deleted; only the caret moves to
        // its end.
        if (key->key() == Qt::Key_Backspace && i > 0 && edit->text().isEmpty()) {
            m_octets[i - 1]->setFocus();
            m_octets[i - 1]->end(false);
            return true;
        }
        // The arrows cross into the next field only at the text's edge with nothing selected;
        // otherwise the edit moves its own caret.
        if (key->key() == Qt::Key_Right && i < 3 && edit->cursorPosition() == edit->text().size() &&
            !edit->hasSelectedText()) {
            m_octets[i + 1]->setFocus();
            m_octets[i + 1]->home(false);
            return true;
        }
        if (key->key() == Qt::Key_Left && i > 0 && edit->cursorPosition() == 0 && !edit->hasSelectedText()) {
            m_octets[i - 1]->setFocus();
            m_octets[i - 1]->end(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
