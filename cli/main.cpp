// talvek: the utility's command line. The same rules as the window
// (talvekcore), one register or many at once.
#include <QCoreApplication>

#include "Commands.h"
#include "Output.h"

namespace {

QString globalHelp(const QCommandLineParser &parser, const std::vector<std::unique_ptr<Command>> &commands) {
    // The parser's own option help comes first, then every command with its description in
    // registry order, an example, and the exit-status text.
    QString text = parser.helpText();
    text += QStringLiteral("\nКоманды:\n");
    for (const auto &command : commands)
        text += QStringLiteral("  %1\n      %2\n").arg(command->name(), command->description());
    text += QStringLiteral("\nСправка по команде: talvek КОМАНДА --help\n"
                           "Пример: talvek --registers kkm.txt --jobs 8 goods get -o goods/\n\n");
    return text + exitStatusHelp();
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("talvek"));
    const std::vector<std::unique_ptr<Command>> commands = allCommands();
    Output &out = Output::instance();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("talvek - настройка ККМ Talvek из командной строки: товары, настройки, резервные "
                       "копии, макросы клавиш; одна ККМ или много сразу."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Эта справка."));
    parser.addOption(help);
    parser.addOptions(SharedOptions::declarations());
    parser.addPositionalArgument(QStringLiteral("COMMAND"), QStringLiteral("Команда и ее аргументы."),
                                 QStringLiteral("COMMAND ..."));
    // Everything after the first positional word goes to the command. In "goods get -o goods/",
    // `-o` is kept for the command instead of failing the global parse.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (!parser.parse(QCoreApplication::arguments())) {
        out.error(parser.errorText());
        out.error(QStringLiteral("Справка: talvek --help"));
        return ExitUsage;
    }
    const QStringList args = parser.positionalArguments();
    // Only a `--help` before the command word lands here. After the command word it is a
    // positional argument that the command handles.
    if (parser.isSet(help)) {
        out.result(globalHelp(parser, commands));
        return ExitOk;
    }
    if (args.isEmpty()) {
        out.error(QStringLiteral("Не указана команда. Справка: talvek --help"));
        return ExitUsage;
    }

    Command *chosen = nullptr;
    int used = 0;
    // Names can be several words, and each is compared with the leading arguments. No loop break
    // is taken, so when several names match, the last one in registry order wins.
    for (const auto &command : commands) {
        const QStringList words = command->name().split(QLatin1Char(' '));
        if (args.size() >= words.size() && args.mid(0, words.size()) == words) {
            chosen = command.get();
            used = static_cast<int>(words.size());
        }
    }
    if (!chosen) {
        // "goods" alone, or with an unknown action: name the actions it has.
        QStringList known;
        // Collects the commands whose first word is the given word, so "goods" alone lists its
        // actions.
        for (const auto &command : commands)
            if (command->name().startsWith(args.first() + QLatin1Char(' ')))
                known << command->name();
        const bool askedHelp = args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
        // "goods --help" prints just that group's commands and succeeds.
        if (!known.isEmpty() && askedHelp) {
            QString text;
            for (const auto &command : commands)
                if (known.contains(command->name()))
                    text += QStringLiteral("  %1\n      %2\n").arg(command->name(), command->description());
            out.result(text);
            return ExitOk;
        }
        out.error(known.isEmpty()
                      ? QStringLiteral("Неизвестная команда \"%1\". Справка: talvek --help").arg(args.first())
                      : QStringLiteral("Укажите действие: %1").arg(known.join(QStringLiteral(" | "))));
        return ExitUsage;
    }
    SharedOptions shared;
    // Global options were parsed before the command word and are handed over separately from the
    // command's own arguments.
    shared.takeFrom(parser);
    QStringList rest = args.mid(used);
    // The matched words are dropped and "talvek <name>" is put first, where QCommandLineParser
    // expects the program name, so the command's help and errors show its full name.
    rest.prepend(QStringLiteral("talvek ") + chosen->name());
    return chosen->execute(rest, shared);
}
