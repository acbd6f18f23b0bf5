#include <filesystem>

#include "cli/CliSignals.h"
#include "cli/CliTest.h"

namespace fs = std::filesystem;

namespace {

class InterruptTest : public CliTest {};

// A signal while a long file converts: the run stops at once, says so, and
// leaves the folder as it found it.
TEST_F(InterruptTest, SignalStopsConvertAndLeavesTheEarlierOutput) {
    // Several seconds of coding even in an optimised build; the signal comes
    // as soon as the stream's temporary exists, long before it could finish.
    WriteBytes(Path("long.wav"), MakeWave16(2, 44100, TestSignal16(2000000, 9)));
    WriteBytes(Path("next.wav"), MakeWave16(1, 8000, TestSignal16(100, 3)));
    fs::create_directory(Path("out"));
    const std::vector<std::uint8_t> earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    const struct {
        const char* Signal;
        int Status;
    } cases[] = {{"INT", 130}, {"TERM", 143}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Signal);
        WriteBytes(Path("out/long_9N.adp"), earlier);
        const std::string script =
            "{ " + Quoted(CliPath()) +
            " convert -j 1 --resolution 9 --output-dir out long.wav next.wav & pid=$!\n"
            "for i in $(seq 1 3000); do ls out/.*.tmp >/dev/null 2>&1 && break; sleep 0.01; done\n"
            "kill -" +
            std::string(c.Signal) + " $pid; wait $pid; echo $?\n}";
        const TCliRun run = RunShell(Dir.Folder(), script);
        EXPECT_EQ(run.OutLines(), std::vector<std::string>{std::to_string(c.Status)});
        EXPECT_EQ(run.ErrLines(), std::vector<std::string>{"interrupted"});
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(Path("out"))) left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"long_9N.adp"}); // no temporary, nothing of next.wav
        EXPECT_EQ(ReadBytes(Path("out/long_9N.adp")), earlier);
    }
}

// A second signal a few milliseconds after the first (two at once are one
// signal) exits at once: the temporaries of
// the files in the making go with it, while the first signal's cleanup has
// not yet run.
TEST_F(InterruptTest, SecondSignalRemovesTheTemporariesBeforeExiting) {
    WriteBytes(Path("long1.wav"), MakeWave16(2, 44100, TestSignal16(2000000, 9)));
    WriteBytes(Path("long2.wav"), MakeWave16(2, 44100, TestSignal16(2000000, 8)));
    fs::create_directory(Path("out"));
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const std::string script =
            "{ " + Quoted(CliPath()) +
            " convert -j 2 --preview --resolution 9 --output-dir out long1.wav long2.wav & pid=$!\n"
            "for i in $(seq 1 3000); do [ $(ls out/.*.tmp 2>/dev/null | wc -l) -ge 6 ] && break; sleep 0.01; done\n"
            "kill -INT $pid; sleep 0.005; kill -INT $pid; wait $pid; echo $?\n}";
        const TCliRun run = RunShell(Dir.Folder(), script);
        EXPECT_EQ(run.OutLines(), std::vector<std::string>{"130"});
        EXPECT_TRUE(fs::is_empty(Path("out")));
        if (HasFailure()) break;
    }
}

} // namespace
