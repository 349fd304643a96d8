// The key macros window: plays typed key presses on the register.
#pragma once

#include <QDialog>

class QEventLoop;
class QPlainTextEdit;
class QPushButton;

class TFmMacros : public QDialog {
    Q_OBJECT
public:
    explicit TFmMacros(QWidget *parent = nullptr);

    bool isPlaying() const { return m_playing; }

    QPlainTextEdit *uiCmdMemo = nullptr;
    QPushButton *uiBtnSend = nullptr;
    QPlainTextEdit *uiLogMemo = nullptr;

public slots:
    void uiBtnSendClick();
    // Closing while a macro plays stops it after the current key; the
    // window closes once the session is closed.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void play();
    void selectLine(int line);
    void waitMs(int ms);
    void requestStop();

    bool m_playing = false;
    bool m_stopRequested = false;
    bool m_closeRequested = false;
    QEventLoop *m_waitLoop = nullptr;
};
