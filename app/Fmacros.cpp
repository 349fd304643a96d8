#include "Fmacros.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFont>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>

#include "Udialogs.h"
#include "Umacro.h"
#include "Usession.h"
#include "qvtalvek.h"

TFmMacros::TFmMacros(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFmMacros"));
    setWindowTitle(QStringLiteral("Макросы"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(438, 280);
    buildLayout();
}

void TFmMacros::buildLayout() {
    uiCmdMemo = new QPlainTextEdit;
    uiCmdMemo->setObjectName(QStringLiteral("uiCmdMemo"));
    uiCmdMemo->setLineWrapMode(QPlainTextEdit::NoWrap);  // one visible line per instruction
    uiCmdMemo->setMinimumSize(333, 129);
    uiBtnSend = new QPushButton(QStringLiteral("Send"));
    uiBtnSend->setObjectName(QStringLiteral("uiBtnSend"));
    uiBtnSend->setAutoDefault(false);
    uiBtnSend->setFixedSize(75, 25);
    uiLogMemo = new QPlainTextEdit;
    uiLogMemo->setObjectName(QStringLiteral("uiLogMemo"));
    uiLogMemo->setFixedSize(185, 89);

    auto *grid = new QGridLayout(this);
    // Margins that leave the window at 438 x 280 with the memo at 333 wide.
    grid->setContentsMargins(8, 8, 8, 8);
    grid->addWidget(uiCmdMemo, 0, 0);
    grid->addWidget(uiBtnSend, 0, 1, Qt::AlignBottom);
    grid->addWidget(uiLogMemo, 1, 0, Qt::AlignLeft | Qt::AlignBottom);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(2, 1);

    connect(uiBtnSend, &QPushButton::clicked, this, &TFmMacros::uiBtnSendClick);
}

void TFmMacros::uiBtnSendClick() {
    if (m_playing)
        return;
    guarded(this, [this] { play(); });
    if (m_closeRequested) {
        m_closeRequested = false;
        QDialog::reject();
    }
}

void TFmMacros::play() {
    const QStringList lines = macroLines(uiCmdMemo->toPlainText());
    MacroOutcome outcome;

    m_playing = true;
    m_stopRequested = false;
    uiBtnSend->setEnabled(false);
    uiCmdMemo->setReadOnly(true);
    struct Restore {
        TFmMacros *form;
        ~Restore() {
            form->m_playing = false;
            form->uiBtnSend->setEnabled(true);
            form->uiCmdMemo->setReadOnly(false);
        }
    } restore{this};

    const bool connected = runSession(this, QString(), [&](QV_TALVEK session) {
        uiCmdMemo->setFocus();
        MacroHooks hooks;
        hooks.sendKey = [session](int code) { return qv_talvek_send_key(session, code); };
        hooks.wait = [this](int ms) { waitMs(ms); };
        hooks.lineStarted = [this](int line) { selectLine(line); };
        hooks.abortRequested = [this] { return m_stopRequested; };
        outcome = playMacro(lines, hooks);
        return 0;  // a refused key goes to the log, not into a message box
    });
    if (!connected)
        return;
    if (outcome.kind == MacroOutcome::Refused)
        uiLogMemo->appendPlainText(QString::number(outcome.code));
    else if (outcome.kind == MacroOutcome::BadPause)
        throw AppError(badPauseMessage(outcome));
}

void TFmMacros::selectLine(int line) {
    const QTextBlock block = uiCmdMemo->document()->findBlockByNumber(line);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    if (!cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor))
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    uiCmdMemo->setTextCursor(cursor);
    uiCmdMemo->ensureCursorVisible();
}

// Waits with the window still drawing and answering; a stop request ends the wait.
void TFmMacros::waitMs(int ms) {
    if (m_stopRequested)
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    m_waitLoop = &loop;
    loop.exec();
    m_waitLoop = nullptr;
}

void TFmMacros::requestStop() {
    m_stopRequested = true;
    if (m_waitLoop)
        m_waitLoop->quit();
}

void TFmMacros::reject() {
    if (m_playing) {
        m_closeRequested = true;
        requestStop();
        return;
    }
    QDialog::reject();
}

void TFmMacros::closeEvent(QCloseEvent *event) {
    if (m_playing) {
        m_closeRequested = true;
        requestStop();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
