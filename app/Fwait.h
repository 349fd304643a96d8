// The small modal window shown while an exchange with the register takes
// longer than a moment: "Обмен данными с ККМ…" and "Прервать", which gives
// up on the exchange. It closes itself when the exchange has ended.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TFmWait : public QDialog {
    Q_OBJECT
public:
    explicit TFmWait(QWidget *parent);

    QLabel *uiTextPanel = nullptr;
    QPushButton *uiAbortBtn = nullptr;

    // Closes the window once the exchange is over.
    void finish();

signals:
    // "Прервать", Esc or the close box.
    void abortRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool m_finished = false;
};
