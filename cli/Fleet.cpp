/*
 * Turns register addresses, given as text or read from a list file, into targets, and runs one job
 * per target on a pool of threads. `run` hands out target indices through an atomic counter. Each
 * worker waits on `m_placeFreed` for one of the `m_jobs` places, runs the job and gives the place
 * back once, either through `sessionsOver` or after the job returns. `m_lock` guards the free
 * places, the per-register progress arrays and the finished count, which `run` and `report` share.
 * Each result is written to the slot of its index, so results keep the input order.
 */
#include "Fleet.h"

#include <QFile>
#include <atomic>
#include <thread>

#include "Command.h"
#include "Output.h"
#include "Uerror.h"

QString Target::label() const { return host + QLatin1Char(':') + QString::number(port); }
QString Target::fileStem() const { return host + QLatin1Char('_') + QString::number(port); }

Target parseTarget(const QString &text, uint16_t defaultPort) {
    const QString trimmed = text.trimmed();
    const int colon = trimmed.lastIndexOf(QLatin1Char(':'));
    Target target;
    target.host = colon < 0 ? trimmed : trimmed.left(colon);
    target.port = defaultPort;
    if (colon >= 0) {
        bool ok = false;
        // An empty or non-decimal tail, as in "host:" or "host:x", leaves ok false. 0 and values
        // above 65535 are refused as well, so the cast below cannot truncate.
        const uint port = trimmed.mid(colon + 1).toUInt(&ok, 10);
        if (!ok || port == 0 || port > 65535)
            throw UsageError(QStringLiteral("Неверный порт ККМ: \"%1\"").arg(text));
        target.port = static_cast<uint16_t>(port);
    }
    // Checked after the port, so ":80" parses its port and is then refused here for its empty
    // host.
    if (target.host.isEmpty() || target.host.contains(QLatin1Char(' ')))
        throw UsageError(QStringLiteral("Неверный адрес ККМ: \"%1\"").arg(text));
    return target;
}

QList<Target> readRegisterList(const QString &path, uint16_t defaultPort) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw UsageError(QStringLiteral("Не удалось открыть список ККМ \"%1\": %2").arg(path, file.errorString()));
    QList<Target> targets;
    // Counts every physical line, blanks and comments included, so the number in an error matches
    // the file. For example, "kkm.txt, строка 3: …".
    int line = 0;
    while (!file.atEnd()) {
        ++line;
        QString text = QString::fromUtf8(file.readLine());
        const int hash = text.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            text.truncate(hash);
        if (text.trimmed().isEmpty())
            continue;
        try {
            targets << parseTarget(text, defaultPort);
        } catch (const UsageError &e) {
            throw UsageError(QStringLiteral("%1, строка %2: %3").arg(path).arg(line).arg(e.message()));
        }
    }
    return targets;
}

Fleet::Fleet(QList<Target> targets, int jobs)
    : m_targets(std::move(targets)), m_jobs(std::max(1, jobs)) {
    // One progress slot per target, starting at 0 of 0, so `report` can sum all of them before
    // every register has reported.
    m_done.assign(static_cast<size_t>(m_targets.size()), 0);
    m_total.assign(static_cast<size_t>(m_targets.size()), 0);
}

std::vector<RegisterResult> Fleet::run(const Job &job) {
    const int count = static_cast<int>(m_targets.size());
    std::vector<RegisterResult> results(static_cast<size_t>(count));
    // Reset on each call, so every run starts with all `m_jobs` places free.
    m_freePlaces = m_jobs;
    std::atomic<int> next{0};
    auto worker = [&] {
        // The atomic post-increment gives each index to exactly one worker. A worker stops once
        // the counter passes `count`.
        for (int i = next++; i < count; i = next++) {
            {
                std::unique_lock<std::mutex> guard(m_lock);
                // The predicate makes the wait survive spurious wakeups, and it sees places that
                // were freed before this thread began waiting.
                m_placeFreed.wait(guard, [this] { return m_freePlaces > 0; });
                --m_freePlaces;
            }
            // `placeHeld` makes `sessionsOver` work only once. The job may call it, and the worker
            // calls it again below; only the first call frees the place and wakes one waiter.
            bool placeHeld = true;
            const std::function<void()> sessionsOver = [&] {
                std::lock_guard<std::mutex> guard(m_lock);
                if (!placeHeld)
                    return;
                placeHeld = false;
                ++m_freePlaces;
                m_placeFreed.notify_one();
            };
            // The vector was sized before any thread started, so each worker writes its own
            // element without the lock.
            RegisterResult &result = results[static_cast<size_t>(i)];
            try {
                result = job(m_targets.at(i), i, sessionsOver);  // at(): never detach the list under the threads
            } catch (const AppError &e) {
                result = RegisterResult{false, e.message(), {}};
            } catch (const std::exception &e) {
                result = RegisterResult{false, QString::fromLocal8Bit(e.what()), {}};
            }
            // Frees the place when the job never called `sessionsOver`, including when it threw.
            sessionsOver();
            std::lock_guard<std::mutex> guard(m_lock);
            // `report` reads this count for the "ККМ n/m" label.
            ++m_finished;
        }
    };
    // More threads than places: a job past its sessions keeps its thread
    // (its pause, its file) while another register takes its place.
    std::vector<std::thread> threads;
    // For example, 10 registers with jobs 2 give 8 threads, and 3 registers with jobs 8 give 3.
    // The loop starts at 1 because the calling thread is one of them. With no targets, no thread
    // is made and `worker` returns at once.
    const int threadCount = std::min(count, 4 * m_jobs);
    for (int t = 1; t < threadCount; ++t)
        threads.emplace_back(worker);
    worker();  // the calling thread takes part too
    for (std::thread &thread : threads)
        thread.join();
    // Runs after every join, so no worker can redraw the bar after it is cleared and the summary
    // lines start on a clean line.
    Output::instance().endProgress();
    return results;
}

void Fleet::report(int index, qint64 done, qint64 total) {
    qint64 allDone = 0, allTotal = 0;
    int finished = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Stores this register's latest counts and re-sums all of them under the lock. For
        // example, 50/100 and 0/200 draw as 50/300.
        m_done[static_cast<size_t>(index)] = done;
        m_total[static_cast<size_t>(index)] = total;
        for (size_t i = 0; i < m_done.size(); ++i) {
            allDone += m_done[i];
            allTotal += m_total[i];
        }
        finished = m_finished;
    }
    // With several registers the label shows how many have finished, for example "ККМ 1/3,
    // записей".
    const QString label = m_targets.size() == 1
                              ? QStringLiteral("записей")
                              : QStringLiteral("ККМ %1/%2, записей").arg(finished).arg(m_targets.size());
    Output::instance().progress(label, allDone, allTotal);
}

int Fleet::summarize(const QList<Target> &targets, const std::vector<RegisterResult> &results) {
    int status = 0;
    for (int i = 0; i < targets.size(); ++i) {
        // `results` is indexed like `targets`, as `run` returns it. A single failure makes the
        // status 1, while every line is still printed.
        const RegisterResult &result = results[static_cast<size_t>(i)];
        if (result.ok) {
            Output::instance().message(QStringLiteral("%1: успешно: %2").arg(targets[i].label(), result.message));
        } else {
            Output::instance().error(QStringLiteral("%1: ошибка: %2").arg(targets[i].label(), result.message));
            status = 1;
        }
    }
    return status;
}
