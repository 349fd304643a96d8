#include "Fprogress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "Uexportthread.h"
#include "Uimportthread.h"

namespace {

constexpr int ClientWidth = 420;
constexpr int ClientHeight = 116;
constexpr int BottomPanelHeight = 41;
// A connection attempt that takes longer than this gets "Прервать" too.
constexpr int SlowConnectMs = 500;
// After "Прервать" a register that answers finishes the request in flight
// and the worker stops after it; one that stays silent this long is cut off.
constexpr int CancelGraceMs = 250;

}  // namespace

TFmProgress::TFmProgress(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TFmProgress"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(ClientWidth, ClientHeight);
    setModal(true);

    uiTextPanel = new QLabel(this);
    uiTextPanel->setObjectName(QStringLiteral("uiTextPanel"));
    uiTextPanel->setGeometry(0, 0, ClientWidth, ClientHeight - BottomPanelHeight);
    uiTextPanel->setAlignment(Qt::AlignCenter);
    uiTextPanel->setFrameShape(QFrame::NoFrame);

    uiProgressBar = new QProgressBar(uiTextPanel);
    uiProgressBar->setObjectName(QStringLiteral("uiProgressBar"));
    uiProgressBar->setGeometry(30, 48, 360, 17);
    uiProgressBar->setTextVisible(false);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("uiBottomPanel"));
    bottom->setGeometry(0, ClientHeight - BottomPanelHeight, ClientWidth, BottomPanelHeight);
    uiCloseBtn = new QPushButton(bottom);
    uiCloseBtn->setObjectName(QStringLiteral("uiCloseBtn"));
    uiCloseBtn->setGeometry((ClientWidth - 75) / 2, (BottomPanelHeight - 25) / 2, 75, 25);
    connect(uiCloseBtn, &QPushButton::clicked, this, &TFmProgress::uiCloseBtnClick);

    uiTextPanel->setText(QStringLiteral("Идет подключение к устройству"));
    uiCloseBtn->setText(QStringLiteral("Прервать"));
    uiCloseBtn->hide();
    m_resultCode = 0;
    m_cancelled = false;
}

TFmProgress::~TFmProgress() { releaseWorker(); }

void TFmProgress::startDownload(const QString &address, uint16_t port, uint32_t sliceSize,
                                QV_BUF queue) {
    if (!takeStartArguments(address, port, sliceSize, queue, TransferWorker::FullCount))
        return;
    m_download = new ImportThread;
    startWorker(m_download, QStringLiteral("Загрузка данных из ККМ"));
}

void TFmProgress::startUpload(const QString &address, uint16_t port, uint32_t sliceSize,
                              QV_BUF queue) {
    const uint32_t queued = qv_buf_getused(queue) / TALVEK_GOODS_SIZE;
    if (!takeStartArguments(address, port, sliceSize, queue, queued))
        return;
    m_upload = new ExportThread;
    startWorker(m_upload, QStringLiteral("Выгрузка данных в ККМ"));
}

bool TFmProgress::takeStartArguments(const QString &address, uint16_t port, uint32_t sliceSize,
                                     QV_BUF queue, uint32_t maximum) {
    if (m_worker || m_completed)
        return false;  // one worker per dialog
    m_address = address;
    m_port = port;
    m_sliceSize = sliceSize;
    m_queue = queue;
    uiProgressBar->setMaximum(static_cast<int>(maximum));
    uiProgressBar->setValue(0);
    return true;
}

void TFmProgress::startWorker(TransferWorker *worker, const QString &caption) {
    m_worker.reset(worker);
    worker->setClosePauseMs(m_closePauseMs);
    worker->setNotices(
        this, [this](uint32_t count) { return onProgress(count); },
        [this](int32_t result) { onCompletion(result); }, [this] { onConnected(); });
    worker->start(m_address, m_port, m_sliceSize, m_queue);
    setWindowTitle(caption);
    // An address where nothing answers keeps the attempt going for about
    // 21 s: the operator may give up on it.
    QTimer::singleShot(SlowConnectMs, this, [this] {
        if (m_worker && !m_completed)
            uiCloseBtn->show();
    });
}

int TFmProgress::exec() {
    // The completion notice may already have run (events were processed
    // between the start and this call): showing the dialog then would never end.
    const int result = m_completed ? static_cast<int>(QDialog::Accepted) : QDialog::exec();
    releaseWorker();
    return result;
}

void TFmProgress::releaseWorker() {
    if (!m_worker)
        return;
    // The worker may be waiting for a notice: let it reach its completion
    // notice before joining, or the join would never return.
    while (!m_completed)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    m_worker->join();
    m_worker.reset();
    m_upload = nullptr;
    m_download = nullptr;
}

void TFmProgress::onConnected() {
    m_connected = true;
    uiCloseBtn->show();
    uiTextPanel->setText(QStringLiteral("Идет обмен данными с устройством"));
    QCoreApplication::processEvents();
    emit connectedHandled();
}

bool TFmProgress::onProgress(uint32_t count) {
    uiProgressBar->setValue(static_cast<int>(count));
    QCoreApplication::processEvents();
    emit progressHandled(count);
    return m_cancelled;
}

void TFmProgress::onCompletion(int32_t result) {
    m_resultCode = result;
    m_completed = true;
    emit completionHandled(result);
    done(QDialog::Accepted);
}

void TFmProgress::uiCloseBtnClick() {
    m_cancelled = true;
    if (!m_worker || m_completed)
        return;
    if (!m_connected) {
        m_worker->interrupt();  // nothing to finish: give up the attempt
        return;
    }
    QTimer::singleShot(CancelGraceMs, this, [this] {
        if (m_worker && !m_completed)
            m_worker->interrupt();
    });
}

void TFmProgress::closeEvent(QCloseEvent *event) {
    // Closing before the completion notice would leave the worker's notices
    // without a receiver.
    if (m_worker && !m_completed) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFmProgress::reject() {
    if (m_worker && !m_completed)
        return;
    QDialog::reject();
}
