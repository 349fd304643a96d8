// talvek-emulator: a register on 127.0.0.1 for trying the utility out.
#include "Emulator.h"

#include <pthread.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

const char kUsage[] =
    "Usage: talvek-emulator [--port N] [--sample] [--image FILE] [--no-goods] [--no-settings]\n"
    "  --port N       TCP port on 127.0.0.1 (default 18080, 0 = any free port)\n"
    "  --sample       start with a sample register when no image file exists\n"
    "  --image FILE   load the memory from FILE if it exists; save it there after\n"
    "                 every write or erase and at exit\n"
    "  --no-goods     a register without goods area\n"
    "  --no-settings  a register without settings area\n"
    "  --help         this text\n";

struct Options {
    uint16_t port = 18080;
    bool sample = false;
    std::string image;
    bool noGoods = false;
    bool noSettings = false;
};

bool parsePort(const char *text, uint16_t &port) {
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Rejects an empty string, trailing characters and values outside 0..65535; "80x" fails, and
    // "0" asks for any free port.
    if (!*text || *end || value < 0 || value > 65535) return false;
    port = uint16_t(value);
    return true;
}

// 0 = run, 1 = bad options, 2 = help shown.
int parseOptions(int argc, char **argv, Options &options) {
    // Options are taken in order; a later --port or --image replaces an earlier one.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 2;
        } else if (arg == "--port" && i + 1 < argc) {
            if (!parsePort(argv[++i], options.port)) {
                std::fprintf(stderr, "talvek-emulator: bad port '%s'\n", argv[i]);
                return 1;
            }
        } else if (arg == "--image" && i + 1 < argc) {
            options.image = argv[++i];
        } else if (arg == "--sample") {
            options.sample = true;
        } else if (arg == "--no-goods") {
            options.noGoods = true;
        } else if (arg == "--no-settings") {
            options.noSettings = true;
        } else {
            std::fprintf(stderr, "talvek-emulator: unknown option '%s'\n%s", arg.c_str(), kUsage);
            return 1;
        }
    }
    return 0;
}

// An image keeps its own region table; the area options still say which areas exist.
void applyAreaOptions(talvek_emu::Emulator &emulator, const talvek_emu::Layout &layout) {
    int index = 0;
    // Entries are filled from index 0 in area order and the rest up to index 4 are zeroed;
    // example: --no-goods gives settings at 0 and zeroes 1..4.
    if (layout.settingsCount) emulator.setRegionEntry(index++, 2, layout.settingsStart, layout.settingsCount);
    if (layout.goodsCount) emulator.setRegionEntry(index++, 5, layout.goodsStart, layout.goodsCount);
    while (index < 5) emulator.setRegionEntry(index++, 0, 0, 0);
}

// Any successful stat counts, whatever kind of file it is.
bool fileExists(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

}  // namespace

int main(int argc, char **argv) {
    Options options;
    // Help exits 0, bad options exit 2.
    if (const int parsed = parseOptions(argc, argv, options)) return parsed == 2 ? 0 : 2;

    // Signals are taken by sigwait below; the emulator's threads must not see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Done before the Emulator is made, since threads inherit the signal mask of the thread that
    // creates them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    talvek_emu::Layout layout;
    if (options.noGoods) layout.goodsCount = 0;
    if (options.noSettings) layout.settingsCount = 0;
    talvek_emu::Emulator emulator(layout);

    // An existing image wins over --sample; the sample is loaded only when there is no image to
    // read.
    if (!options.image.empty() && fileExists(options.image)) {
        // A file of the wrong size is someone else's: refuse rather than overwrite it.
        if (!emulator.loadImage(options.image)) {
            std::fprintf(stderr, "talvek-emulator: cannot load image '%s' (not a %u-block memory image)\n",
                         options.image.c_str(), unsigned(emulator.layout().totalBlocks));
            return 1;
        }
        // The loaded image's region table is rewritten only when an area option asks for it.
        if (options.noGoods || options.noSettings) applyAreaOptions(emulator, layout);
    } else if (options.sample) {
        emulator.loadSample();
    }

    // Serialises saves: the listener can run on several connection threads at once, and the final
    // save follows them.
    std::mutex saving;
    auto save = [&] {
        std::lock_guard<std::mutex> lock(saving);
        if (!emulator.saveImage(options.image))
            std::fprintf(stderr, "talvek-emulator: cannot save image '%s'\n", options.image.c_str());
    };
    // Without --image no listener is set, so writes and erases save nothing.
    if (!options.image.empty()) emulator.setMemoryListener(save);

    if (!emulator.start(options.port)) {
        std::fprintf(stderr, "talvek-emulator: cannot listen on 127.0.0.1:%u: %s\n", unsigned(options.port),
                     std::strerror(errno));
        return 1;
    }
    // port() shows the port actually bound, which matters when 0 was asked for.
    std::printf("Talvek register emulator listening on 127.0.0.1:%u\n", unsigned(emulator.port()));
    std::fflush(stdout);

    int received = 0;
    // Blocks until SIGINT or SIGTERM.
    sigwait(&stopSignals, &received);
    emulator.stop();
    // The final save writes the memory even when no write or erase ever came.
    if (!options.image.empty()) save();
    return 0;
}
