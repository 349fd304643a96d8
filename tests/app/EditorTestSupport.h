// Pieces shared by the settings editors' tests: the emulated register's
// settings area by block offset, and refusing chosen requests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "AppTestSupport.h"

namespace editor_test {

// Offsets of the settings blocks within the settings area.
enum SettingsBlock { ConfigBlock = 0, OrgBlock = 1, UsersBlock = 2, HeaderBlock = 7, FooterBlock = 8 };

inline talvek_emu::Layout noSettingsArea() {
    talvek_emu::Layout layout;
    layout.settingsCount = 0;
    return layout;
}

inline std::vector<uint8_t> settingsBlocks(const talvek_emu::Emulator &emu, int offset, int count = 1) {
    return emu.readBlocks(emu.layout().settingsStart + static_cast<uint32_t>(offset),
                          static_cast<uint32_t>(count));
}

inline void writeSettingsBlocks(talvek_emu::Emulator &emu, int offset, const std::vector<uint8_t> &bytes) {
    emu.writeBlocks(emu.layout().settingsStart + static_cast<uint32_t>(offset), bytes);
}

// A block whose every byte differs from its neighbours, to see which bytes an upload touched.
inline std::vector<uint8_t> patternBlock(uint8_t seed) {
    std::vector<uint8_t> block(256);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(seed + i * 7);
    return block;
}

inline int requestCount(const talvek_emu::Emulator &emu, uint8_t command) {
    const std::vector<talvek_emu::Request> requests = emu.requests();
    return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                          [&](const talvek_emu::Request &r) { return r.command == command; }));
}

// Fails the request with this command after letting `skip` such requests through.
inline void refuseRequest(talvek_emu::Emulator &emu, uint8_t command, int skip = 0) {
    for (int i = 0; i < skip; ++i)
        emu.injectFault({talvek_emu::FaultKind::None, 0, 0, command});
    emu.injectFault({talvek_emu::FaultKind::BadStatus, 0, 1, command});
}

}  // namespace editor_test
