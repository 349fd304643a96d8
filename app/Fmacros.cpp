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
#include "Uparams.h"
#include "Usessiontask.h"
#include "qvtalvek.h"

namespace {

// How long a stop request waits for the key in flight before giving it up.
constexpr int StopGraceMs = 250;

}  // namespace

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
    m_stop.reset();
    uiBtnSend->setEnabled(false);
    uiCmdMemo->setReadOnly(true);
    uiCmdMemo->setFocus();
    struct Restore {
        TFmMacros *form;
        ~Restore() {
            form->m_playing = false;
            form->m_task = nullptr;
            form->uiBtnSend->setEnabled(true);
            form->uiCmdMemo->setReadOnly(false);
        }
    } restore{this};
    // The macro plays on the session's own thread, so a key the register
    // never answers cannot freeze the window; the window only shows the line.
    SessionTask task(Uparams::addressAnsi(), Uparams::port16(), [&](QV_TALVEK session, QString &) {
        MacroHooks hooks;
        hooks.sendKey = [session](int code) { return qv_talvek_send_key(session, code); };
        hooks.wait = [this](int ms) { m_stop.sleepFor(ms); };
        hooks.lineStarted = [this](int line) {
            QMetaObject::invokeMethod(this, [this, line] { selectLine(line); }, Qt::QueuedConnection);
        };
        hooks.abortRequested = [this] { return m_stop.requested(); };
        outcome = playMacro(lines, hooks);
        return 0;  // a refused key goes to the log, not into a message box
    });
    m_task = &task;
    QEventLoop loop;
    QObject relay;
    task.start([&] { QMetaObject::invokeMethod(&relay, [&] { loop.quit(); }, Qt::QueuedConnection); });
    loop.exec();
    task.wait(-1);
    task.rethrow();
    const SessionOutcome session = task.outcome();
    if (session.connectError != 0) {
        if (!m_stop.requested())
            dialogs().message(this, session.message());
        return;
    }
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

void TFmMacros::requestStop() {
    m_stop.request();
    // A register that answers lets the current key finish; one that stays
    // silent (or a connection attempt that hangs) is given up on.
    QTimer::singleShot(StopGraceMs, this, [this] {
        if (m_task)
            m_task->interrupt();
    });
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
