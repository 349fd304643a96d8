// keys: the macros window's language played on the register.
#include <gtest/gtest.h>

#include "CliTestSupport.h"

namespace {

class Keys : public ::testing::Test, public CliFixture {};

}  // namespace

TEST_F(Keys, MacroFromAFileOrStdinPressesItsKeys) {
    talvek_emu::Emulator &emu = addEmulator();
    const QByteArray macro = "12.50 руб\n[ВВОД]\n[ПАУЗА]20\n[ввод]\n[ОПЛАТА]\n";
    // The five characters of "12.50" arrive as their ASCII codes. The rest of the macro adds just
    // two more key codes, seven in all.
    const std::vector<uint16_t> expected = {0x31, 0x32, 0x2E, 0x35, 0x30, 0x108, 0x10C};
    writeFile(QStringLiteral("macro.txt"), macro);

    const CliRun fromFile = run(regArgs(emu) + QStringList{QStringLiteral("keys"), QStringLiteral("macro.txt")});
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err.toStdString();
    EXPECT_EQ(emu.keys(), expected);
    EXPECT_TRUE(fromFile.err.contains(QStringLiteral("Макрос выполнен (нажато клавиш: 7)"))) << fromFile.err.toStdString();

    // "-" reads the macro from stdin. emu.keys() still holds the presses from the first run, so
    // the count doubles.
    const CliRun fromStdin = run(regArgs(emu) + QStringList{QStringLiteral("keys"), QStringLiteral("-")}, macro);
    ASSERT_EQ(fromStdin.exitCode, 0) << fromStdin.err.toStdString();
    EXPECT_EQ(emu.keys().size(), 2 * expected.size());
}

TEST_F(Keys, ARefusedKeyStopsTheMacroAndFailsTheRegister) {
    talvek_emu::Emulator &emu = addEmulator();
    // 0x33 is the ASCII digit 3, the third key of "12345".
    emu.refuseKey(0x33);
    writeFile(QStringLiteral("macro.txt"), "12345\n[ВВОД]\n");
    const CliRun played = run(regArgs(emu) + QStringList{QStringLiteral("keys"), QStringLiteral("macro.txt")});
    EXPECT_EQ(played.exitCode, 1);
    EXPECT_TRUE(played.err.contains(reg(emu) + QStringLiteral(": ошибка: Ошибка -2 при нажатии клавиши, строка 1")))
        << played.err.toStdString();
    // Only 1 and 2 were pressed: the refused 3 is not recorded, and 4, 5 and the next line are
    // never sent.
    EXPECT_EQ(emu.keys(), (std::vector<uint16_t>{0x31, 0x32}));
}

TEST_F(Keys, AStoppedRegisterIsAConnectionError) {
    // Nothing listens on this port, so the failure is a refused connection, not a missing reply.
    const uint16_t port = closedPort();
    writeFile(QStringLiteral("macro.txt"), "1\n");
    const CliRun played = run({QStringLiteral("--register"), QStringLiteral("127.0.0.1:%1").arg(port),
                               QStringLiteral("keys"), QStringLiteral("macro.txt")});
    EXPECT_EQ(played.exitCode, 1);
    EXPECT_TRUE(played.err.contains(QStringLiteral("ошибка: Ошибка подключения 10061"))) << played.err.toStdString();
}
