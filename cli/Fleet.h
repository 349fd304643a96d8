// The registers a command runs on and the running itself: each register in
// a session of its own, at most `jobs` at once, results kept in the order
// the registers were given.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

struct Target {
    QString host;
    uint16_t port = 0;

    QString label() const;     // "127.0.0.1:18080"
    QString fileStem() const;  // "127.0.0.1_18080", for one file per register
};

// "HOST" or "HOST:PORT"; a missing port is `defaultPort`. Throws UsageError.
Target parseTarget(const QString &text, uint16_t defaultPort);
// One HOST[:PORT] a line; "#" starts a comment, blank lines are skipped.
// Throws UsageError naming the file and line.
QList<Target> readRegisterList(const QString &path, uint16_t defaultPort);

struct RegisterResult {
    bool ok = false;
    QString message;    // the summary line's text
    QByteArray output;  // for stdout, when the command prints
};

class Fleet {
public:
    Fleet(QList<Target> targets, int jobs);

    const QList<Target> &targets() const { return m_targets; }

    // `sessionsOver` gives the job's place among the `jobs` to the next
    // register once the job has closed its last session: the pause a
    // transfer keeps after closing, and writing its file, need no place.
    using Job = std::function<RegisterResult(const Target &target, int index,
                                             const std::function<void()> &sessionsOver)>;
    // Runs `job` for every register, at most `jobs` with sessions open at
    // once; an exception a job lets out counts as that register's failure.
    std::vector<RegisterResult> run(const Job &job);

    // Progress of register `index`: `done` of `total` records; drawn as one
    // bar over every register.
    void report(int index, qint64 done, qint64 total);

    // One line per register: ok to the messages, failures to the errors.
    // The exit status: 0 when every register succeeded, else 1.
    static int summarize(const QList<Target> &targets, const std::vector<RegisterResult> &results);

private:
    QList<Target> m_targets;
    int m_jobs = 1;
    std::mutex m_lock;
    std::condition_variable m_placeFreed;
    int m_freePlaces = 0;
    std::vector<qint64> m_done, m_total;
    int m_finished = 0;
};
