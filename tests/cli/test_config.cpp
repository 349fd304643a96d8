// Without --register the register is the one config.ini names, read as the
// window reads it: beside the executable, or the file --config gives.
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "CliTestSupport.h"

namespace {

class Config : public ::testing::Test, public CliFixture {};

}  // namespace

TEST_F(Config, ConfigIniBesideTheProgramNamesTheRegister) {
    talvek_emu::Emulator &emu = addEmulator();
    // A copy of the program in a folder of its own, with config.ini beside it.
    QTemporaryDir bin;
    const QString program = bin.filePath(QStringLiteral("talvek"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALVEK_CLI_PATH), program));
    QFile ini(bin.filePath(QStringLiteral("config.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Device]\r\nAddress = 127.0.0.1\r\nport=0x%1\r\n").arg(emu.port(), 0, 16).toLatin1());
    ini.close();

    QProcess process;
    process.start(program, {QStringLiteral("show"), QStringLiteral("network")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(process.readAllStandardOutput().contains("192.168.0.115"));
    EXPECT_EQ(emu.connectionsAccepted(), 1);
}

TEST_F(Config, ARegisterWithoutPortTakesTheConfiguredPort) {
    talvek_emu::Emulator &emu = addEmulator();
    writeConfig(emu.port());
    const CliRun shown = run({QStringLiteral("--register"), QStringLiteral("127.0.0.1"), QStringLiteral("show"),
                              QStringLiteral("taxes")});
    EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    EXPECT_TRUE(shown.err.contains(reg(emu)));
}
