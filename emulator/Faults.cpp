// Faults that change the bytes of a reply. Timing and connection faults are
// carried out while delivering (Server.cpp).
#include "EmulatorImpl.h"

#include "Frame.h"

namespace talvek_emu {

namespace {

// At least 16 bytes, the read-blocks command 0xC2 and one or more parameters, so the block count
// at offset 12 exists.
bool isBlockReadReply(const std::vector<uint8_t> &reply) {
    return reply.size() >= 16 && reply[10] == 0xC2 && reply[11] >= 1;
}

}  // namespace

void bendReply(std::vector<uint8_t> &reply, const Fault &fault) {
    switch (fault.kind) {
    case FaultKind::BadCrc:
        // Flips one CRC bit without resealing, so the check fails.
        reply[6] ^= 0x01;
        break;
    case FaultKind::BadLength:
        putU32(&reply[2], getU32(&reply[2]) + 1);
        break;
    case FaultKind::BadMagic:
        putU16(&reply[0], 0xBEEE);
        break;
    case FaultKind::BadStatus:
        reply = statusFrame(fault.status);
        break;
    case FaultKind::WrongBlockCount:
        if (isBlockReadReply(reply)) {
            const uint32_t count = getU32(&reply[12]);
            if (count > 0) {
                putU32(&reply[12], count - 1);
                reply.resize(reply.size() - kBlockSize);
            } else {
                putU32(&reply[12], 1);
                reply.resize(reply.size() + kBlockSize, 0xFF);
            }
            // Resealed, so length and CRC stay valid; the reply just holds one block fewer than
            // asked, or one 0xFF block when none was asked.
            resealFrame(reply);
        }
        break;
    case FaultKind::ShortBlock:
        // Needs a data byte to drop; afterwards the data ends one byte short of a whole block.
        if (isBlockReadReply(reply) && reply.size() > 16) {
            reply.pop_back();
            resealFrame(reply);
        }
        break;
    default:
        break;
    }
}

}  // namespace talvek_emu
