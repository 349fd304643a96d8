// The key macros window: plays typed key presses on the register.
#pragma once

#include <QDialog>

#include "Ustopsignal.h"

class QEventLoop;
class SessionTask;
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
    // Closing while a macro plays stops it after the current key (a key
    // the register does not answer is given up on); the window closes once
    // the session is closed.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void play();
    void selectLine(int line);
    void requestStop();

    bool m_playing = false;
    bool m_closeRequested = false;
    StopSignal m_stop;                 // seen by the player's thread, also mid-pause
    SessionTask *m_task = nullptr;     // while a macro plays
};
