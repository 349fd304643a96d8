// The one way the command line writes: results to stdout, messages,
// summaries and the progress bar to stderr, each line whole even when
// several registers report at once.
#pragma once

#include <QByteArray>
#include <QString>
#include <mutex>

class Output {
public:
    static Output &instance();

    void setQuiet(bool quiet) { m_quiet = quiet; }
    bool quiet() const { return m_quiet; }
    // A progress bar only makes sense on a terminal.
    bool progressShown() const;

    void result(const QByteArray &bytes);   // stdout, as it is
    void result(const QString &text);       // stdout, UTF-8
    void message(const QString &line);      // stderr; dropped when quiet
    void error(const QString &line);        // stderr, always

    // Redraws the progress line: `done` of `total` units.
    void progress(const QString &label, qint64 done, qint64 total);
    void endProgress();

private:
    Output() = default;
    void clearProgressLocked();
    void writeErr(const QByteArray &bytes);

    std::mutex m_lock;
    bool m_quiet = false;
    bool m_progressDrawn = false;
    qint64 m_lastDrawMs = 0;
};
