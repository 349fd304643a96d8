// What the register does with each request it receives.
#include "EmulatorImpl.h"

#include "Crc32.h"
#include "Frame.h"

#include <algorithm>

namespace talvek_emu {

namespace {

// Command bytes at frame offset 10; any other value is answered with kStatusUnknownCommand.
constexpr uint8_t kReadBlocks = 0xC2;
constexpr uint8_t kWriteBlocks = 0xC3;
constexpr uint8_t kEraseBlocks = 0xC4;
constexpr uint8_t kKeyPress = 0xD1;
constexpr uint8_t kText = 0xD2;
constexpr uint8_t kSetSync = 0xD3;
constexpr uint8_t kGetSync = 0xD4;
constexpr uint8_t kKeyLog = 0xD5;

// Splits command, parameters and data out of a frame whose header was checked.
void splitFields(Request &request) {
    const std::vector<uint8_t> &frame = request.frame;
    // Also used on frames that failed their checks, so fields are filled only as far as the frame
    // reaches; a parameter count running past the end leaves params and data empty.
    if (frame.size() > 10) request.command = frame[10];
    if (frame.size() < 12) return;
    const size_t count = frame[11];
    const size_t paramsEnd = 12 + 4 * count;
    if (paramsEnd > frame.size()) return;
    for (size_t i = 0; i < count; ++i) request.params.push_back(getU32(&frame[12 + 4 * i]));
    request.data.assign(frame.begin() + ptrdiff_t(paramsEnd), frame.end());
}

}  // namespace

bool takeRequest(std::vector<uint8_t> &pending, Request &request, uint32_t &frameStatus) {
    // Returns false, leaving pending untouched, while more bytes are needed; each true return
    // hands one request and its frameStatus to the caller.
    request = Request();
    if (pending.size() < 2) return false;
    // Without the magic there is no frame boundary to find: whatever came is dropped.
    if (getU16(pending.data()) != kFrameMagic) {
        request.frame.swap(pending);
        splitFields(request);
        frameStatus = kStatusBadMagic;
        return true;
    }
    if (pending.size() < kFrameHeader) return false;
    const uint32_t length = getU32(&pending[2]);
    // A length below 2 cannot hold command and count; beyond kMaxRequestLength the whole buffer is
    // dropped, as with a bad magic, rather than waited for.
    if (length < 2 || length > kMaxRequestLength) {
        request.frame.swap(pending);
        splitFields(request);
        frameStatus = kStatusBadLength;
        return true;
    }
    if (pending.size() < kFrameHeader + length) return false;
    request.frame.assign(pending.begin(), pending.begin() + ptrdiff_t(kFrameHeader + length));
    // Only this frame is consumed; bytes after it stay in pending for the next call.
    pending.erase(pending.begin(), pending.begin() + ptrdiff_t(kFrameHeader + length));
    splitFields(request);
    // CRC is checked first; then, for example, a parameter count of 3 needs 2 + 12 = 14 body
    // bytes, so a length of 10 is reported as bad length.
    if (crc32(&request.frame[kFrameHeader], length) != getU32(&request.frame[6]))
        frameStatus = kStatusBadCrc;
    else if (2 + 4 * size_t(request.frame[11]) > length)
        frameStatus = kStatusBadLength;
    else
        frameStatus = kStatusOk;
    return true;
}

bool Emulator::Impl::takeFault(uint8_t command, Fault &fault) {
    // A fault with a negative command matches any request; the first match is removed, so each
    // queued fault hits one request only. Called from process with the mutex held.
    auto match = std::find_if(faults.begin(), faults.end(), [&](const Fault &f) {
        return f.command < 0 || f.command == command;
    });
    if (match == faults.end()) return false;
    fault = *match;
    faults.erase(match);
    return true;
}

Outcome Emulator::Impl::process(const Request &request, uint32_t frameStatus) {
    Outcome outcome;
    std::lock_guard<std::mutex> lock(mutex);
    // Every request is recorded, even a malformed one, and waiters on changed are woken to see it.
    requests.push_back(request);
    changed.notify_all();
    takeFault(request.command, outcome.fault);
    // A bad frame never reaches execute, so it cannot change memory; a fault can still alter its
    // status reply.
    outcome.reply = frameStatus != kStatusOk ? statusFrame(frameStatus)
                                             : execute(request, outcome.memoryChanged);
    bendReply(outcome.reply, outcome.fault);
    return outcome;
}

std::vector<uint8_t> Emulator::Impl::execute(const Request &request, bool &memoryChanged) {
    const std::vector<uint32_t> &p = request.params;
    switch (request.command) {
    case kReadBlocks: {
        if (p.size() < 2) return statusFrame(kStatusBadParameters);
        // Example: parameters {3, 2} return the 2 * kBlockSize bytes starting at block 3.
        if (!inMemory(p[0], p[1])) return statusFrame(kStatusOutOfMemory);
        // data() + offset: a read of no blocks may start right at the end of memory.
        return buildFrame(kReadBlocks, {p[1]}, memory.data() + size_t(p[0]) * kBlockSize,
                          size_t(p[1]) * kBlockSize);
    }
    case kWriteBlocks: {
        // The expected size is computed in 64 bits, so a huge block count cannot wrap around and
        // match a short data part.
        if (p.size() < 2 || request.data.size() != uint64_t(p[1]) * kBlockSize)
            return statusFrame(kStatusBadParameters);
        if (!inMemory(p[0], p[1])) return statusFrame(kStatusOutOfMemory);
        std::copy(request.data.begin(), request.data.end(),
                  memory.begin() + ptrdiff_t(size_t(p[0]) * kBlockSize));
        memoryChanged = true;
        return statusFrame(kStatusOk);
    }
    case kEraseBlocks: {
        if (p.size() < 2) return statusFrame(kStatusBadParameters);
        if (!inMemory(p[0], p[1])) return statusFrame(kStatusOutOfMemory);
        auto begin = memory.begin() + ptrdiff_t(size_t(p[0]) * kBlockSize);
        // Erased blocks read back as 0xFF.
        std::fill(begin, begin + ptrdiff_t(size_t(p[1]) * kBlockSize), 0xFF);
        memoryChanged = true;
        return statusFrame(kStatusOk);
    }
    case kKeyPress: {
        if (p.empty()) return statusFrame(kStatusBadParameters);
        const uint16_t code = uint16_t(p[0]);
        if (refusedKeys.count(code)) return statusFrame(kStatusKeyRefused);
        keys.push_back(code);
        return statusFrame(kStatusOk);
    }
    case kText: {
        // Example: p[0] = 0x10005 with five data bytes is accepted, since only the low 16 bits are
        // compared.
        if (p.empty() || request.data.size() != (p[0] & 0xFFFFu))
            return statusFrame(kStatusBadParameters);
        texts.emplace_back(request.data.begin(), request.data.end());
        return statusFrame(kStatusOk);
    }
    case kSetSync:
        if (p.empty()) return statusFrame(kStatusBadParameters);
        syncValue = p[0];
        return statusFrame(kStatusOk);
    case kGetSync:
        return buildFrame(kGetSync, {syncValue});
    case kKeyLog:
        // One parameter 0, then the key log bytes as data.
        return buildFrame(kKeyLog, {0}, keyLog.data(), keyLog.size());
    default:
        return statusFrame(kStatusUnknownCommand);
    }
}

}  // namespace talvek_emu
