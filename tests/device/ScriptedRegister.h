// A peer on 127.0.0.1 that answers each request frame with the next reply of
// a fixed script, byte for byte, for replies the emulator cannot produce.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "TestRegister.h"

class ScriptedRegister {
public:
    explicit ScriptedRegister(std::vector<Bytes> replies);
    ~ScriptedRegister();
    uint16_t port() const { return port_; }

private:
    void serve(std::vector<Bytes> replies);
    int listenFd_ = -1;
    std::atomic<int> connFd_{-1};
    uint16_t port_ = 0;
    std::thread thread_;
};

// A well-formed frame.
Bytes makeFrame(uint8_t command, const std::vector<uint32_t> &params, const Bytes &data = {});
// Rewrites length and CRC after a change to the frame's body.
void reseal(Bytes &frame);
// The reply to the information block request: settings at 1 (16 blocks), goods at 32 (10).
Bytes infoReply();
