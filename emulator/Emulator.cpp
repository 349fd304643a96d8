// Public calls of the emulator: memory, records of what arrived, faults.
#include "EmulatorImpl.h"

#include "Frame.h"

#include <algorithm>
#include <chrono>

namespace talvek_emu {

namespace {

// Region type codes stored in block 0's table; the table starts at byte 6 with five 8-byte
// entries, covering bytes 6 to 45, after the info word at offset 4.
constexpr uint16_t kSettingsRegion = 2;
constexpr uint16_t kGoodsRegion = 5;
constexpr uint16_t kInfoWord = 0x0101;
constexpr size_t kRegionTable = 6;
constexpr int kRegionEntries = 5;

// Memory must hold block 0 and both areas, whatever totalBlocks says.
uint32_t blocksNeeded(const Layout &layout) {
    // With the default layout the settings end at 1 + 16 = 17 and the goods at 32 + 500 = 532, so
    // the total is 532; a totalBlocks of 100 would also become 532.
    uint32_t total = std::max<uint32_t>(layout.totalBlocks, 1);
    if (layout.settingsCount)
        total = std::max<uint32_t>(total, uint32_t(layout.settingsStart) + layout.settingsCount);
    if (layout.goodsCount)
        total = std::max<uint32_t>(total, uint32_t(layout.goodsStart) + layout.goodsCount);
    return total;
}

}  // namespace

Emulator::Impl::Impl(const Layout &wanted) : layout(wanted), keyLog(kKeyLogSize, 0) {
    layout.totalBlocks = blocksNeeded(layout);
    // Every block starts as 0xFF, as erased memory reads, before block 0 is overwritten with the
    // information block.
    memory.assign(size_t(layout.totalBlocks) * kBlockSize, 0xFF);
    writeInfoBlock();
}

void Emulator::Impl::writeInfoBlock() {
    // Block 0 is zeroed completely so that table entries no area fills read as zero.
    std::fill(memory.begin(), memory.begin() + kBlockSize, 0);
    putU16(&memory[4], kInfoWord);
    int index = 0;
    // index advances only for areas that exist, so entries are packed from 0 with no gap; settings
    // comes first when both are present.
    if (layout.settingsCount)
        putRegion(index++, kSettingsRegion, layout.settingsStart, layout.settingsCount);
    if (layout.goodsCount) putRegion(index++, kGoodsRegion, layout.goodsStart, layout.goodsCount);
}

void Emulator::Impl::putRegion(int index, uint16_t type, uint16_t start, uint16_t count) {
    // An index outside 0..4 is silently ignored, which is all the checking setRegionEntry gets.
    if (index < 0 || index >= kRegionEntries) return;
    uint8_t *entry = &memory[kRegionTable + 8 * size_t(index)];
    putU16(entry, type);
    putU16(entry + 2, start);
    putU16(entry + 4, count);
    putU16(entry + 6, 0);
}

bool Emulator::Impl::inMemory(uint64_t first, uint64_t count) const {
    // 64-bit operands keep first + count from wrapping: with 32 bits, first 0xFFFFFFFF and count 2
    // would sum to 1 and pass.
    return first + count <= layout.totalBlocks;
}

Emulator::Emulator(const Layout &layout) : d(std::make_unique<Impl>(layout)) {}

// Stopping in the destructor body ends the server while d still exists, since members are
// destroyed only after the body runs.
Emulator::~Emulator() { stop(); }

bool Emulator::start(uint16_t port) { return d->startServer(port); }

void Emulator::stop() { d->stopServer(); }

uint16_t Emulator::port() const {
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->port;
}

const Layout &Emulator::layout() const { return d->layout; }

std::vector<uint8_t> Emulator::readBlocks(uint32_t first, uint32_t count) const {
    std::lock_guard<std::mutex> lock(d->mutex);
    // Any range not wholly inside memory gives an empty vector, the same result as a count of 0.
    if (!d->inMemory(first, count)) return {};
    auto begin = d->memory.begin() + ptrdiff_t(first) * ptrdiff_t(kBlockSize);
    return std::vector<uint8_t>(begin, begin + ptrdiff_t(count) * ptrdiff_t(kBlockSize));
}

void Emulator::writeBlocks(uint32_t first, const std::vector<uint8_t> &bytes) {
    std::lock_guard<std::mutex> lock(d->mutex);
    // Only the start must be inside memory; bytes past the memory end are dropped, and a partial
    // block may be written. No memory listener is called from here.
    if (first >= d->layout.totalBlocks) return;
    const size_t offset = size_t(first) * kBlockSize;
    const size_t size = std::min(bytes.size(), d->memory.size() - offset);
    std::copy(bytes.begin(), bytes.begin() + ptrdiff_t(size), d->memory.begin() + ptrdiff_t(offset));
}

void Emulator::setRegionEntry(int index, uint16_t type, uint16_t start, uint16_t count) {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->putRegion(index, type, start, count);
}

void Emulator::injectFault(const Fault &fault) {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->faults.push_back(fault);
}

void Emulator::clearFaults() {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->faults.clear();
}

std::vector<uint8_t> Emulator::answer(const Request &request, uint32_t frameStatus) {
    return d->process(request, frameStatus).reply;
}

std::vector<Request> Emulator::requests() const {
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->requests;
}

void Emulator::clearRequests() {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->requests.clear();
}

// A negative timeout becomes 0, which just tests once; the predicate form survives spurious
// wakeups and returns whether n requests were reached.
bool Emulator::waitForRequests(size_t n, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->changed.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                               [&] { return d->requests.size() >= n; });
}

std::vector<uint16_t> Emulator::keys() const {
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->keys;
}

std::vector<std::string> Emulator::texts() const {
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->texts;
}

uint32_t Emulator::syncValue() const {
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->syncValue;
}

void Emulator::setKeyLog(const std::vector<uint8_t> &log) {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->keyLog.assign(kKeyLogSize, 0);
    // The log is first reset to 2000 zeros, so a shorter log is zero-padded and a longer one is
    // cut at 2000 bytes.
    std::copy(log.begin(), log.begin() + ptrdiff_t(std::min(log.size(), kKeyLogSize)), d->keyLog.begin());
}

void Emulator::refuseKey(uint16_t code) {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->refusedKeys.insert(code);
}

void Emulator::setMemoryListener(std::function<void()> listener) {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->memoryListener = std::move(listener);
}

int Emulator::connectionsAccepted() const {
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->accepted;
}

int Emulator::connectionsOpen() const {
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->open;
}

}  // namespace talvek_emu
