// Bad usage ends with status 2 before any register is contacted; every
// command explains itself with --help.
#include <gtest/gtest.h>

#include "CliTestSupport.h"

namespace {

// One bad command line: `what` labels failures, `args` is passed to run as is, and `message` must
// appear in stderr.
struct UsageCase {
    const char *what;
    QStringList args;
    const char *message;  // part of the error text
};

class Usage : public ::testing::Test, public CliFixture {};

}  // namespace

TEST_F(Usage, BadCallsGiveTwoAndContactNoRegister) {
    talvek_emu::Emulator &emu = addEmulator();
    // The emulator's port is written to the config, so a case that got as far as connecting would
    // be counted by connectionsAccepted at the end.
    writeConfig(emu.port());
    writeFile(QStringLiteral("list.txt"), "127.0.0.1:1\nnot a host\n");
    // The second line of the macro holds a malformed pause, for the keys case.
    writeFile(QStringLiteral("macro.txt"), "12\n[ПАУЗА]много\n");
    // r is given twice in one case to pass two registers.
    const QString r = reg(emu);
    // The cases cover the command and its options, numbers out of range (--jobs 0, --timeout -1,
    // port 70000 above 65535) and input files that are missing or malformed.
    const std::vector<UsageCase> cases = {
        {"no command", {}, "Не указана команда"},
        {"unknown command", {QStringLiteral("frobnicate")}, "Неизвестная команда"},
        {"goods without action", {QStringLiteral("goods")}, "goods get | goods put"},
        {"unknown option", {QStringLiteral("show"), QStringLiteral("taxes"), QStringLiteral("--bogus")}, "bogus"},
        {"jobs not a number", {QStringLiteral("--jobs"), QStringLiteral("x"), QStringLiteral("show"), QStringLiteral("taxes")}, "--jobs"},
        {"jobs zero", {QStringLiteral("show"), QStringLiteral("taxes"), QStringLiteral("--jobs"), QStringLiteral("0")}, "--jobs"},
        {"timeout negative", {QStringLiteral("show"), QStringLiteral("taxes"), QStringLiteral("--timeout"), QStringLiteral("-1")}, "--timeout"},
        {"port out of range", {QStringLiteral("--register"), QStringLiteral("127.0.0.1:70000"), QStringLiteral("show"), QStringLiteral("taxes")}, "Неверный порт"},
        {"bad line in the register list", {QStringLiteral("--registers"), QStringLiteral("list.txt"), QStringLiteral("show"), QStringLiteral("taxes")}, "строка 2"},
        {"missing register list", {QStringLiteral("--registers"), QStringLiteral("nope.txt"), QStringLiteral("show"), QStringLiteral("taxes")}, "nope.txt"},
        {"missing config", {QStringLiteral("--config"), QStringLiteral("nope.ini"), QStringLiteral("show"), QStringLiteral("taxes")}, "nope.ini"},
        {"show without kind", {QStringLiteral("show")}, "cashiers|depts"},
        {"show of an unknown kind", {QStringLiteral("show"), QStringLiteral("goods")}, "Неизвестный вид"},
        {"goods put without file", {QStringLiteral("goods"), QStringLiteral("put")}, "файл CSV"},
        {"goods put of a missing file", {QStringLiteral("goods"), QStringLiteral("put"), QStringLiteral("nope.csv")}, "nope.csv"},
        {"goods get for several registers to stdout", {QStringLiteral("--register"), r, QStringLiteral("--register"), r, QStringLiteral("goods"), QStringLiteral("get")}, "-o"},
        {"backup without -o", {QStringLiteral("backup")}, "-o FILE"},
        {"restore with both halves excluded", {QStringLiteral("restore"), QStringLiteral("x.json"), QStringLiteral("--goods"), QStringLiteral("--settings")}, "--goods и --settings"},
        {"keys with a bad pause", {QStringLiteral("keys"), QStringLiteral("macro.txt")}, "Строка 2"},
        {"keys of a missing file", {QStringLiteral("keys"), QStringLiteral("nope.txt")}, "nope.txt"},
    };
    for (const UsageCase &c : cases) {
        const CliRun result = run(c.args);
        // Every case needs exit status 2, its message on stderr and nothing on stdout.
        EXPECT_EQ(result.exitCode, 2) << c.what << "\n" << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.message))) << c.what << "\n" << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty()) << c.what;
    }
    // This is checked once, after all cases: no accepted connections means no case reached the
    // emulator.
    EXPECT_EQ(emu.connectionsAccepted(), 0);
}

TEST_F(Usage, EveryCommandHasHelpGeneratedFromItsDeclarations) {
    const CliRun top = run({QStringLiteral("--help")});
    EXPECT_EQ(top.exitCode, 0);
    const QString text = QString::fromUtf8(top.out);
    // The top-level page must list every command, the shared options and the exit-code section.
    for (const char *word : {"goods get", "goods put", "show", "backup", "restore", "keys", "--register",
                             "--registers", "--jobs", "--timeout", "Коды завершения"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;

    // Each command is paired with one option that its own help page must mention.
    const std::vector<std::pair<QStringList, const char *>> commands = {
        {{QStringLiteral("goods"), QStringLiteral("get")}, "--output"},
        {{QStringLiteral("goods"), QStringLiteral("put")}, "--check"},
        {{QStringLiteral("show")}, "--json"},
        {{QStringLiteral("backup")}, "--output"},
        {{QStringLiteral("restore")}, "--settings"},
        {{QStringLiteral("keys")}, "MACRO"},
    };
    for (const auto &[words, option] : commands) {
        const CliRun help = run(words + QStringList{QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode, 0) << words.join(' ').toStdString();
        const QString page = QString::fromUtf8(help.out);
        // The page must show a usage header built from the words; for example, "goods get
        // [options]".
        EXPECT_TRUE(page.contains(words.join(' ') + QStringLiteral(" [options]"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QLatin1String(option))) << page.toStdString();
        // Shared options and the exit-code section must appear on every command's page, not only
        // on the top-level one.
        EXPECT_TRUE(page.contains(QStringLiteral("--timeout"))) << "shared options on every command";
        EXPECT_TRUE(page.contains(QStringLiteral("Коды завершения")));
    }
}
