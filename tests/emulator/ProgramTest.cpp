// The talvek-emulator program: serves a sample, keeps its image, ends on SIGTERM.
#include "RawClient.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace emu_test {
namespace {

class Program : public ::testing::Test {
protected:
    // The process id makes the image path differ between test processes that run at once. TearDown
    // deletes the file.
    std::string image = ::testing::TempDir() + "emulator_program_" + std::to_string(getpid()) + ".img";
    pid_t child = -1;
    FILE *output = nullptr;

    // Starts the program on a free port and returns the port it prints.
    uint16_t launch() {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return 0;
        child = fork();
        // In the child, stdout is redirected into the pipe. If exec fails, _exit(127) closes the
        // pipe, so the parent's fgets sees end of file and launch returns 0.
        if (child == 0) {
            dup2(pipeFds[1], STDOUT_FILENO);
            close(pipeFds[0]);
            close(pipeFds[1]);
            execl(TALVEK_EMULATOR_PROGRAM, TALVEK_EMULATOR_PROGRAM, "--port", "0", "--sample", "--image",
                  image.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        // The parent closes its write end so that end of file arrives once the child's copy is
        // gone.
        close(pipeFds[1]);
        output = fdopen(pipeFds[0], "r");
        char line[256] = {};
        if (!output || !std::fgets(line, sizeof line, output)) return 0;
        const std::string text = line;
        // The port is read after the last colon. For example, "...:41234\n" gives stoi("41234\n")
        // = 41234, and std::stoi throws if no digits follow the colon.
        const size_t colon = text.rfind(':');
        return colon == std::string::npos ? 0 : uint16_t(std::stoi(text.substr(colon + 1)));
    }

    int terminate() {
        int status = -1;
        // SIGTERM is sent and the child is reaped. Setting child to -1 keeps TearDown from
        // signalling it a second time.
        kill(child, SIGTERM);
        waitpid(child, &status, 0);
        child = -1;
        return status;
    }

    void TearDown() override {
        if (child > 0) terminate();
        if (output) std::fclose(output);
        std::remove(image.c_str());
    }
};

TEST_F(Program, ServesTheSampleAndSavesItsImage) {
    const uint16_t port = launch();
    ASSERT_NE(port, 0);
    {
        RawClient client(port);
        // Reading block 32 returns a 16-byte reply header and 256 data bytes, 272 in all. Goods
        // record 1 begins 64 bytes into the block.
        const Bytes goods = client.exchange(frame(0xC2, {32, 1}));
        ASSERT_EQ(goods.size(), 272u);
        EXPECT_EQ(goods[16 + 64], 1);  // sample goods record 1
        // Block 531 is the last of 532, so the saved image must end with these 0x5A bytes.
        const Bytes reply = client.exchange(frame(0xC3, {531, 1}, Bytes(256, 0x5A)));
        ASSERT_EQ(reply.size(), 16u);
        EXPECT_EQ(le32(reply, 12), 0u);
    }
    const int status = terminate();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    std::ifstream in(image, std::ios::binary);
    const Bytes saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The image file holds all 532 blocks of 256 bytes. Offset 32 * 256 + 64 is the first byte of
    // goods record 1.
    ASSERT_EQ(saved.size(), 532u * 256u);
    EXPECT_EQ(Bytes(saved.end() - 256, saved.end()), Bytes(256, 0x5A));
    EXPECT_EQ(saved[32 * 256 + 64], 1);
}

}  // namespace
}  // namespace emu_test
