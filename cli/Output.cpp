/*
 * A process-wide singleton that serialises every write to stdout and stderr on one mutex. Because
 * of this, a progress line drawn with a carriage return and no newline is always erased before any
 * other text is written. Progress is drawn only when not quiet and stderr is a terminal, at most
 * ten times a second except for the final count.
 */
#include "Output.h"

#include <QDateTime>
#include <cstdio>
#include <unistd.h>

Output &Output::instance() {
    static Output output;
    return output;
}

// Tests stderr, where the bar goes, so a bar can still show while stdout is redirected to a file.
bool Output::progressShown() const { return !m_quiet && isatty(fileno(stderr)) == 1; }

void Output::result(const QByteArray &bytes) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Cleared before stdout too, since on a terminal both streams share the same line.
    clearProgressLocked();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void Output::result(const QString &text) { result(text.toUtf8()); }

void Output::message(const QString &line) {
    if (m_quiet)
        return;
    // A message is an error line that quiet mode drops.
    error(line);
}

void Output::error(const QString &line) {
    std::lock_guard<std::mutex> guard(m_lock);
    clearProgressLocked();
    writeErr(line.toUtf8() + '\n');
}

void Output::progress(const QString &label, qint64 done, qint64 total) {
    if (!progressShown())
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A draw with done ≥ total is never skipped, so a finished bar always shows its last count.
    if (done < total && now - m_lastDrawMs < 100)
        return;  // a terminal need not be redrawn more than ten times a second
    m_lastDrawMs = now;
    constexpr int Width = 30;
    // For example, done 50 of total 200 gives 30·50/200 = 7 '#' and 23 '.'. `min` keeps an overrun
    // at a full bar, and a total of 0 gives an empty bar without dividing.
    const int filled = total > 0 ? static_cast<int>(Width * std::min(done, total) / total) : 0;
    const QString bar = QString(filled, QLatin1Char('#')) + QString(Width - filled, QLatin1Char('.'));
    // The leading "\r" returns to the start of the line, so each draw overwrites the last one.
    writeErr(QStringLiteral("\r[%1] %2 %3/%4").arg(bar, label).arg(done).arg(total).toUtf8());
    m_progressDrawn = true;
}

void Output::endProgress() {
    std::lock_guard<std::mutex> guard(m_lock);
    clearProgressLocked();
}

void Output::clearProgressLocked() {
    if (!m_progressDrawn)
        return;
    // Carriage return, then the ANSI erase-to-end-of-line sequence, which leaves the cursor at the
    // start of an empty line.
    writeErr("\r\033[K");
    m_progressDrawn = false;
}

void Output::writeErr(const QByteArray &bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}
