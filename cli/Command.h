// One command of the command line: its name, one-line description, options
// and positional arguments, declared once; help text and argument parsing
// come from these declarations (QCommandLineParser). The shared options
// (which registers, how many at once, time-out, quiet) are declared here
// for every command, so they may stand before or after the command's name.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "Fleet.h"
#include "Uerror.h"

// Exit statuses.
enum ExitStatus { ExitOk = 0, ExitRegisterFailed = 1, ExitUsage = 2 };
// Their explanation, for every help text.
QString exitStatusHelp();

// Bad usage or a bad input file: nothing was sent, the exit status is 2.
class UsageError : public AppError {
public:
    using AppError::AppError;
};

// The shared options as given before the command's name.
struct SharedOptions {
    QStringList registers;
    QString registersFile;
    QString jobs;
    QString config;
    QString timeout;
    bool quiet = false;
    bool trace = false;  // every exchange as a line on stderr

    static QList<QCommandLineOption> declarations();
    // Takes the shared options set in `parser` over these.
    void takeFrom(const QCommandLineParser &parser);
};

// What a register's job may use while it runs.
struct JobContext {
    int index = 0;
    double timeoutS = 60;
    Fleet *fleet = nullptr;
    std::function<void()> sessionsOver;  // see Fleet::Job
    void progress(qint64 done, qint64 total) const;
    // The job will open no further session.
    void lastSessionClosed() const {
        if (sessionsOver)
            sessionsOver();
    }
};

class Command {
public:
    struct Positional {
        QString name;
        QString description;
        QString syntax;
    };

    Command(QString name, QString description);
    virtual ~Command() = default;

    const QString &name() const { return m_name; }
    const QString &description() const { return m_description; }

    // Parses `arguments` (the first is the program and command, as the
    // help shows them), prepares, runs on every register and summarizes.
    int execute(const QStringList &arguments, const SharedOptions &before);

protected:
    virtual QList<QCommandLineOption> options() const { return {}; }
    virtual QList<Positional> positionals() const { return {}; }
    // Reads the command's arguments and input files before any register is
    // contacted; throws UsageError for anything wrong.
    virtual void prepare(const QCommandLineParser &parser) = 0;
    // One register, on a fleet thread.
    virtual RegisterResult runOn(const Target &target, JobContext &job) = 0;
    // Prints what the registers' jobs produced; by default each output in order.
    virtual void finish(const std::vector<RegisterResult> &results);
    // A command that needs no register (a check only) returns true from
    // prepare's side through this.
    virtual bool needsRegisters() const { return true; }

    // The registers of this run (valid from prepare on).
    const QList<Target> &targets() const { return m_targets; }
    // Where register `target`'s file goes for "-o PATH": PATH itself for a
    // single register, else PATH/<host_port><suffix> (the folder is made).
    QString outputPath(const QString &path, const Target &target, const QString &suffix) const;

private:
    void resolveTargets(const SharedOptions &shared);
    QString m_name;
    QString m_description;
    QList<Target> m_targets;
};
