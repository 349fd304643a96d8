// Times "talvek goods get" of 2000 goods on 20 emulators with --jobs 8
// against the same command on one register, the real program each time.
// With perfect overlap the fleet takes 20/8 of one register's time (the
// 100 ms pause after each session counted); prints the ratio to that.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "Emulator.h"
#include "qvtalvek.h"

namespace {

using Clock = std::chrono::steady_clock;
// Twenty registers shared by eight jobs; the ideal fleet time is then 20/8 = 2.5 times one
// register's time.
constexpr int Registers = 20;
constexpr int Jobs = 8;
constexpr int Goods = 2000;
constexpr int Repeats = 5;

// Takes the element at index size/2 of the sorted copy; with the five repeats that is the third
// value, the true median.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// 2000 goods: record 0 the filler, then numbered records.
void fillGoods(talvek_emu::Emulator &emu) {
    // The whole goods area starts as 0xFF bytes, 256 bytes per goods block; records are packed 64
    // bytes apart.
    std::vector<uint8_t> area(size_t(emu.layout().goodsCount) * 256, 0xFF);
    // The loop starts at 1, so record 0 keeps its 0xFF filler and records 1 to 1999 carry their
    // own number as number and intcode.
    for (int i = 1; i < Goods; ++i) {
        _TalvekGoods goods{};
        goods.number = uint16_t(i);
        goods.intcode = uint32_t(i);
        std::snprintf(goods.name, sizeof goods.name, "Goods %d", i);
        std::strcpy(goods.barcode, "4600000000001");
        goods.dept = uint8_t(i % 16 + 1);
        goods.price = 12.34 + i;
        qv_talvek_pack_goods(area.data() + size_t(i) * 64, &goods);
    }
    // Filled before start(), so each emulator serves the same 2000 goods from its first session.
    emu.writeBlocks(emu.layout().goodsStart, area);
}

// Wall time of one talvek run, in ms; exits on failure.
double timeRun(const QStringList &args) {
    // The child's stderr is forwarded to the bench's own, so a failing talvek's messages show. The
    // measured time includes process start-up.
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto start = Clock::now();
    process.start(QStringLiteral(TALVEK_CLI_PATH), args);
    // A run that takes over 120 seconds or ends with a non-zero exit code stops the whole
    // benchmark.
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        std::fprintf(stderr, "talvek failed (%d)\n", process.exitCode());
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::vector<std::unique_ptr<talvek_emu::Emulator>> emulators;
    for (int i = 0; i < Registers; ++i) {
        emulators.push_back(std::make_unique<talvek_emu::Emulator>());
        fillGoods(*emulators.back());
        if (!emulators.back()->start()) {
            std::fprintf(stderr, "emulator did not start\n");
            return 1;
        }
    }
    // The config file names only emulator 0's port; every timed run also passes its registers with
    // --register.
    const QString config = dir.filePath(QStringLiteral("config.ini"));
    {
        QFile file(config);
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("[device]\naddress=127.0.0.1\nport=%1\n").arg(emulators[0]->port()).toLatin1());
    }
    // With BENCH_HOLD set, prints the --register arguments for all twenty emulators and keeps them
    // listening for that many seconds before any timing.
    if (qEnvironmentVariableIsSet("BENCH_HOLD")) {
        for (const auto &emu : emulators)
            std::printf("--register 127.0.0.1:%d ", emu->port());
        std::printf("\n");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(qEnvironmentVariableIntValue("BENCH_HOLD")));
    }
    const QStringList common{QStringLiteral("--config"), config, QStringLiteral("--quiet")};

    std::vector<double> one, fleet;
    for (int r = 0; r < Repeats; ++r) {
        // The single-register run moves to emulator r % 20 on each repeat, and every repeat
        // overwrites the same one.csv.
        one.push_back(timeRun(common + QStringList{QStringLiteral("--register"),
                                                   QStringLiteral("127.0.0.1:%1").arg(emulators[r % Registers]->port()),
                                                   QStringLiteral("goods"), QStringLiteral("get"), QStringLiteral("-o"),
                                                   dir.filePath(QStringLiteral("one.csv"))}));
        QStringList args = common + QStringList{QStringLiteral("--jobs"), QString::number(Jobs)};
        for (const auto &emu : emulators)
            args << QStringLiteral("--register") << QStringLiteral("127.0.0.1:%1").arg(emu->port());
        // With several registers, -o names the folder that receives one file per register.
        args << QStringLiteral("goods") << QStringLiteral("get") << QStringLiteral("-o") << dir.filePath(QStringLiteral("fleet"));
        fleet.push_back(timeRun(args));
    }
    // Example: a 400 ms single run gives an ideal of 1000 ms, so a 1200 ms fleet prints 1.20; 1.00
    // means perfect overlap.
    const double t1 = median(one), tn = median(fleet);
    const double ideal = double(Registers) / Jobs * t1;
    std::printf("goods get, %d goods: one register %.1f ms; %d registers with --jobs %d %.1f ms\n", Goods, t1,
                Registers, Jobs, tn);
    std::printf("fleet / (%d/%d x one register) = %.2f\n", Registers, Jobs, tn / ideal);
    return 0;
}
