// The exchange log between libqvtalvek's trace and the window: records
// from other threads reach lines() on the log's thread, the oldest go past
// the limit, and the line format is the one talvek --trace prints.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <thread>
#include <vector>

#include "Emulator.h"
#include "Uexchangelog.h"

namespace {

QCoreApplication &coreApp() {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "core_tests";
        static char *argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
    return *QCoreApplication::instance();
}

QvTalvekTrace record(uint32_t first) {
    QvTalvekTrace rec{};
    rec.time_us = QDateTime(QDate(2026, 12, 13), QTime(5, 40, 1)).toMSecsSinceEpoch() * 1000 + 123456;
    rec.duration_us = 1234;
    rec.first_block = first;
    rec.block_count = 4;
    rec.bytes_sent = 20;
    rec.bytes_received = 1040;
    rec.result = -2;
    rec.command = 0xC2;
    return rec;
}

// Processes events until `done` or a generous limit.
template <typename F>
bool spinUntil(F done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

}  // namespace

TEST(ExchangeLog, LineHoldsEveryFieldOfTheRecord) {
    EXPECT_EQ(formatTraceLine(record(32)),
              QStringLiteral("2026-12-13 05:40:01.123456 cmd=C2 first=32 count=4 sent=20 received=1040 "
                             "result=-2 us=1234"));
}

TEST(ExchangeLog, RecordsFromOtherThreadsArriveInOneQueuedBatchPerWakeUp) {
    coreApp();
    ExchangeLog log;
    int batches = 0;
    QObject::connect(&log, &ExchangeLog::linesAdded, [&](const QStringList &) { ++batches; });
    const QvTalvekTrace base = record(0);  // local time is worked out here, not on the threads
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t)
        threads.emplace_back([&log, &base, t] {
            QvTalvekTrace rec = base;
            for (uint32_t i = 0; i < 500; ++i) {
                rec.first_block = t * 1000 + i;
                log.append(rec);
            }
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_TRUE(log.lines().isEmpty());  // nothing before the log's thread runs its events
    ASSERT_TRUE(spinUntil([&] { return log.lines().size() == 2000; }));
    EXPECT_GE(batches, 1);
    EXPECT_LE(batches, 4);
}

TEST(ExchangeLog, KeepsTheNewestTenThousandAndClears) {
    coreApp();
    ExchangeLog log;
    for (uint32_t i = 0; i < ExchangeLog::MaxLines + 5; ++i)
        log.append(record(i));
    log.flush();
    ASSERT_EQ(log.lines().size(), ExchangeLog::MaxLines);
    EXPECT_TRUE(log.lines().first().contains(QStringLiteral(" first=5 ")));
    EXPECT_TRUE(log.lines().last().contains(QStringLiteral(" first=10004 ")));
    log.append(record(1));
    log.clear();
    log.flush();
    EXPECT_TRUE(log.lines().isEmpty());
}

// Listening through the library: a session's exchanges become lines; after
// stop() nothing more comes.
TEST(ExchangeLog, ListensToTheLibrary) {
    coreApp();
    talvek_emu::Emulator emu;
    ASSERT_TRUE(emu.start(0));
    ExchangeLog log;
    log.listen();
    QV_TALVEK dev = qv_talvek_open("127.0.0.1", emu.port());
    ASSERT_EQ(qv_talvek_getlasterror(dev), 0);
    uint8_t buf[16 * TALVEK_GOODS_SIZE];
    ASSERT_EQ(qv_talvek_read_goods(dev, buf, 0, 16), 0);
    log.stop();
    ASSERT_EQ(qv_talvek_read_goods(dev, buf, 0, 16), 0);
    qv_talvek_close(dev);
    log.flush();
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.lines()[0].contains(QStringLiteral(" cmd=C2 first=0 count=1 sent=20 received=272 result=0 ")));
    EXPECT_TRUE(log.lines()[1].contains(QStringLiteral(" cmd=C2 first=%1 count=4 sent=20 received=1040 result=0 ")
                                            .arg(emu.layout().goodsStart)));
}
