// Requests to the register emulator, as its connections cut them out of the
// received bytes (takeRequest) and answer them (Emulator::answer). The input
// is a byte stream of fuzzed frames and raw bytes, delivered in TCP pieces of
// a fuzzed size. Properties:
// - a request takes exactly its frame (magic, 10 + length bytes) off the
//   front of what is pending and leaves the rest; a malformed start (no magic,
//   impossible length) takes all that is pending; while a frame is incomplete
//   nothing is taken;
// - its status follows the frame rules (RefFrame.h), and it is recorded;
// - every reply is a well-formed frame: the block data of a read is the
//   memory as the writes and erases so far left it (a model kept here),
//   status replies carry the status the request deserves.
#include <algorithm>

#include "Emulator.h"
#include "EmulatorImpl.h"
#include "FuzzCheck.h"
#include "Input.h"
#include "RefFrame.h"

using ref::Bytes;
using namespace talvek_emu;

namespace {

const uint8_t COMMANDS[] = {0xC2, 0xC3, 0xC4, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xAC};

// The bytes that go over the connection: frames, most of them well-formed.
Bytes stream(Input &in) {
    Bytes out;
    while (in.remaining() > 0) {
        const uint8_t kind = in.u8();
        if ((kind & 3) == 0) {  // raw bytes
            const Bytes raw = in.sized(300);
            out.insert(out.end(), raw.begin(), raw.end());
            continue;
        }
        const uint8_t command = kind & 4 ? in.u8() : COMMANDS[in.range(0, std::size(COMMANDS) - 1)];
        std::vector<uint32_t> params(in.range(0, 3));
        for (uint32_t &p : params) p = kind & 8 ? in.u32() : uint32_t(in.range(0, 12));
        Bytes data;
        if (kind & 16 && params.size() >= 2) data = in.bytes(256 * size_t(std::min<uint32_t>(params[1], 12)));
        else if (kind & 16 && params.size() == 1) data = in.bytes(params[0] & 0xFFFF);
        else data = in.sized(600);
        Bytes frame = ref::frame(command, params, data);
        if ((kind & 3) == 3) {  // bent after sealing; the CRC may be put right again
            const size_t at = size_t(in.range(0, frame.size() - 1));
            frame[at] ^= std::max<uint8_t>(1, in.u8());
            ref::seal(frame, false, false, kind & 32);
        }
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

// What the emulator is expected to hold and answer.
struct Model {
    Bytes memory;
    uint32_t sync = 0;

    Bytes status(uint32_t s) const { return ref::frame(0xAC, {s}); }

    bool inMemory(uint64_t first, uint64_t count) const { return first + count <= memory.size() / 256; }

    Bytes answer(const Request &r) {
        const std::vector<uint32_t> &p = r.params;
        switch (r.command) {
        case 0xC2:
            if (p.size() < 2) return status(kStatusBadParameters);
            if (!inMemory(p[0], p[1])) return status(kStatusOutOfMemory);
            return ref::frame(0xC2, {p[1]}, Bytes(memory.begin() + ptrdiff_t(256 * size_t(p[0])),
                                                  memory.begin() + ptrdiff_t(256 * (size_t(p[0]) + p[1]))));
        case 0xC3:
            if (p.size() < 2 || r.data.size() != 256 * uint64_t(p[1])) return status(kStatusBadParameters);
            if (!inMemory(p[0], p[1])) return status(kStatusOutOfMemory);
            std::copy(r.data.begin(), r.data.end(), memory.begin() + ptrdiff_t(256 * size_t(p[0])));
            return status(kStatusOk);
        case 0xC4:
            if (p.size() < 2) return status(kStatusBadParameters);
            if (!inMemory(p[0], p[1])) return status(kStatusOutOfMemory);
            std::fill_n(memory.begin() + ptrdiff_t(256 * size_t(p[0])), 256 * size_t(p[1]), 0xFF);
            return status(kStatusOk);
        case 0xD1:
            return status(p.empty() ? kStatusBadParameters : kStatusOk);
        case 0xD2:
            return status(p.empty() || r.data.size() != (p[0] & 0xFFFF) ? kStatusBadParameters : kStatusOk);
        case 0xD3:
            if (p.empty()) return status(kStatusBadParameters);
            sync = p[0];
            return status(kStatusOk);
        case 0xD4:
            return ref::frame(0xD4, {sync});
        case 0xD5:
            return ref::frame(0xD5, {0}, Bytes(2000, 0));
        default:
            return status(kStatusUnknownCommand);
        }
    }
};

// One takeRequest on `pending`, checked against the frame rules.
bool takeChecked(Bytes &pending, Request &request, uint32_t &frameStatus) {
    const Bytes before = pending;
    const bool took = takeRequest(pending, request, frameStatus);
    const size_t n = before.size();
    const bool magic = n >= 2 && before[0] == 0xEF && before[1] == 0xBE;
    const uint32_t length = n >= 10 ? ref::le32(&before[2]) : 0;
    const bool lengthOk = length >= 2 && length <= kMaxRequestLength;
    if (!took) {
        FUZZ_CHECK(pending == before);
        FUZZ_CHECK(n < 2 || (magic && (n < 10 || (lengthOk && n < 10 + size_t(length)))));
        return false;
    }
    FUZZ_CHECK(n >= 2);
    if (!magic || !lengthOk) {
        FUZZ_CHECK(pending.empty());
        FUZZ_CHECK(request.frame == before);
        FUZZ_CHECK(frameStatus == (magic ? kStatusBadLength : kStatusBadMagic));
    } else {
        const size_t size = 10 + size_t(length);
        FUZZ_CHECK(n >= size);
        FUZZ_CHECK(request.frame == Bytes(before.begin(), before.begin() + ptrdiff_t(size)));
        FUZZ_CHECK(pending == Bytes(before.begin() + ptrdiff_t(size), before.end()));
        const uint8_t *f = request.frame.data();
        uint32_t expected = kStatusOk;
        if (ref::crc32(f + 10, length) != ref::le32(f + 6)) expected = kStatusBadCrc;
        else if (2 + 4 * size_t(f[11]) > length) expected = kStatusBadLength;
        FUZZ_CHECK(frameStatus == expected);
        if (expected == kStatusOk) {
            FUZZ_CHECK(request.command == f[10]);
            FUZZ_CHECK(request.params.size() == f[11]);
            for (size_t i = 0; i < request.params.size(); ++i)
                FUZZ_CHECK(request.params[i] == ref::le32(f + 12 + 4 * i));
            FUZZ_CHECK(request.data == Bytes(request.frame.begin() + ptrdiff_t(ref::data_offset(f)),
                                             request.frame.end()));
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input in(data, size);
    Layout layout;
    layout.settingsStart = uint16_t(in.range(0, 4));
    layout.settingsCount = uint16_t(in.range(0, 4));
    layout.goodsStart = uint16_t(in.range(0, 8));
    layout.goodsCount = uint16_t(in.range(0, 4));
    layout.totalBlocks = uint32_t(in.range(0, 16));
    const size_t piece = size_t(in.range(0, 255));  // 0: everything in one piece
    const Bytes bytes = stream(in);

    Emulator emu(layout);
    Model model;
    model.memory = emu.readBlocks(0, emu.layout().totalBlocks);
    FUZZ_CHECK(model.memory.size() == 256 * size_t(emu.layout().totalBlocks));

    Bytes pending;
    size_t taken = 0;
    for (size_t at = 0; at < bytes.size();) {
        const size_t n = piece == 0 ? bytes.size() : std::min(piece, bytes.size() - at);
        pending.insert(pending.end(), bytes.begin() + ptrdiff_t(at), bytes.begin() + ptrdiff_t(at + n));
        at += n;
        Request request;
        uint32_t frameStatus = kStatusOk;
        while (takeChecked(pending, request, frameStatus)) {
            ++taken;
            const Bytes reply = emu.answer(request, frameStatus);
            FUZZ_CHECK(ref::well_formed(reply.data(), reply.size()));
            FUZZ_CHECK(reply == (frameStatus != kStatusOk ? model.status(frameStatus) : model.answer(request)));
        }
    }
    FUZZ_CHECK(emu.requests().size() == taken);
    FUZZ_CHECK(emu.readBlocks(0, emu.layout().totalBlocks) == model.memory);
    return 0;
}
