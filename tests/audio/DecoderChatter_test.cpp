#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "audio/DecoderChatter.h"

// A capture takes everything the process writes to stderr. The program's own
// lines, written while another thread reads a sound file, take their turn:
// the capture waits, and the line goes where it belongs.
TEST(DecoderChatter, TheProgramsOwnLinesNeverGoIntoACapture) {
    std::optional<TStderrTurn> turn(std::in_place);
    std::atomic<bool> capturing{false};
    std::string captured;
    std::thread reader([&] {
        TDecoderChatter chatter;
        capturing = true;
        std::fputs("decoder chatter\n", stderr);
        captured = chatter.Text();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(capturing.load()); // held off while the program writes
    std::fputs("(the program's own line on stderr)\n", stderr);
    turn.reset();
    reader.join();
    EXPECT_TRUE(capturing.load());
    EXPECT_NE(captured.find("decoder chatter"), std::string::npos);
    EXPECT_EQ(captured.find("own line"), std::string::npos);
}
