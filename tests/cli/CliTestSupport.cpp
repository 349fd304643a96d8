/*
 * Runs the command-line program as a child process against in-process register emulators.
 * Constructing the fixture writes a config.ini that points at a refused port, so a run without
 * --register reaches no register. Emulators added to the fixture live as long as it does. run()
 * passes the config plus the test's arguments, feeds stdin, waits up to guardMs and collects the
 * exit code and both output streams. Free helpers read emulator memory areas and the list of
 * received command codes.
 */
#include "CliTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

CliFixture::CliFixture() { writeConfig(closedPort()); }

talvek_emu::Emulator &CliFixture::addEmulator(bool sample) {
    // unique_ptr keeps every emulator at a fixed address, so references handed out earlier stay
    // valid when more are added. A failed start is a non-fatal check, and the emulator is returned
    // anyway.
    emulators.push_back(std::make_unique<talvek_emu::Emulator>());
    talvek_emu::Emulator &emu = *emulators.back();
    if (sample)
        emu.loadSample();
    EXPECT_TRUE(emu.start());
    return emu;
}

QString CliFixture::reg(const talvek_emu::Emulator &emu) const {
    return QStringLiteral("127.0.0.1:%1").arg(emu.port());
}

QStringList CliFixture::regArgs(const talvek_emu::Emulator &emu) const {
    return {QStringLiteral("--register"), reg(emu)};
}

void CliFixture::writeConfig(uint16_t port) {
    // The config uses CRLF line endings.
    writeFile(QStringLiteral("config.ini"),
              QStringLiteral("[device]\r\naddress=127.0.0.1\r\nport=%1\r\n").arg(port).toLatin1());
}

void CliFixture::writeFile(const QString &name, const QByteArray &bytes) const {
    QFile file(path(name));
    // An ASSERT inside a void function only returns early from it; the caller goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray CliFixture::readFile(const QString &name) const {
    QFile file(path(name));
    // A missing or unreadable file yields an empty array.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

CliRun CliFixture::run(const QStringList &args, const QByteArray &input, int guardMs) const {
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.start(QStringLiteral(TALVEK_CLI_PATH),
                  QStringList{QStringLiteral("--config"), path(QStringLiteral("config.ini"))} + args);
    CliRun result;
    // If the process has not started within 10 s, the default-constructed result is returned.
    if (!process.waitForStarted(10000))
        return result;
    process.write(input);
    process.closeWriteChannel();
    result.finished = process.waitForFinished(guardMs);
    // On timeout the child is killed and given up to 5 s to exit. A crash or kill is reported as
    // exit code -1.
    if (!result.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

std::vector<uint8_t> goodsArea(const talvek_emu::Emulator &emu) {
    // Reads the whole goods range of blocks from the emulator's layout.
    return emu.readBlocks(emu.layout().goodsStart, emu.layout().goodsCount);
}

std::vector<uint8_t> settingsArea(const talvek_emu::Emulator &emu) {
    return emu.readBlocks(emu.layout().settingsStart, emu.layout().settingsCount);
}

std::vector<uint8_t> commands(const talvek_emu::Emulator &emu) {
    // Lists command codes in the order the emulator received them, duplicates included.
    std::vector<uint8_t> list;
    for (const talvek_emu::Request &request : emu.requests())
        list.push_back(request.command);
    return list;
}

// Binding loopback to port 0 lets the kernel pick a free port, which getsockname then reads back.
uint16_t closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length);
    close(fd);  // bound but never listening: connects are refused
    return ntohs(addr.sin_port);
}

int main(int argc, char **argv) {
    // A core application is created before GoogleTest takes the command-line arguments.
    QCoreApplication app(argc, argv);  // QProcess wants one
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Under ThreadSanitizer: the tests start talvek (QProcess forks) while the
// emulators' threads run; the child only execs, so that fork is safe.
extern "C" __attribute__((visibility("default"), used)) const char *__tsan_default_options() { return "die_after_fork=0"; }
