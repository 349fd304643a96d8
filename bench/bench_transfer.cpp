// Times a full goods download and upload of 2000 records through the
// library and the worker threads against the emulator on 127.0.0.1, the
// floor of a plain socket client making the same exchanges, and goods files
// of 100,000 rows. Prints the times and their ratios; run it once.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "Emulator.h"
#include "Ucsvfile.h"
#include "Uexportthread.h"
#include "Ugoodstransfer.h"
#include "Uimportthread.h"
#include "qvtalvek.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Records = 2000;
constexpr int Repeats = 9;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Voluntary context switches of the process so far: each is a thread going to
// sleep and needing a wake-up, which other load on the machine hardly changes.
long sleepsSoFar() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

GoodsRow sampleRow(int i) {
    GoodsRow row;
    row.intcode = i + 1;
    row.name = QStringLiteral("Товар номер %1, \"упаковка\"").arg(i);
    row.barcode = QStringLiteral("4600000000001");
    row.dept = i % 16 + 1;
    row.price = static_cast<qint64>(i % 100000 + 1) * 1234;
    return row;
}

// Runs one worker to its completion notice; the notices run on this thread.
// `tail` is the time from the last progress notice to the completion notice
// (closing the session and the pause after it).
// Without progress notices the worker never waits for this thread between
// slices, which shows what those hand-offs cost.
template <typename Worker>
double runWorker(QV_BUF queue, uint16_t port, int pauseMs, int32_t &result, double *tail = nullptr,
                 bool progressNotices = true) {
    QObject context;
    QEventLoop loop;
    Worker worker;
    Clock::time_point lastProgress;
    worker.setClosePauseMs(pauseMs);
    typename Worker::ProgressNotice progress = [&](uint32_t) {
        lastProgress = Clock::now();
        return false;
    };
    worker.setNotices(
        &context, progressNotices ? progress : typename Worker::ProgressNotice(),
        [&](int32_t r) {
            result = r;
            if (tail)
                *tail = msSince(lastProgress);
            loop.quit();
        },
        [] {});
    const Clock::time_point start = Clock::now();
    worker.start(QStringLiteral("127.0.0.1"), port, GoodsTransfer::SliceSize, queue);
    loop.exec();
    worker.join();
    return msSince(start);
}

// The download as the main window finishes it: unpack and convert the rows.
double drain(QV_BUF queue, size_t &rows) {
    const Clock::time_point start = Clock::now();
    std::vector<GoodsRow> out;
    uint8_t packed[TALVEK_GOODS_SIZE];
    while (qv_buf_get(queue, packed, TALVEK_GOODS_SIZE, 1) == TALVEK_GOODS_SIZE) {
        _TalvekGoods g;
        qv_talvek_unpack_goods(&g, packed);
        if (g.number != 0 && g.number != 0xFFFF)
            out.push_back(GoodsTransfer::rowFromGoods(g));
    }
    GoodsTableModel table;
    table.appendRows(out);
    rows = out.size();
    return msSince(start);
}

// The upload's preparation: the filler and 1999 packed rows.
double prepare(QV_BUF queue) {
    const Clock::time_point start = Clock::now();
    qv_buf_discard(queue, qv_buf_getused(queue));
    uint8_t packed[TALVEK_GOODS_SIZE];
    std::memset(packed, 0xFF, sizeof packed);
    qv_buf_add(queue, packed, sizeof packed);
    for (int i = 1; i < Records; ++i) {
        const _TalvekGoods g = GoodsTransfer::goodsFromRow(sampleRow(i), static_cast<uint16_t>(i));
        qv_talvek_pack_goods(packed, &g);
        qv_buf_add(queue, packed, sizeof packed);
    }
    return msSince(start);
}

bool sendAll(int fd, const uint8_t *data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, 0);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool readFrame(int fd, std::vector<uint8_t> &frame) {
    frame.resize(10);
    size_t have = 0;
    size_t want = 10;
    while (have < want) {
        const ssize_t n = ::recv(fd, frame.data() + have, want - have, 0);
        if (n <= 0)
            return false;
        have += static_cast<size_t>(n);
        if (have == 10 && want == 10) {
            uint32_t length;
            std::memcpy(&length, &frame[2], 4);
            want = 10 + length;
            frame.resize(want);
        }
    }
    return true;
}

// One block read request, framed by hand.
std::vector<uint8_t> readRequest(uint32_t first, uint32_t count) {
    std::vector<uint8_t> f(20);
    const uint32_t length = 10;
    f[0] = 0xEF;
    f[1] = 0xBE;
    std::memcpy(&f[2], &length, 4);
    f[10] = 0xC2;
    f[11] = 2;
    std::memcpy(&f[12], &first, 4);
    std::memcpy(&f[16], &count, 4);
    const uint32_t crc = qv_crc32(&f[10], length);
    std::memcpy(&f[6], &crc, 4);
    return f;
}

// Connect, read block 0, then 125 reads of four goods blocks.
double plainSocketDownload(uint16_t port, uint16_t goodsStart, bool &ok) {
    const Clock::time_point start = Clock::now();
    ok = false;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) {
        std::vector<uint8_t> reply;
        ok = true;
        std::vector<uint8_t> request = readRequest(0, 1);
        ok = sendAll(fd, request.data(), request.size()) && readFrame(fd, reply);
        for (uint32_t i = 0; ok && i < Records / 16; ++i) {
            request = readRequest(goodsStart + 4 * i, 4);
            ok = sendAll(fd, request.data(), request.size()) && readFrame(fd, reply) &&
                 reply.size() == 16 + 1024;
        }
    }
    ::close(fd);
    return msSince(start);
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    talvek_emu::Emulator emu;
    if (!emu.start(0)) {
        std::fprintf(stderr, "the emulator cannot listen on 127.0.0.1\n");
        return 1;
    }
    const uint16_t port = emu.port();
    QV_BUF queue = qv_buf_open(1, 128000);

    // A full goods area to download.
    prepare(queue);
    std::vector<uint8_t> area(static_cast<size_t>(Records) * TALVEK_GOODS_SIZE);
    qv_buf_get(queue, area.data(), static_cast<uint32_t>(area.size()), 1);
    std::memcpy(area.data(), area.data() + TALVEK_GOODS_SIZE, TALVEK_GOODS_SIZE);  // no filler
    emu.writeBlocks(emu.layout().goodsStart, area);

    std::vector<double> down, quiet, drainMs, up, prep, floor, pause;
    std::vector<double> downSleeps, quietSleeps, floorSleeps;
    long sleeps = 0;
    int32_t result = 0;
    bool floorOk = true;
    size_t rows = 0;
    for (int r = 0; r < Repeats; ++r) {
        emu.clearRequests();
        sleeps = sleepsSoFar();
        down.push_back(runWorker<ImportThread>(queue, port, 0, result));
        downSleeps.push_back(double(sleepsSoFar() - sleeps));
        if (result != 0 || qv_buf_getused(queue) != 128000u)
            std::fprintf(stderr, "download failed: %d\n", result);
        drainMs.push_back(drain(queue, rows));
        sleeps = sleepsSoFar();
        quiet.push_back(runWorker<ImportThread>(queue, port, 0, result, nullptr, false));
        quietSleeps.push_back(double(sleepsSoFar() - sleeps));
        if (result != 0 || qv_buf_getused(queue) != 128000u)
            std::fprintf(stderr, "download without notices failed: %d\n", result);
        qv_buf_discard(queue, qv_buf_getused(queue));

        prep.push_back(prepare(queue));
        up.push_back(runWorker<ExportThread>(queue, port, 0, result));
        if (result != 0)
            std::fprintf(stderr, "upload failed: %d\n", result);

        bool ok = false;
        sleeps = sleepsSoFar();
        floor.push_back(plainSocketDownload(port, emu.layout().goodsStart, ok));
        floorSleeps.push_back(double(sleepsSoFar() - sleeps));
        floorOk = floorOk && ok;
    }
    // The pause after closing the session, on its own: the download's tail
    // with the pause less the tail without it.
    for (int r = 0; r < Repeats; ++r) {
        double with = 0, without = 0;
        qv_buf_discard(queue, qv_buf_getused(queue));
        runWorker<ImportThread>(queue, port, 100, result, &with);
        qv_buf_discard(queue, qv_buf_getused(queue));
        runWorker<ImportThread>(queue, port, 0, result, &without);
        pause.push_back(with - without);
    }

    const double d = median(down), u = median(up), f = median(floor);
    std::printf("goods transfer, %d records, 127.0.0.1, median of %d runs\n", Records, Repeats);
    std::printf("  download, library + worker, 125 reads      %8.2f ms  %.2f x floor  %5.0f sleeps\n", d,
                d / f, median(downSleeps));
    std::printf("  download without progress notices          %8.2f ms  %.2f x floor  %5.0f sleeps\n",
                median(quiet), median(quiet) / f, median(quietSleeps));
    std::printf("  drain into the table, %zu rows           %8.2f ms\n", rows, median(drainMs));
    std::printf("  upload, library + worker, erase+125 writes %8.2f ms  %.2f x floor\n", u, u / f);
    std::printf("  upload queue preparation, 1999 rows        %8.2f ms\n", median(prep));
    std::printf("  floor: plain socket, same 126 exchanges    %8.2f ms%s             %5.0f sleeps\n", f,
                floorOk ? "" : "  (FAILED)", median(floorSleeps));
    std::printf("  pause after closing the session            %8.2f ms  not in the figures above\n",
                median(pause));

    // Goods files of 100,000 rows.
    std::vector<GoodsRow> many;
    for (int i = 0; i < 100000; ++i)
        many.push_back(sampleRow(i));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("goods.csv"));
    std::vector<double> save, load;
    for (int r = 0; r < 3; ++r) {
        Clock::time_point start = Clock::now();
        CsvGoodsFile::write(file, many);
        save.push_back(msSince(start));
        start = Clock::now();
        const std::vector<GoodsRow> back = CsvGoodsFile::read(file);
        load.push_back(msSince(start));
        if (back.size() != many.size())
            std::fprintf(stderr, "load gave %zu rows\n", back.size());
    }
    std::printf("goods file, 100000 rows, median of 3 runs\n");
    std::printf("  save %8.2f ms\n  load %8.2f ms\n", median(save), median(load));

    qv_buf_close(queue);
    emu.stop();
    return 0;
}
