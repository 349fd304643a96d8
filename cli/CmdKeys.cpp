// keys: plays a key macro on the register, in the macros window's language.
#include <QFile>
#include <QTextStream>
#include <chrono>
#include <thread>

#include "Commands.h"
#include "Umacro.h"
#include "Usessiontask.h"
#include "Watch.h"

namespace {

// Pauses are slept in slices of this length. An interruption is then seen within about one slice,
// and the watch gets a beat after each slice. For example, a 120 ms pause sleeps 50, 50 and 20 ms.
constexpr int WaitSliceMs = 50;

class Keys : public Command {
public:
    Keys()
        : Command(QStringLiteral("keys"),
                  QStringLiteral("Нажать клавиши ККМ по макросу: строка [ВВОД], [ОПЛАТА], ... или цифры и "
                                 "точка; [ПАУЗА]500 - пауза в мс. Макрос читается из файла (UTF-8) или, "
                                 "при \"-\", из стандартного ввода.")) {}

protected:
    QList<Positional> positionals() const override {
        return {{QStringLiteral("MACRO"), QStringLiteral("Файл макроса или - для стандартного ввода."),
                 QStringLiteral("MACRO")}};
    }

    void prepare(const QCommandLineParser &parser) override {
        const QStringList args = parser.positionalArguments();
        if (args.size() != 1)
            throw UsageError(QStringLiteral("Укажите файл макроса или -"));
        QFile file;
        const bool fromStdin = args.first() == QLatin1String("-");
        // For "-" the QFile wraps the process's stdin. Otherwise the comma expression first sets
        // the file name and then opens the file. Either failure becomes a UsageError that carries
        // the QFile error text.
        if (fromStdin ? !file.open(stdin, QIODevice::ReadOnly) : (file.setFileName(args.first()), !file.open(QIODevice::ReadOnly)))
            throw UsageError(QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(args.first(), file.errorString()));
        // The whole input is decoded as UTF-8 before it is split into macro lines, so a file and
        // stdin are read the same way.
        m_lines = macroLines(QString::fromUtf8(file.readAll()));
        // A bad pause would stop the macro half played: refuse it before any key.
        for (int i = 0; i < m_lines.size(); ++i) {
            const MacroLine line = parseMacroLine(m_lines[i]);
            if (line.kind == MacroLine::Pause && !parsePauseMs(line.pauseText)) {
                // A BadPause outcome is built here only so that badPauseMessage words the refusal
                // as playMacro's outcome would. The line number shown is 1-based (i + 1).
                MacroOutcome bad;
                bad.kind = MacroOutcome::BadPause;
                bad.line = i;
                bad.pauseText = line.pauseText;
                throw UsageError(QStringLiteral("Строка %1: %2").arg(i + 1).arg(badPauseMessage(bad)));
            }
        }
    }

    RegisterResult runOn(const Target &target, JobContext &job) override {
        MacroOutcome outcome;
        int pressed = 0;
        // The lambda runs inside a watched session limited by job.timeoutS. Each key that the
        // register accepts (result 0) counts as a beat and increments pressed. A refused key is
        // only handed back to playMacro.
        const WatchedSession session = runWatchedSession(
            target, job.timeoutS, [&](QV_TALVEK s, QString &, SessionTask &task) {
                MacroHooks hooks;
                hooks.sendKey = [&](int code) {
                    const int32_t result = qv_talvek_send_key(s, code);
                    if (result == 0) {
                        task.beat();
                        ++pressed;
                    }
                    return result;
                };
                // A pause is no silence of the register: keep the watch fed.
                hooks.wait = [&](int ms) {
                    for (int left = ms; left > 0 && !task.interrupted(); left -= WaitSliceMs) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, WaitSliceMs)));
                        task.beat();
                    }
                };
                hooks.abortRequested = [&] { return task.interrupted(); };
                outcome = playMacro(m_lines, hooks);
                // The session callback always reports 0. The macro's own result travels out
                // through `outcome`, which the checks below read.
                return 0;
            });
        // The checks run in a fixed order. A failed session comes first, then a key the register
        // refused (with its error code and 1-based line). Any other incomplete outcome, or a
        // timeout, is reported as an interrupted macro.
        if (!session.outcome.ok())
            return {false, session.message(), {}};
        if (outcome.kind == MacroOutcome::Refused)
            return {false, session.explain(QStringLiteral("Ошибка %1 при нажатии клавиши, строка %2")
                                               .arg(outcome.code)
                                               .arg(outcome.line + 1)),
                    {}};
        if (outcome.kind != MacroOutcome::Completed || session.timedOut)
            return {false, session.explain(QStringLiteral("Макрос прерван")), {}};
        // The count covers only accepted keys, so it may be smaller than the number of keys in the
        // macro text.
        return {true, QStringLiteral("Макрос выполнен (нажато клавиш: %1)").arg(pressed), {}};
    }

private:
    // m_lines is filled once in prepare and then only read by every register's runOn.
    QStringList m_lines;
};

}  // namespace

std::unique_ptr<Command> makeKeys() { return std::make_unique<Keys>(); }
