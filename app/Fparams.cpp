/*
 * Shows the connection address and port from Uparams in a fixed-size dialog and lets the user
 * change them. "Записать" stores the address, checks the port text, stores the port and saves the
 * settings, then closes with Ok. "Закрыть" closes with Close, which is 8, without touching
 * Uparams. The fields are filled from Uparams once, in the constructor.
 */
#include "Fparams.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "Udialogs.h"
#include "Uipaddredit.h"
#include "Unumbers.h"
#include "Uparams.h"

TFmParams::TFmParams(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFmParams"));
    setWindowTitle(QStringLiteral("Настройки"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    uiAddrLabel = new QLabel(QStringLiteral("Адрес ККМ:"), this);
    uiAddrEdit = new TIpAddressEdit(this);
    uiAddrEdit->setObjectName(QStringLiteral("uiAddrEdit"));
    uiPortLabel = new QLabel(QStringLiteral("Порт:"), this);
    uiAddrLabel->setObjectName(QStringLiteral("uiAddrLabel"));
    uiPortLabel->setObjectName(QStringLiteral("uiPortLabel"));
    uiPortEdit = new QLineEdit(this);
    uiPortEdit->setObjectName(QStringLiteral("uiPortEdit"));
    // Only digits can be typed, and an empty text passes the validator, so the port is still
    // parsed and checked on save.
    uiPortEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), uiPortEdit));
    uiSaveBtn = new QPushButton(QStringLiteral("Записать"), this);
    uiSaveBtn->setObjectName(QStringLiteral("uiSaveBtn"));
    uiSaveBtn->setDefault(true);
    uiCloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    uiCloseBtn->setObjectName(QStringLiteral("uiCloseBtn"));
    uiAddrLabel->setBuddy(uiAddrEdit);
    uiPortLabel->setBuddy(uiPortEdit);

    auto *fields = new QGridLayout;
    fields->addWidget(uiAddrLabel, 0, 0);
    fields->addWidget(uiAddrEdit, 0, 1);
    fields->addWidget(uiPortLabel, 1, 0);
    fields->addWidget(uiPortEdit, 1, 1);
    fields->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(uiSaveBtn);
    buttons->addWidget(uiCloseBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(386, 100);
    // The dialog is locked at the larger of 386x100 and its minimum size hint, so its labels are
    // never clipped.
    setFixedSize(size().expandedTo(minimumSizeHint()));

    uiAddrEdit->setText(Uparams::address());
    uiPortEdit->setText(QString::number(Uparams::port()));

    connect(uiSaveBtn, &QPushButton::clicked, this, &TFmParams::uiSaveBtnClick);
    connect(uiCloseBtn, &QPushButton::clicked, this, [this] { done(Close); });
}

void TFmParams::uiSaveBtnClick() {
    guarded(this, [this] {
        // The address is taken first and stays even when the port is refused.
        Uparams::setAddress(uiAddrEdit->text());
        const QString portText = uiPortEdit->text();
        // The port is refused when parseInt32 gives nothing or the text carries surrounding
        // whitespace. For example, "8080" passes and " 8080" throws.
        const std::optional<qint32> port = parseInt32(portText);
        // On refusal the address is already set in Uparams, but setPort and save are not reached.
        if (!port || portText.trimmed() != portText)
            throw AppError(QStringLiteral("'%1' is not a valid integer value").arg(portText));
        Uparams::setPort(*port);
        Uparams::save();
    });
    // done(Ok) sits outside guarded, after the guarded block returns.
    done(Ok);
}
