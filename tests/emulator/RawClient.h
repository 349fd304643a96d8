// A bare TCP client for the emulator tests, with its own framing and CRC so
// that the tests do not lean on the code they check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace emu_test {

using Bytes = std::vector<uint8_t>;

uint32_t testCrc32(const uint8_t *bytes, size_t size);
uint32_t le32(const Bytes &bytes, size_t offset);
Bytes frame(uint8_t command, const std::vector<uint32_t> &params, const Bytes &data = {});

class RawClient {
public:
    explicit RawClient(uint16_t port);
    ~RawClient();
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return fd_ >= 0; }
    bool send(const Bytes &bytes);
    // One whole frame by its length field; empty on close or after 3 s.
    Bytes receiveFrame();
    // Exactly n bytes; fewer on close or after 3 s.
    Bytes receive(size_t n);
    // True when the peer closed the connection (within 3 s).
    bool closedByPeer();
    // send() then receiveFrame().
    Bytes exchange(const Bytes &request);

private:
    int fd_ = -1;
};

}  // namespace emu_test
