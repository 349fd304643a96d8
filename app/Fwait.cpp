/*
 * Builds the fixed-size modal wait window and keeps it open until the exchange ends. Esc, the
 * close box and "Прервать" each emit abortRequested instead of closing. Only after finish() sets
 * m_finished do close and reject act as in any dialog. Callers connect abortRequested to give up
 * the exchange and call finish when it is over.
 */
#include "Fwait.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFmWait::TFmWait(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFmWait"));
    setWindowTitle(QStringLiteral("ККМ"));
    setModal(true);
    uiTextPanel = new QLabel(QStringLiteral("Обмен данными с ККМ…"));
    uiTextPanel->setObjectName(QStringLiteral("uiTextPanel"));
    uiTextPanel->setAlignment(Qt::AlignCenter);
    uiAbortBtn = new QPushButton(QStringLiteral("Прервать"));
    uiAbortBtn->setObjectName(QStringLiteral("uiAbortBtn"));
    uiAbortBtn->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(uiAbortBtn);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(uiTextPanel);
    layout->addLayout(buttons);
    setFixedSize(260, 90);
    connect(uiAbortBtn, &QPushButton::clicked, this, [this] {
        // Disabled so a second click cannot emit abortRequested again, though Esc and the close
        // box still can.
        uiAbortBtn->setEnabled(false);
        emit abortRequested();
    });
}

void TFmWait::finish() {
    m_finished = true;
    accept();
}

// Until the exchange has ended, closing only asks for it to be given up.
void TFmWait::closeEvent(QCloseEvent *event) {
    // Once finish() has run, the close goes ahead as usual.
    if (m_finished) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    emit abortRequested();
}

void TFmWait::reject() {
    if (m_finished)
        QDialog::reject();
    else
        emit abortRequested();
}
