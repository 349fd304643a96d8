/*
 * Implements the Register fixture: the constructor starts the emulator and opens a session unless
 * openNow is false, and open() clears the emulator's request log so sent() later shows only
 * requests a test caused. block() and fillSettings() address blocks relative to the layout's
 * settingsStart, and pattern() supplies the test data.
 */
#include "TestRegister.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

Register::Register(const talvek_emu::Layout &layout, bool openNow) : emu(layout) {
    EXPECT_TRUE(emu.start());
    if (openNow) open();
}

Register::~Register() {
    qv_talvek_close(dev);
    emu.stop();
}

void Register::open() {
    dev = qv_talvek_open("127.0.0.1", emu.port());
    EXPECT_EQ(0, qv_talvek_getlasterror(dev));
    emu.clearRequests();
}

std::vector<Sent> Register::sent() const {
    std::vector<Sent> out;
    // Absent parameters read as 0, so a request with one parameter p becomes (command, p, 0).
    for (const talvek_emu::Request &r : emu.requests())
        out.emplace_back(r.command, r.params.size() > 0 ? r.params[0] : 0,
                         r.params.size() > 1 ? r.params[1] : 0);
    return out;
}

Bytes Register::block(uint32_t relativeToSettings) const {
    return emu.readBlocks(emu.layout().settingsStart + relativeToSettings, 1);
}

void Register::fillSettings(uint32_t blocks) {
    for (uint32_t i = 0; i < blocks; ++i)
        emu.writeBlocks(emu.layout().settingsStart + i, pattern(TALVEK_BLOCK_SIZE, uint8_t(i * 37)));
}

uint16_t unusedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    // Binding to port 0 lets the system choose a free port, which getsockname then reports.
    bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length);
    close(fd);  // bound but never listening: connects are refused
    return ntohs(addr.sin_port);
}

Bytes pattern(size_t size, uint8_t seed) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + 1 + i * 3);
    return bytes;
}
