// TFmParams: the connection settings dialog ("Настройки"). "Записать" takes
// the address, then the port, writes config.ini and closes; "Закрыть"
// closes without changes.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TIpAddressEdit;

class TFmParams : public QDialog {
    Q_OBJECT
public:
    explicit TFmParams(QWidget *parent = nullptr);

    QLabel *uiAddrLabel = nullptr;
    TIpAddressEdit *uiAddrEdit = nullptr;
    QLabel *uiPortLabel = nullptr;
    QLineEdit *uiPortEdit = nullptr;
    QPushButton *uiSaveBtn = nullptr;
    QPushButton *uiCloseBtn = nullptr;

    // Modal results: "Записать" gives Ok, "Закрыть" gives Close.
    enum Result { Close = 8, Ok = QDialog::Accepted };

public slots:
    void uiSaveBtnClick();
};
