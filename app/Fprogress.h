// The modal progress dialog of a goods download or upload. It starts the
// worker, shows its state (connecting, exchanging) and the record count,
// offers "Прервать" once connected and closes itself when the worker's
// completion notice arrives; until then it cannot be closed.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

#include "qvutils.h"

class QLabel;
class QProgressBar;
class QPushButton;
class ImportThread;
class ExportThread;
class TransferWorker;

class TFmProgress : public QDialog {
    Q_OBJECT
public:
    explicit TFmProgress(QWidget *owner);
    // Waits for a started worker's completion notice, then releases it.
    ~TFmProgress() override;

    void startDownload(const QString &address, uint16_t port, uint32_t sliceSize, QV_BUF queue);
    void startUpload(const QString &address, uint16_t port, uint32_t sliceSize, QV_BUF queue);

    // Shows the dialog modally; returns once the completion notice has been
    // handled and the worker has ended.
    int exec() override;

    bool cancelled() const { return m_cancelled; }
    int32_t resultCode() const { return m_resultCode; }
    bool completed() const { return m_completed; }

    // Pause the worker makes after closing its session (100 ms by default).
    void setClosePauseMs(int ms) { m_closePauseMs = ms; }

    QLabel *uiTextPanel = nullptr;
    QProgressBar *uiProgressBar = nullptr;
    QPushButton *uiCloseBtn = nullptr;

    // The worker references; one of them is set by the start.
    ExportThread *uploadWorker() const { return m_upload; }
    ImportThread *downloadWorker() const { return m_download; }

signals:
    // Emitted at the end of the connected and progress handlers, before the
    // answer goes back to the worker.
    void connectedHandled();
    void progressHandled(uint32_t count);
    void completionHandled(int32_t result);

public slots:
    void uiCloseBtnClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // Keeps the start arguments and sets the progress range; false once a worker was started.
    bool takeStartArguments(const QString &address, uint16_t port, uint32_t sliceSize, QV_BUF queue,
                            uint32_t maximum);
    void startWorker(TransferWorker *worker, const QString &caption);
    void onConnected();
    bool onProgress(uint32_t count);
    void onCompletion(int32_t result);
    void releaseWorker();

    QString m_address;
    uint16_t m_port = 0;
    QV_BUF m_queue = nullptr;
    uint32_t m_sliceSize = 0;
    int32_t m_resultCode = 0;
    bool m_cancelled = false;
    bool m_completed = false;
    bool m_connected = false;
    int m_closePauseMs = 100;
    ExportThread *m_upload = nullptr;
    ImportThread *m_download = nullptr;
    std::unique_ptr<TransferWorker> m_worker;
};
