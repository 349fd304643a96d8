// Many registers at once: each in its own session, a summary line each, and
// a silent or stopped register reported as failed without holding up the rest.
#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "CliTestSupport.h"
#include "StalledListener.h"
#include "Ucsvfile.h"

using talvek_emu::Fault;
using talvek_emu::FaultKind;

namespace {

// Each test gets its own CliFixture: a fresh temporary folder and emulators that last only as long
// as the test.
class Fleet : public ::testing::Test, public CliFixture {};

}  // namespace

TEST_F(Fleet, SilentAndStoppedRegistersFailTheOthersAreDone) {
    // All four registers start erased, so the goods bytes checked at the end can only come from
    // this run's put.
    talvek_emu::Emulator &first = addEmulator(false);
    talvek_emu::Emulator &second = addEmulator(false);
    talvek_emu::Emulator &silent = addEmulator(false);
    talvek_emu::Emulator &stopped = addEmulator(false);
    // The address is kept for the argument list and the expected line, and it is taken before
    // stop() shuts the emulator down.
    const QString stoppedReg = reg(stopped);
    stopped.stop();
    silent.injectFault(Fault{FaultKind::NoReply, 0, 1, 0xC3});  // the first goods write never answered
    // Two rows, so each register that finishes reports "товаров: 2" and holds records 1 and 2.
    writeFile(QStringLiteral("goods.csv"), "INTCODE,NAME,BARCODE,DEPT,PRICE\r\n1,Tea,,1,12.50\r\n2,Milk,,2,0.99\r\n");

    QElapsedTimer clock;
    clock.start();
    // The registers are given as first, silent, stopped, second, which is not the order they
    // finish in. --timeout 1 bounds the wait on the silent register. The 30000 ms passed to run()
    // is only the guard past which the run counts as a hang.
    const CliRun put = run(regArgs(first) + regArgs(silent) + QStringList{QStringLiteral("--register"), stoppedReg} +
                           regArgs(second) +
                           QStringList{QStringLiteral("--timeout"), QStringLiteral("1"), QStringLiteral("goods"),
                                       QStringLiteral("put"), QStringLiteral("goods.csv")},
                           {}, 30000);
    ASSERT_TRUE(put.finished) << "a silent register must not hold the command";
    EXPECT_LT(clock.elapsed(), 20000);  // generous: only tells "ended" from "hangs"
    // Exit code 1 because at least one register failed, even though two of them succeeded.
    EXPECT_EQ(put.exitCode, 1);
    const QStringList lines = put.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Exactly one summary line per register reaches stderr. Any extra output would raise the count
    // above 4.
    ASSERT_EQ(lines.size(), 4) << put.err.toStdString();
    // In the order given, whatever order they finished in.
    EXPECT_EQ(lines[0], reg(first) + QStringLiteral(": успешно: Выгрузка данных завершена (товаров: 2)"));
    // "1 с" echoes the one-second --timeout given above.
    EXPECT_EQ(lines[1], reg(silent) + QStringLiteral(": ошибка: Нет ответа ККМ 1 с: Ошибка -2 при выгрузке данных"));
    // The stopped register refuses the connection, so it fails with 10061 at once and does not
    // wait for the timeout.
    EXPECT_EQ(lines[2], stoppedReg + QStringLiteral(": ошибка: Ошибка 10061 при выгрузке данных"));
    EXPECT_EQ(lines[3], reg(second) + QStringLiteral(": успешно: Выгрузка данных завершена (товаров: 2)"));
    for (talvek_emu::Emulator *done : {&first, &second}) {
        const std::vector<uint8_t> goods = goodsArea(*done);
        // Goods records are 64 bytes apart here: byte 64 starts record 1 and byte 128 starts
        // record 2. Their first byte carries the INTCODE from the CSV, which is 1 and 2.
        EXPECT_EQ(goods[64], 1) << "record 1 numbered 1";
        EXPECT_EQ(goods[128], 2);
    }
}

TEST_F(Fleet, SilentSettingsWriteIsCutOffToo) {
    talvek_emu::Emulator &emu = addEmulator();
    // The backup provides a valid file to restore. It must succeed before the fault is injected,
    // so that the later failure can only come from the settings write.
    ASSERT_EQ(run(regArgs(emu) + QStringList{QStringLiteral("backup"), QStringLiteral("-o"), QStringLiteral("a.json")}).exitCode, 0);
    // This is the same fault as in the fleet test: the first 0xC3 write goes unanswered, but this
    // time during a settings-only restore.
    emu.injectFault(Fault{FaultKind::NoReply, 0, 1, 0xC3});
    const CliRun restore = run(regArgs(emu) + QStringList{QStringLiteral("--timeout"), QStringLiteral("1"),
                                                          QStringLiteral("restore"), QStringLiteral("a.json"),
                                                          QStringLiteral("--settings")},
                               {}, 30000);
    ASSERT_TRUE(restore.finished);
    EXPECT_EQ(restore.exitCode, 1);
    // The settings message differs from the goods one: here -2 follows "Ошибка выгрузки данных"
    // instead of coming before "при выгрузке данных".
    EXPECT_TRUE(restore.err.contains(QStringLiteral("ошибка: Нет ответа ККМ 1 с: Ошибка выгрузки данных -2")))
        << restore.err.toStdString();
}

TEST_F(Fleet, OutputFolderGetsOneFilePerRegisterFromAListFile) {
    // The list file starts with a comment line and a blank line, and each address is followed by
    // spaces and a trailing comment. All of these must be skipped, leaving exactly three
    // registers.
    QStringList list{QStringLiteral("# shop registers"), QString()};
    for (int i = 0; i < 3; ++i) {
        talvek_emu::Emulator &emu = addEmulator();
        list << reg(emu) + QStringLiteral("   # till %1").arg(i + 1);
    }
    writeFile(QStringLiteral("registers.txt"), list.join(QLatin1Char('\n')).toUtf8());
    // --jobs 2 is lower than the three registers listed, and all three must still get their file.
    const CliRun get = run({QStringLiteral("--registers"), QStringLiteral("registers.txt"), QStringLiteral("--jobs"),
                            QStringLiteral("2"), QStringLiteral("goods"), QStringLiteral("get"), QStringLiteral("-o"),
                            QStringLiteral("out")});
    ASSERT_EQ(get.exitCode, 0) << get.err.toStdString();
    for (const auto &emu : emulators) {
        const QString file = path(QStringLiteral("out/127.0.0.1_%1.csv").arg(emu->port()));
        EXPECT_EQ(CsvGoodsFile::read(file).size(), 51u) << file.toStdString();
        EXPECT_TRUE(get.err.contains(reg(*emu) + QStringLiteral(": успешно: Загрузка данных завершена (товаров: 51): ")));
    }
    // Exactly three files are written, one per register and nothing else.
    EXPECT_EQ(QDir(path(QStringLiteral("out"))).entryList(QDir::Files).size(), 3);
}

TEST_F(Fleet, ShowOnSeveralRegistersLabelsEach) {
    talvek_emu::Emulator &a = addEmulator();
    talvek_emu::Emulator &b = addEmulator();
    const CliRun shown = run(regArgs(a) + regArgs(b) + QStringList{QStringLiteral("show"), QStringLiteral("network")});
    ASSERT_EQ(shown.exitCode, 0);
    const QString text = QString::fromUtf8(shown.out);
    // Each register's output is headed by "== address ==". The heading for a must come before the
    // one for b, as they were given on the command line.
    EXPECT_TRUE(text.indexOf(QStringLiteral("== %1 ==").arg(reg(a))) < text.indexOf(QStringLiteral("== %1 ==").arg(reg(b))));
    // Both sample registers hold the same network settings, so the IP line appears twice, once in
    // each section.
    EXPECT_EQ(text.count(QStringLiteral("IP адрес: 192.168.0.115")), 2);
}

TEST_F(Fleet, AConnectionAttemptThatNeverEndsIsAbandoned) {
    // The listener's connection attempts are expected never to complete. ok() is asserted first so
    // that a failed set-up is not mistaken for a timeout.
    StalledListener stalled;
    ASSERT_TRUE(stalled.ok());
    talvek_emu::Emulator &emu = addEmulator();
    const QString stalledReg = QStringLiteral("127.0.0.1:%1").arg(stalled.port());
    // Both a goods read and a show command are tried, so the cut-off is checked on more than one
    // command path.
    for (const QStringList &command : {QStringList{QStringLiteral("goods"), QStringLiteral("get"), QStringLiteral("-o"), QStringLiteral("out")},
                                       QStringList{QStringLiteral("show"), QStringLiteral("limits")}}) {
        const CliRun result = run(QStringList{QStringLiteral("--register"), stalledReg} + regArgs(emu) +
                                      QStringList{QStringLiteral("--timeout"), QStringLiteral("1")} + command,
                                  {}, 30000);
        ASSERT_TRUE(result.finished) << command.join(' ').toStdString();
        EXPECT_EQ(result.exitCode, 1);
        // The stalled register is reported as not answering within the 1-second timeout, and its
        // message carries 10004.
        EXPECT_TRUE(result.err.contains(stalledReg + QStringLiteral(": ошибка: Нет ответа ККМ 1 с: ")) &&
                    result.err.contains(QStringLiteral("10004")))
            << result.err.toStdString();
        // The healthy register listed after the stalled one still finishes successfully.
        EXPECT_TRUE(result.err.contains(reg(emu) + QStringLiteral(": успешно")));
    }
}

TEST_F(Fleet, QuietKeepsOnlyTheFailures) {
    talvek_emu::Emulator &emu = addEmulator();
    // Nothing listens on this port, so connecting to it fails immediately.
    const uint16_t closed = closedPort();
    const CliRun result = run(regArgs(emu) + QStringList{QStringLiteral("--register"), QStringLiteral("127.0.0.1:%1").arg(closed),
                                                         QStringLiteral("-q"), QStringLiteral("show"), QStringLiteral("taxes")});
    EXPECT_EQ(result.exitCode, 1);
    // -q drops emu's success line, so stderr holds nothing but the one failure line.
    EXPECT_EQ(result.err.trimmed(), QStringLiteral("127.0.0.1:%1: ошибка: Ошибка подключения 10061").arg(closed));
    // -q affects only stderr: the working register's taxes still go to stdout.
    EXPECT_TRUE(QString::fromUtf8(result.out).contains(QStringLiteral("НДС 18%")));
}
