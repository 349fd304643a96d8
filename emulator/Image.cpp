// Memory image files: the raw blocks, nothing else.
#include "EmulatorImpl.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace talvek_emu {

bool Emulator::saveImage(const std::string &path) const {
    // Memory is copied under the mutex and written without it, so request threads are not held up
    // by the file write.
    std::vector<uint8_t> copy;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        copy = d->memory;
    }
    // Written aside and renamed, so a crash never leaves half an image.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char *>(copy.data()), std::streamsize(copy.size()));
        out.flush();
        if (!out) {
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    // Renaming over an existing file replaces it; on failure the temporary file is removed and the
    // old image stays.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool Emulator::loadImage(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The whole file is read before locking; a size other than the memory's is rejected and leaves
    // memory untouched.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::lock_guard<std::mutex> lock(d->mutex);
    if (bytes.size() != d->memory.size()) return false;
    d->memory.swap(bytes);
    return true;
}

}  // namespace talvek_emu
