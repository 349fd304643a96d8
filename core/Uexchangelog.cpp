#include "Uexchangelog.h"

#include <QDateTime>
#include <QMetaObject>
#include <QMutexLocker>

QString formatTraceLine(const QvTalvekTrace &rec) {
    const qint64 ms = rec.time_us / 1000;
    const int micro = int((rec.time_us % 1000000 + 1000000) % 1000000);
    QString when;
    {
        // Local time goes through the C library's time zone state, which
        // is not safe to set up from several threads at once (talvek --trace
        // formats on every register's thread).
        static QMutex timeZoneLock;
        QMutexLocker locker(&timeZoneLock);
        when = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    const QString command =
        QString::number(rec.command, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    return QStringLiteral("%1.%2 cmd=%3 first=%4 count=%5 sent=%6 received=%7 result=%8 us=%9")
        .arg(when)
        .arg(micro, 6, 10, QLatin1Char('0'))
        .arg(command)
        .arg(rec.first_block)
        .arg(rec.block_count)
        .arg(rec.bytes_sent)
        .arg(rec.bytes_received)
        .arg(rec.result)
        .arg(rec.duration_us);
}

ExchangeLog::ExchangeLog(QObject *parent) : QObject(parent) {}

ExchangeLog::~ExchangeLog() { stop(); }

void ExchangeLog::onTrace(const QvTalvekTrace *rec, void *context) {
    static_cast<ExchangeLog *>(context)->append(*rec);
}

void ExchangeLog::listen() {
    qv_talvek_set_trace(&ExchangeLog::onTrace, this);
    m_listening = true;
}

void ExchangeLog::stop() {
    if (!m_listening)
        return;
    // Returns once no call into this object is running any more.
    qv_talvek_set_trace(nullptr, nullptr);
    m_listening = false;
}

void ExchangeLog::append(const QvTalvekTrace &rec) {
    QMutexLocker locker(&m_lock);
    m_pending.push_back(rec);
    if (m_flushQueued)
        return;
    m_flushQueued = true;
    // One queued call per batch: a download's 126 records do not post 126 events.
    QMetaObject::invokeMethod(this, &ExchangeLog::flush, Qt::QueuedConnection);
}

void ExchangeLog::flush() {
    std::vector<QvTalvekTrace> taken;
    {
        QMutexLocker locker(&m_lock);
        taken.swap(m_pending);
        m_flushQueued = false;
    }
    if (taken.empty())
        return;
    QStringList added;
    const size_t first = taken.size() > size_t(MaxLines) ? taken.size() - size_t(MaxLines) : 0;
    for (size_t i = first; i < taken.size(); ++i)
        added << formatTraceLine(taken[i]);
    m_lines += added;
    if (m_lines.size() > MaxLines)
        m_lines.erase(m_lines.begin(), m_lines.begin() + (m_lines.size() - MaxLines));
    emit linesAdded(added);
}

void ExchangeLog::clear() {
    {
        QMutexLocker locker(&m_lock);
        m_pending.clear();
    }
    m_lines.clear();
    emit cleared();
}
