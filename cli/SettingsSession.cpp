/*
 * Reads or writes the chosen kinds of settings records on one register inside a session watched by
 * runWatchedSession. Each progress callback from SettingsIo beats the task, so a long exchange
 * that keeps answering is never taken for silence.
 */
#include "SettingsSession.h"

#include "Usessiontask.h"

WatchedSession readSettings(const Target &target, const JobContext &job, unsigned kinds,
                            RegisterSettings &out) {
    return runWatchedSession(target, job.timeoutS, [&](QV_TALVEK s, QString &failFormat, SessionTask &task) {
        return SettingsIo::read(s, kinds, out, failFormat, [&task] { task.beat(); });
    });
}

WatchedSession writeSettings(const Target &target, const JobContext &job, unsigned kinds,
                             const RegisterSettings &in) {
    return runWatchedSession(target, job.timeoutS, [&](QV_TALVEK s, QString &failFormat, SessionTask &task) {
        return SettingsIo::write(s, kinds, in, failFormat, [&task] { task.beat(); });
    });
}
