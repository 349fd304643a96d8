// Replies from the register, as libqvtalvek checks and uses them. The fuzzed
// input plays the register: it answers every request the library sends,
// with the right answer, a bent one, a well-formed frame of any kind or raw
// bytes. Properties:
// - every request is a well-formed frame asking for what the operation needs
//   (blocks, parameters, data, time-out), in the order the operation needs;
// - the result of each exchange is the verdict of the frame rules
//   (RefFrame.h): 0 for an acceptable reply, -2 for any other, -1 for a block
//   read reply announcing another count;
// - a failing reply never touches the caller's buffer; an accepted one
//   delivers exactly the reply's data bytes (read-modify-writes keep the
//   bytes they do not replace);
// - opening a session takes the areas from the region table (later entries
//   win, bit 15 of the type ignored) or none when the read fails.
#include <algorithm>
#include <cstring>

#include "Device.h"
#include "FakeTransport.h"
#include "FuzzCheck.h"
#include "Input.h"
#include "RefFrame.h"
#include "qvtalvek.h"

using ref::Bytes;

namespace {

constexpr uint8_t FILL = 0xA5;  // caller's bytes before a call
constexpr uint32_t FOREVER = QV_IP_WAIT_FOREVER;

uint32_t read_timeout(uint32_t count) { return 25 * count + 100; }

// The reply a sound register gives to `request`, with fuzzed contents.
Bytes right_answer(Input &in, const Bytes &request) {
    const uint8_t command = request[10];
    if (command == 0xC2) {
        const uint32_t count = ref::le32(&request[16]);
        Bytes data = in.bytes(256 * size_t(count));
        data.resize(256 * size_t(count), 0xFF);
        return ref::frame(0xC2, {count}, data);
    }
    if (command == 0xD4) return ref::frame(0xD4, {in.u32()});
    if (command == 0xD5) {
        Bytes log = in.bytes(2000);
        log.resize(2000, 0);
        return ref::frame(0xD5, {0}, log);
    }
    return ref::frame(0xAC, {0});
}

Bytes any_reply(Input &in, const Bytes &request) {
    if (in.remaining() == 0) return {};  // nothing within the time-out
    const uint8_t kind = in.u8();
    switch (kind & 3) {
    case 0: {  // raw bytes, with some header fields put right
        Bytes raw = in.sized(2100);
        ref::seal(raw, kind & 0x10, kind & 0x20, kind & 0x40);
        return raw;
    }
    case 1:
        return right_answer(in, request);
    case 2: {  // a well-formed frame of any kind
        const uint8_t command = in.u8();
        std::vector<uint32_t> params(in.range(0, 3));
        for (uint32_t &p : params) p = in.range(0, 6);
        if (kind & 0x80 && !params.empty()) params[0] = in.u32();
        Bytes data = in.sized(2100);
        return ref::frame(command, params, data);
    }
    default: {  // the right answer bent: a byte changed, cut or lengthened
        Bytes reply = right_answer(in, request);
        const size_t at = in.range(0, reply.size() - 1);
        switch ((kind >> 2) & 3) {
        case 0: reply[at] ^= std::max<uint8_t>(1, in.u8()); break;
        case 1: reply.resize(at); break;
        case 2: reply.insert(reply.begin() + ptrdiff_t(at), in.u8()); break;
        default: reply.push_back(in.u8()); break;
        }
        ref::seal(reply, false, kind & 0x20, kind & 0x40);
        return reply;
    }
    }
}

// Result of a block read of `count` blocks given this reply.
int32_t read_verdict(const Bytes &reply, uint32_t count) {
    if (!ref::acceptable_reply(reply.data(), reply.size())) return QV_TALVEK_NO_REPLY;
    if (ref::le32(&reply[12]) != count) return QV_TALVEK_BAD_COUNT;
    const size_t offset = ref::data_offset(reply.data());
    if (offset > reply.size() || reply.size() - offset < 256 * size_t(count))
        return QV_TALVEK_NO_REPLY;
    return QV_TALVEK_OK;
}

int32_t status_verdict(const Bytes &reply) {
    return ref::acceptable_reply(reply.data(), reply.size()) ? QV_TALVEK_OK : QV_TALVEK_NO_REPLY;
}

const uint8_t *reply_data(const Bytes &reply) { return reply.data() + ref::data_offset(reply.data()); }

// Walks the exchanges the library made, in order, against what it should have sent.
class Script {
public:
    Script() : exchanges_(fake_ip::exchanges()) {}

    // The next exchange must be this request with this time-out; returns its reply.
    const Bytes &expect(const Bytes &request, uint32_t timeout) {
        FUZZ_CHECK(next_ < exchanges_.size());
        const fake_ip::Exchange &e = exchanges_[next_++];
        FUZZ_CHECK(e.request == request);
        FUZZ_CHECK(e.timeoutMs == timeout);
        return e.reply;
    }
    const Bytes &expect_read(uint32_t first, uint32_t count) {
        return expect(ref::frame(0xC2, {first, count}), read_timeout(count));
    }
    void done() const { FUZZ_CHECK(next_ == exchanges_.size()); }

private:
    const std::vector<fake_ip::Exchange> &exchanges_;
    size_t next_ = 0;
};

struct Session {
    Device dev;
    Bytes buffer = Bytes(65536);
    Session() {
        dev.connection = fake_ip::handle();
        dev.reply = buffer.data();
        dev.replySize = uint32_t(buffer.size());
        dev.connected = true;
    }
};

void answer_from(Input &in) {
    fake_ip::reset([&in](const Bytes &request) { return any_reply(in, request); });
}

// One read_blocks on a reply buffer of any size (replies longer than it are cut).
void raw_read(Input &in) {
    const uint32_t first = in.u32();
    const uint32_t count = in.range(0, 6);
    Bytes buffer(in.flag() ? 65536 : in.range(1, 2100));
    Device dev;
    dev.connection = fake_ip::handle();
    dev.reply = buffer.data();
    dev.replySize = uint32_t(buffer.size());
    dev.connected = true;
    answer_from(in);
    Bytes dest(256 * size_t(count) + 64, FILL);
    const int32_t result = talvek::read_blocks(&dev, dest.data(), first, count);

    Script script;
    const Bytes &reply = script.expect_read(first, count);
    script.done();
    FUZZ_CHECK(talvek::check_reply(&dev, uint32_t(reply.size())) == status_verdict(reply));
    FUZZ_CHECK(result == read_verdict(reply, count));
    Bytes expected(dest.size(), FILL);
    if (result == QV_TALVEK_OK) std::copy_n(reply_data(reply), 256 * size_t(count), expected.begin());
    FUZZ_CHECK(dest == expected);
}

// Where the goods area lies, and a span of slots inside or around it.
struct GoodsCall {
    uint16_t start, count, first, slots;
};

GoodsCall goods_call(Input &in, Session &s) {
    GoodsCall c;
    c.start = in.u16();
    c.count = in.range(0, 12);
    c.first = in.range(0, 60);
    c.slots = in.range(0, 70);
    s.dev.goodsStart = c.start;
    s.dev.goodsCount = c.count;
    return c;
}

// -3 / -4 before anything is sent, as the library decides them.
bool refused_before_sending(const GoodsCall &c, int32_t result, Script &script) {
    int32_t expected = QV_TALVEK_OK;
    if (c.slots == 0) expected = QV_TALVEK_OK;
    else if (c.count == 0) expected = QV_TALVEK_NO_AREA;
    else if ((uint32_t(c.first) + c.slots - 1) / 4 >= c.count) expected = QV_TALVEK_OUT_OF_RANGE;
    else return false;
    FUZZ_CHECK(result == expected);
    script.done();
    return true;
}

void read_goods(Input &in) {
    Session s;
    const GoodsCall c = goods_call(in, s);
    answer_from(in);
    Bytes dest(64 * size_t(c.slots) + 64, FILL);
    const int32_t result = qv_talvek_read_goods(&s.dev, dest.data(), c.first, c.slots);

    Script script;
    if (refused_before_sending(c, result, script)) return;
    Bytes expected(dest.size(), FILL);
    const uint32_t last = (uint32_t(c.first) + c.slots - 1) / 4;
    uint32_t block = c.first / 4, skip = c.first % 4, copied = 0;
    int32_t verdict = QV_TALVEK_OK;
    while (block <= last && verdict == QV_TALVEK_OK) {
        const uint32_t n = std::min<uint32_t>(last - block + 1, 4);
        const Bytes &reply = script.expect_read(c.start + block, n);
        verdict = read_verdict(reply, n);
        if (verdict != QV_TALVEK_OK) break;
        const uint32_t k = std::min<uint32_t>(c.slots - copied, 4 * n - skip);
        std::copy_n(reply_data(reply) + 64 * skip, 64 * size_t(k), expected.begin() + 64 * copied);
        copied += k;
        skip = 0;
        block += n;
    }
    script.done();
    FUZZ_CHECK(result == verdict);
    FUZZ_CHECK(dest == expected);
}

void write_goods(Input &in) {
    Session s;
    const GoodsCall c = goods_call(in, s);
    Bytes src = in.bytes(64 * size_t(c.slots));
    src.resize(64 * size_t(c.slots), 0x5A);
    answer_from(in);
    const int32_t result = qv_talvek_write_goods(&s.dev, src.data(), c.first, c.slots);

    Script script;
    if (refused_before_sending(c, result, script)) return;
    uint32_t block = c.start + c.first / 4, done = 0;
    int32_t verdict = QV_TALVEK_OK;
    // One block read back, `k` records put in from `slot` on, written again.
    const auto patch = [&](uint32_t slot, uint32_t k) {
        const Bytes &read = script.expect_read(block, 1);
        verdict = read_verdict(read, 1);
        if (verdict != QV_TALVEK_OK) return;
        Bytes merged(reply_data(read), reply_data(read) + 256);
        std::copy_n(src.begin() + 64 * done, 64 * size_t(k), merged.begin() + 64 * slot);
        verdict = status_verdict(script.expect(ref::frame(0xC3, {block, 1}, merged), FOREVER));
        done += k;
        ++block;
    };
    if (c.first % 4 != 0) patch(c.first % 4, std::min<uint32_t>(c.slots, 4 - c.first % 4));
    while (verdict == QV_TALVEK_OK && c.slots - done >= 4) {
        const uint32_t n = std::min<uint32_t>((c.slots - done) / 4, 4);
        const Bytes data(src.begin() + 64 * done, src.begin() + 64 * (done + 4 * n));
        verdict = status_verdict(script.expect(ref::frame(0xC3, {block, n}, data), FOREVER));
        done += 4 * n;
        block += n;
    }
    if (verdict == QV_TALVEK_OK && done < c.slots) patch(0, c.slots - done);
    script.done();
    FUZZ_CHECK(result == verdict);
}

// A settings record: whole blocks of the settings area, or pieces of one
// block moved to and from the caller's buffer.
struct Piece {
    size_t block, buffer, length;
};

struct Record {
    uint32_t block, size;
    int pieces;  // 0: whole blocks
    Piece piece[2];
    int32_t (*read)(QV_TALVEK, uint8_t *);
    int32_t (*write)(QV_TALVEK, const uint8_t *);
};

const Record RECORDS[] = {
    {0, 16, 1, {{16, 0, 16}}, qv_talvek_read_network, qv_talvek_write_network},
    {0, 2, 1, {{80, 0, 2}}, qv_talvek_read_usercfg, qv_talvek_write_usercfg},
    {0, 38, 2, {{32, 0, 2}, {44, 2, 36}}, qv_talvek_read_limits, qv_talvek_write_limits},
    {6, 120, 1, {{0, 0, 120}}, qv_talvek_read_taxes, qv_talvek_write_taxes},
    {1, 256, 0, {}, qv_talvek_read_orginfo, qv_talvek_write_orginfo},
    {2, 512, 0, {}, qv_talvek_read_users, qv_talvek_write_users},
    {4, 256, 0, {}, qv_talvek_read_depts, qv_talvek_write_depts},
    {7, 256, 0, {}, qv_talvek_read_header, qv_talvek_write_header},
    {8, 256, 0, {}, qv_talvek_read_footer, qv_talvek_write_footer},
};

void settings(Input &in) {
    Session s;
    const Record &r = RECORDS[in.range(0, std::size(RECORDS) - 1)];
    const bool writing = in.flag();
    s.dev.settingsStart = in.u16();
    s.dev.settingsCount = in.range(0, 16);
    Bytes record = in.bytes(r.size);
    record.resize(r.size, FILL);
    const Bytes before = record;
    answer_from(in);
    const int32_t result = writing ? r.write(&s.dev, record.data()) : r.read(&s.dev, record.data());

    Script script;
    Bytes expected = before;
    int32_t verdict = QV_TALVEK_NO_AREA;
    if (s.dev.settingsCount != 0) {
        const uint32_t first = s.dev.settingsStart + r.block;
        if (r.pieces == 0 && writing) {
            verdict = status_verdict(script.expect(ref::frame(0xC3, {first, r.size / 256}, record), FOREVER));
        } else if (r.pieces == 0) {
            const Bytes &reply = script.expect_read(first, r.size / 256);
            verdict = read_verdict(reply, r.size / 256);
            if (verdict == QV_TALVEK_OK) expected.assign(reply_data(reply), reply_data(reply) + r.size);
        } else {
            const Bytes &reply = script.expect_read(first, 1);
            verdict = read_verdict(reply, 1);
            if (verdict == QV_TALVEK_OK) {
                // Reading takes the pieces; writing puts them into the block as read,
                // every other byte of it written back unchanged.
                Bytes block(reply_data(reply), reply_data(reply) + 256);
                for (int i = 0; i < r.pieces; ++i) {
                    const Piece &p = r.piece[i];
                    if (writing)
                        std::copy_n(record.begin() + ptrdiff_t(p.buffer), p.length, block.begin() + ptrdiff_t(p.block));
                    else
                        std::copy_n(block.begin() + ptrdiff_t(p.block), p.length, expected.begin() + ptrdiff_t(p.buffer));
                }
                if (writing) verdict = status_verdict(script.expect(ref::frame(0xC3, {first, 1}, block), FOREVER));
            }
        }
    }
    script.done();
    FUZZ_CHECK(result == verdict);
    FUZZ_CHECK(record == expected);
}

void service(Input &in) {
    Session s;
    s.dev.connected = in.range(0, 7) != 0;
    s.dev.goodsStart = in.u16();
    s.dev.goodsCount = in.range(0, 3);
    const int which = in.range(0, 5);
    const int32_t arg = int32_t(in.u32());
    Bytes text = in.sized(300);
    int32_t value = 0x5A5A5A5A;
    Bytes log(2000, FILL);
    answer_from(in);
    int32_t result = 0;
    Bytes request;
    switch (which) {
    case 0:
        result = qv_talvek_send_key(&s.dev, arg);
        request = ref::frame(0xD1, {uint32_t(arg) & 0xFFFF});
        break;
    case 1:
        result = qv_talvek_send_string(&s.dev, text.data(), int32_t(text.size()));
        request = ref::frame(0xD2, {uint32_t(text.size())}, text);
        break;
    case 2:
        result = qv_talvek_set_sync(&s.dev, arg);
        request = ref::frame(0xD3, {uint32_t(arg)});
        break;
    case 3:
        result = qv_talvek_get_sync(&s.dev, &value);
        request = ref::frame(0xD4, {0});
        break;
    case 4:
        result = qv_talvek_get_keylog(&s.dev, log.data());
        request = ref::frame(0xD5, {0});
        break;
    default:
        result = qv_talvek_erase_goods(&s.dev);
        request = ref::frame(0xC4, {s.dev.goodsStart, s.dev.goodsCount});
        break;
    }

    Script script;
    if (which == 5 && s.dev.goodsCount == 0) {
        FUZZ_CHECK(result == QV_TALVEK_NO_AREA);
    } else if (which != 5 && !s.dev.connected) {
        FUZZ_CHECK(result == QV_TALVEK_NO_REPLY);  // nothing could answer
    } else {
        const Bytes &reply = script.expect(request, FOREVER);
        int32_t verdict = status_verdict(reply);
        if (verdict == QV_TALVEK_OK && which == 4) {
            const size_t offset = ref::data_offset(reply.data());
            if (offset > reply.size() || reply.size() - offset < 2000) verdict = QV_TALVEK_NO_REPLY;
        }
        FUZZ_CHECK(result == verdict);
        if (verdict == QV_TALVEK_OK && which == 3) FUZZ_CHECK(value == int32_t(ref::le32(&reply[12])));
        if (verdict == QV_TALVEK_OK && which == 4) FUZZ_CHECK(std::equal(log.begin(), log.end(), reply_data(reply)));
    }
    script.done();
    if (result != QV_TALVEK_OK || which != 3) FUZZ_CHECK(value == 0x5A5A5A5A);
    if (result != QV_TALVEK_OK || which != 4) FUZZ_CHECK(log == Bytes(2000, FILL));
}

// The information block at session open.
void open_session(Input &in) {
    const int32_t error = in.range(0, 3) == 0 ? 10061 : 0;
    fake_ip::reset([&in](const Bytes &request) {
        if (in.flag()) return any_reply(in, request);
        // A block 0 whose region table is all fuzzed.
        Bytes block = in.bytes(256);
        block.resize(256, 0);
        return ref::frame(0xC2, {1}, block);
    }, error);
    QV_TALVEK dev = qv_talvek_open("127.0.0.1", 8080);
    FUZZ_CHECK(dev != nullptr);
    FUZZ_CHECK(qv_talvek_getlasterror(dev) == error);

    Script script;
    uint16_t expected[8] = {};  // start, count of types 2, 3, 4, 5
    if (error == 0) {
        const Bytes &reply = script.expect_read(0, 1);
        if (read_verdict(reply, 1) == QV_TALVEK_OK) {
            const uint8_t *table = reply_data(reply) + 6;
            for (int i = 0; i < 5; ++i) {
                const uint8_t *entry = table + 8 * i;
                const unsigned type = (entry[0] | entry[1] << 8) & 0x7FFF;
                if (type < 2 || type > 5) continue;
                expected[2 * (type - 2)] = uint16_t(entry[2] | entry[3] << 8);
                expected[2 * (type - 2) + 1] = uint16_t(entry[4] | entry[5] << 8);
            }
        }
    }
    script.done();
    const uint16_t got[8] = {dev->settingsStart, dev->settingsCount, dev->region3Start,
                             dev->region3Count, dev->region4Start, dev->region4Count,
                             dev->goodsStart, dev->goodsCount};
    FUZZ_CHECK(std::equal(got, got + 8, expected));
    qv_talvek_close(dev);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input in(data, size);
    switch (in.range(0, 5)) {
    case 0: raw_read(in); break;
    case 1: read_goods(in); break;
    case 2: write_goods(in); break;
    case 3: settings(in); break;
    case 4: service(in); break;
    default: open_session(in); break;
    }
    fake_ip::reset(nullptr);
    return 0;
}
