// The exchange log window: every exchange of every session the utility
// opens, newest last, while the operator works on. Not modal; closing it
// only hides it, and the log goes on collecting.
#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class ExchangeLog;

class TFmExchangeLog : public QWidget {
    Q_OBJECT
public:
    // Starts `log` listening; the log must outlive the window.
    TFmExchangeLog(ExchangeLog *log, QWidget *owner);

    QLabel *uiLogLabel = nullptr;
    QPlainTextEdit *uiLogText = nullptr;
    QPushButton *uiClearBtn = nullptr;
    QPushButton *uiSaveBtn = nullptr;

public slots:
    void uiClearBtnClick();
    void uiSaveBtnClick();

private:
    void showCount();

    ExchangeLog *m_log;
};
