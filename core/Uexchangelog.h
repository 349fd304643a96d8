// The exchange log: one text line per exchange with the register, taken
// from libqvtalvek's trace on whatever thread exchanged and handed to the
// thread of this object (the window's) through a queued call.
#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "qvtalvek.h"

// "2026-12-13 05:40:01.123456 cmd=C2 first=0 count=1 sent=20 received=272
// result=0 us=1234" (local time): the window's lines and talvek --trace's.
QString formatTraceLine(const QvTalvekTrace &rec);

class ExchangeLog : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxLines = 10000;  // the oldest go first

    explicit ExchangeLog(QObject *parent = nullptr);
    ~ExchangeLog() override;  // stops listening

    // Makes this log the library's one listener (process-wide), or stops it.
    void listen();
    void stop();
    bool listening() const { return m_listening; }

    // Any thread: queues one record for this object's thread.
    void append(const QvTalvekTrace &rec);

    // This object's thread: the lines kept, oldest first.
    const QStringList &lines() const { return m_lines; }
    void clear();
    // Moves the records queued so far into lines() now (tests, saving).
    void flush();

signals:
    // `added` lines were appended to lines() (past MaxLines the oldest went).
    void linesAdded(const QStringList &added);
    void cleared();

private:
    static void onTrace(const QvTalvekTrace *rec, void *context);

    QMutex m_lock;
    std::vector<QvTalvekTrace> m_pending;  // under m_lock
    bool m_flushQueued = false;            // under m_lock
    QStringList m_lines;
    bool m_listening = false;
};
