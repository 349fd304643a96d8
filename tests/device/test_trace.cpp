// The exchange log: one record per exchange of any session with what was
// asked and how it went; nothing once the listener is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "TestRegister.h"

using talvek_emu::Fault;
using talvek_emu::FaultKind;

namespace {

// Collects the records; installed for the test's lifetime.
class Listener {
public:
    // The callback receives this object as its context; the destructor clears it so no call
    // reaches a destroyed listener.
    Listener() { qv_talvek_set_trace(&Listener::onTrace, this); }
    ~Listener() { qv_talvek_set_trace(nullptr, nullptr); }

    // Returns a copy taken under the lock, because sessions on other threads may add records while
    // it is read.
    std::vector<QvTalvekTrace> records() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_records;
    }

private:
    static void onTrace(const QvTalvekTrace *rec, void *context) {
        auto *self = static_cast<Listener *>(context);
        std::lock_guard<std::mutex> guard(self->m_lock);
        // Copies the record by value, so no pointer passed in is kept.
        self->m_records.push_back(*rec);
    }

    mutable std::mutex m_lock;
    std::vector<QvTalvekTrace> m_records;
};

struct Expected {
    uint8_t command;
    uint32_t first, count, sent, received;
    int32_t result;
};

void expectRecords(const std::vector<QvTalvekTrace> &got, const std::vector<Expected> &want) {
    // Stopping at a size mismatch keeps the loop from indexing past either vector.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].command, want[i].command);
        EXPECT_EQ(got[i].first_block, want[i].first);
        EXPECT_EQ(got[i].block_count, want[i].count);
        EXPECT_EQ(got[i].bytes_sent, want[i].sent);
        EXPECT_EQ(got[i].bytes_received, want[i].received);
        EXPECT_EQ(got[i].result, want[i].result);
        // Every exchange must report a positive duration.
        EXPECT_GT(got[i].time_us, 0);
    }
}

}  // namespace

TEST(Trace, RecordsEveryExchangeWithItsCommandBlocksSizesAndResult) {
    Listener listener;
    Register reg(talvek_emu::Layout(), false);
    // Opened after the listener is installed, so open's one-block read of block 0 is the first
    // record.
    reg.open();
    const uint32_t goods = reg.emu.layout().goodsStart;
    const uint32_t goodsCount = reg.emu.layout().goodsCount;
    // Four goods fill one block, so 20 goods take five blocks, read as a four-block exchange and
    // then a one-block one.
    Bytes dest(20 * TALVEK_GOODS_SIZE);
    ASSERT_EQ(qv_talvek_read_goods(reg.dev, dest.data(), 0, 20), 0);      // blocks 0-3, then 4
    ASSERT_EQ(qv_talvek_erase_goods(reg.dev), 0);
    ASSERT_EQ(qv_talvek_write_goods(reg.dev, dest.data(), 0, 4), 0);      // one whole block
    ASSERT_EQ(qv_talvek_send_key(reg.dev, 0x31), 0);
    reg.emu.injectFault(Fault{FaultKind::WrongBlockCount, 0, 1, 0xC2});
    // With the count fault the reply is only the 16-byte head and no block data, and the read
    // returns -1.
    EXPECT_EQ(qv_talvek_read_goods(reg.dev, dest.data(), 0, 4), -1);
    reg.emu.injectFault(Fault{FaultKind::BadCrc, 0, 1, 0xC2});
    // A bad CRC still delivers all 272 bytes, and the read returns -2.
    EXPECT_EQ(qv_talvek_read_goods(reg.dev, dest.data(), 0, 4), -2);
    // Read requests send 20 bytes and get 16 plus 256 per block back; the write sends 20 plus its
    // block; the key exchange is 16 bytes each way.
    expectRecords(listener.records(),
                  {{0xC2, 0, 1, 20, 16 + 256, 0},
                   {0xC2, goods, 4, 20, 16 + 1024, 0},
                   {0xC2, goods + 4, 1, 20, 16 + 256, 0},
                   {0xC4, goods, goodsCount, 20, 16, 0},
                   {0xC3, goods, 1, 20 + 256, 16, 0},
                   {0xD1, 0, 0, 16, 16, 0},
                   {0xC2, goods, 1, 20, 16, -1},            // announces 0 blocks
                   {0xC2, goods, 1, 20, 16 + 256, -2}});
}

TEST(Trace, NothingIsRecordedWithoutAListenerOrAfterItWasRemoved) {
    Register reg;
    Bytes dest(16 * TALVEK_GOODS_SIZE);
    // Made before any listener exists, so it must add nothing.
    ASSERT_EQ(qv_talvek_read_goods(reg.dev, dest.data(), 0, 16), 0);
    std::vector<QvTalvekTrace> seen;
    {
        Listener listener;
        ASSERT_EQ(qv_talvek_read_goods(reg.dev, dest.data(), 0, 16), 0);
        seen = listener.records();
    }
    ASSERT_EQ(qv_talvek_read_goods(reg.dev, dest.data(), 0, 16), 0);
    // Only the read made while the listener lived is recorded.
    EXPECT_EQ(seen.size(), 1u);
}

// Sessions on several threads exchange while the listener comes and goes:
// once qv_talvek_set_trace(NULL) has returned, no call is running or made.
TEST(Trace, ListenerCanChangeWhileSessionsExchangeOnOtherThreads) {
    Register first, second;
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    // Each thread keeps reading on its own session until stop is set.
    auto exchanges = [&](QV_TALVEK dev) {
        Bytes dest(16 * TALVEK_GOODS_SIZE);
        while (!stop)
            ASSERT_EQ(qv_talvek_read_goods(dev, dest.data(), 0, 16), 0);
    };
    std::thread a(exchanges, first.dev), b(exchanges, second.dev);
    // Being captureless, it converts to the plain callback pointer; the context is the shared
    // counter.
    auto count = [](const QvTalvekTrace *, void *context) {
        auto *c = static_cast<std::atomic<int> *>(context);
        c->fetch_add(1);
    };
    for (int i = 0; i < 200; ++i) {
        qv_talvek_set_trace(count, &calls);
        std::this_thread::yield();
        qv_talvek_set_trace(nullptr, nullptr);
    }
    // After the last removal the count must not move, even though both threads keep exchanging for
    // another 20 ms.
    const int after = calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls.load(), after);
    stop = true;
    a.join();
    b.join();
}
