/*
 * Runs one command. execute builds a parser from the command's own options and positionals plus
 * the shared ones, and answers --help. It merges the shared options given before the command's
 * name with those given after it, and checks --jobs and --timeout. It then resolves the registers
 * and lets prepare read its input, all before any register is contacted, so any AppError up to
 * that point gives status 2. Unless needsRegisters says otherwise, a Fleet calls runOn for each
 * target with at most `jobs` at once, optionally tracing every exchange. finish prints the outputs
 * and Fleet::summarize gives the exit status.
 */
#include "Command.h"

#include <QDir>
#include <QFileInfo>

#include "Output.h"
#include "Uexchangelog.h"
#include "Uparams.h"
#include "qvtalvek.h"

namespace {

const QString RegisterOpt = QStringLiteral("register");
const QString RegistersOpt = QStringLiteral("registers");
const QString JobsOpt = QStringLiteral("jobs");
const QString ConfigOpt = QStringLiteral("config");
const QString TimeoutOpt = QStringLiteral("timeout");
const QString QuietOpt = QStringLiteral("quiet");
const QString TraceOpt = QStringLiteral("trace");

// The window's exchange log lines, each whole on stderr (several registers
// may exchange at once).
void printTrace(const QvTalvekTrace *rec, void *) { Output::instance().error(formatTraceLine(*rec)); }

// Listens for the lifetime of a run.
class TraceToStderr {
public:
    // Installs the trace callback on construction and removes it on destruction, so tracing covers
    // just the scope of one run. Copies are deleted so that removal happens once.
    explicit TraceToStderr(bool on) : m_on(on) {
        if (m_on)
            qv_talvek_set_trace(printTrace, nullptr);
    }
    ~TraceToStderr() {
        if (m_on)
            qv_talvek_set_trace(nullptr, nullptr);
    }
    TraceToStderr(const TraceToStderr &) = delete;
    TraceToStderr &operator=(const TraceToStderr &) = delete;

private:
    bool m_on;
};

// Accepts only whole numbers of 1 or more. For example, "3" gives 3, while "0", "-2" and "abc"
// throw a UsageError that names the option.
int positiveInt(const QString &text, const QString &option) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1)
        throw UsageError(QStringLiteral("--%1: ожидалось целое число больше 0, получено \"%2\"").arg(option, text));
    return value;
}

}  // namespace

QString exitStatusHelp() {
    return QStringLiteral(
        "Коды завершения:\n"
        "  0  все ККМ обслужены успешно\n"
        "  1  хотя бы одна ККМ не обслужена (строка итога с ошибкой на каждую)\n"
        "  2  неверный вызов или неверный входной файл; в ККМ ничего не отправлено\n");
}

QList<QCommandLineOption> SharedOptions::declarations() {
    return {
        QCommandLineOption(RegisterOpt,
                           QStringLiteral("ККМ по адресу HOST[:PORT]; можно повторять. Без --register и "
                                          "--registers: ККМ из config.ini."),
                           QStringLiteral("HOST[:PORT]")),
        QCommandLineOption(RegistersOpt,
                           QStringLiteral("Список ККМ из файла: HOST[:PORT] в строке, # - комментарий."),
                           QStringLiteral("FILE")),
        QCommandLineOption(JobsOpt, QStringLiteral("Сколько ККМ обслуживать одновременно (4): открытых сеансов не больше N."),
                           QStringLiteral("N")),
        QCommandLineOption(ConfigOpt,
                           QStringLiteral("Файл настроек вместо config.ini рядом с программой."),
                           QStringLiteral("FILE")),
        QCommandLineOption(TimeoutOpt,
                           QStringLiteral("Прервать обмен, если ККМ молчит S секунд (60); такая ККМ "
                                          "считается неуспешной."),
                           QStringLiteral("S")),
        QCommandLineOption(QStringList{QStringLiteral("q"), QuietOpt},
                           QStringLiteral("Без индикатора и без строк об успехе.")),
        QCommandLineOption(TraceOpt,
                           QStringLiteral("Каждый обмен с ККМ строкой в stderr, как в окне \"Журнал обмена\": "
                                          "время, команда, первый блок, число блоков, байты отправлено и "
                                          "получено, результат, длительность в мкс.")),
    };
}

void SharedOptions::takeFrom(const QCommandLineParser &parser) {
    // Register addresses given before and after the command's name add up. File, jobs, config and
    // timeout take the later value only when it is set. quiet and trace are on if either place set
    // them.
    registers += parser.values(RegisterOpt);
    if (parser.isSet(RegistersOpt))
        registersFile = parser.value(RegistersOpt);
    if (parser.isSet(JobsOpt))
        jobs = parser.value(JobsOpt);
    if (parser.isSet(ConfigOpt))
        config = parser.value(ConfigOpt);
    if (parser.isSet(TimeoutOpt))
        timeout = parser.value(TimeoutOpt);
    quiet = quiet || parser.isSet(QuietOpt);
    trace = trace || parser.isSet(TraceOpt);
}

void JobContext::progress(qint64 done, qint64 total) const {
    // Without a fleet, the progress report is simply dropped.
    if (fleet)
        fleet->report(index, done, total);
}

Command::Command(QString name, QString description)
    : m_name(std::move(name)), m_description(std::move(description)) {}

// Example: with one register and "out.json", which is not a directory, the result is "out.json"
// itself. With several registers, or when the path is an existing directory, the folder is made
// and the result is "<path>/<fileStem><suffix>".
QString Command::outputPath(const QString &path, const Target &target, const QString &suffix) const {
    const QFileInfo info(path);
    if (m_targets.size() == 1 && !info.isDir())
        return path;
    QDir().mkpath(path);
    return QDir(path).filePath(target.fileStem() + suffix);
}

void Command::resolveTargets(const SharedOptions &shared) {
    // A --config file must exist before Uparams takes its path. load then reads that file instead
    // of config.ini.
    if (!shared.config.isEmpty()) {
        if (!QFileInfo::exists(shared.config))
            throw UsageError(QStringLiteral("Файл настроек \"%1\" не найден").arg(shared.config));
        Uparams::setIniPath(shared.config);
    }
    Uparams::load();
    // The configured port is used for every HOST entry, given directly or in the list file, that
    // names no port.
    const uint16_t defaultPort = Uparams::port16();
    m_targets.clear();
    for (const QString &text : shared.registers)
        m_targets << parseTarget(text, defaultPort);
    if (!shared.registersFile.isEmpty()) {
        const QList<Target> listed = readRegisterList(shared.registersFile, defaultPort);
        // An empty register list is a usage error. It does not silently fall back to the register
        // from the config.
        if (listed.isEmpty())
            throw UsageError(QStringLiteral("В списке ККМ \"%1\" нет ни одной ККМ").arg(shared.registersFile));
        m_targets << listed;
    }
    // Only when neither --register nor --registers gave any register is the config's own address
    // used.
    if (m_targets.isEmpty())
        m_targets << Target{Uparams::address(), defaultPort};
}

void Command::finish(const std::vector<RegisterResult> &results) {
    for (const RegisterResult &result : results)
        if (!result.output.isEmpty())
            Output::instance().result(result.output);
}

int Command::execute(const QStringList &arguments, const SharedOptions &before) {
    QCommandLineParser parser;
    parser.setApplicationDescription(m_description);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Эта справка."));
    parser.addOption(help);
    parser.addOptions(options());
    parser.addOptions(SharedOptions::declarations());
    for (const Positional &p : positionals())
        parser.addPositionalArgument(p.name, p.description, p.syntax);

    Output &out = Output::instance();
    if (!parser.parse(arguments)) {
        out.error(parser.errorText());
        out.error(QStringLiteral("Справка: talvek %1 --help").arg(m_name));
        return ExitUsage;
    }
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // The usage line names the program only; put the command after it.
        const int options = text.indexOf(QStringLiteral("[options]"));
        if (options >= 0)
            text.insert(options, m_name + QLatin1Char(' '));
        out.result(text + QLatin1Char('\n') + exitStatusHelp());
        return ExitOk;
    }
    // The options given before the command's name are copied first, and then overridden by or
    // added to those parsed after it.
    SharedOptions shared = before;
    shared.takeFrom(parser);
    out.setQuiet(shared.quiet);
    // These defaults of 60 seconds and 4 jobs match what the shared options' help text states.
    double timeoutS = 60;
    int jobs = 4;
    try {
        if (!shared.jobs.isEmpty())
            jobs = positiveInt(shared.jobs, JobsOpt);
        if (!shared.timeout.isEmpty()) {
            bool ok = false;
            timeoutS = shared.timeout.toDouble(&ok);
            // Writing !(timeoutS > 0) also refuses NaN, which a plain timeoutS <= 0 would let
            // through.
            if (!ok || !(timeoutS > 0))
                throw UsageError(QStringLiteral("--timeout: ожидалось число секунд больше 0, получено \"%1\"")
                                     .arg(shared.timeout));
        }
        resolveTargets(shared);
        prepare(parser);
    } catch (const AppError &e) {  // usage and input errors alike: nothing was sent
        out.error(e.message());
        return ExitUsage;
    }
    // A check-only run ends here with status 0, without tracing or a fleet.
    if (!needsRegisters())
        return ExitOk;

    // The trace stays installed until execute returns, so it covers every job of fleet.run.
    const TraceToStderr trace(shared.trace);
    Fleet fleet(m_targets, jobs);
    const std::vector<RegisterResult> results =
        fleet.run([&](const Target &target, int index, const std::function<void()> &sessionsOver) {
        JobContext job{index, timeoutS, &fleet, sessionsOver};
        return runOn(target, job);
    });
    finish(results);
    return Fleet::summarize(m_targets, results);
}
