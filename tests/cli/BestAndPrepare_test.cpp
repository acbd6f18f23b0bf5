/*
 * Runs the command-line program and judges it by its exit status, its printed text and the files
 * it leaves in the test folder. The first group converts the same sources in three modes and
 * compares the SNR that each report states. The second group prepares a FLAC file made by sox,
 * compiles the generated C header to compare its bytes with the stream, and checks that bad
 * options are refused.
 */
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>

#include "cli/CliSignals.h"
#include "cli/CliTest.h"

namespace fs = std::filesystem;

namespace {

// Takes the number from a report such as "SNR 31.5 dB"; a minus sign is accepted. A line without
// one gives -1e9, which ranks below any real figure.
double SnrOf(const std::string& reportLine) {
    std::smatch m;
    if (!std::regex_search(reportLine, m, std::regex("SNR (-?[0-9.]+) dB"))) return -1e9;
    return std::stod(m[1]);
}

class BestModeTest : public CliTest {};

// The optimal stream is never further from the source than either greedy one.
TEST_F(BestModeTest, BestIsAtLeastAsCloseAsFastAndNormal) {
    WriteBytes(Path("tone.wav"), MakeWave16(1, 8000, TestSignal16(3000, 5)));
    std::vector<std::int16_t> square;
    // The level flips every 40 samples, a period of 80 or 100 Hz at 8 kHz, and each flip is a jump
    // of 48000.
    for (int i = 0; i < 2000; ++i) square.push_back(static_cast<std::int16_t>((i / 40) % 2 ? 24000 : -24000));
    WriteBytes(Path("square.wav"), MakeWave16(1, 8000, square));
    for (const char* source : {"tone.wav", "square.wav"}) {
        for (const char* resolution : {"8", "9"}) {
            SCOPED_TRACE(std::string(source) + " at " + resolution);
            std::map<std::string, double> snr;
            for (const char* mode : {"fast", "normal", "best"}) {
                const TCliRun run = Run(std::string("convert -q --report --mode ") + mode + " --resolution " +
                                        resolution + " " + source);
                ASSERT_EQ(run.Status, 0) << run.Err;
                // With -q and --report the one line of output is the report, so SnrOf can search
                // the whole text.
                ASSERT_EQ(run.OutLines().size(), 1u);
                EXPECT_NE(run.Out.find(std::string(mode) + " mode"), std::string::npos);
                snr[mode] = SnrOf(run.Out);
            }
            EXPECT_GE(snr["best"], snr["normal"]);
            EXPECT_GE(snr["best"], snr["fast"]);
        }
    }
    // The suffix holds the resolution and the initial of the mode, so the three modes do not
    // overwrite each other's files.
    EXPECT_TRUE(FileExists(Path("square_9B.adp")));
    EXPECT_TRUE(FileExists(Path("square_9B.asm")));
}

class PrepareTest : public CliTest {
protected:
    bool HaveTool(const char* name) const {
        return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
    }
};

// A FLAC source at 44.1 kHz stereo, prepared to 8 kHz mono, with its C header.
TEST_F(PrepareTest, FlacIsPreparedAndTheCHeaderHoldsTheStream) {
    if (!HaveSox() || !HaveTool("gcc")) GTEST_SKIP() << "needs sox and gcc";
    // The source differs from the wanted result in both rate and channel count, so resampling and
    // mixing are both exercised.
    ASSERT_EQ(RunShell(Dir.Folder(), "sox -n -r 44100 -b 16 -c 2 song.flac synth 0.5 sine 440 vol 0.5").Status, 0);

    const TCliRun info = Run("info song.flac");
    EXPECT_EQ(info.Status, 0);
    EXPECT_NE(info.Out.find("needs --prepare"), std::string::npos);
    EXPECT_NE(info.Out.find("FLAC"), std::string::npos);

    const TCliRun run = Run("convert -v --rate 8000 --mono --normalize --c-array --preview song.flac");
    ASSERT_EQ(run.Status, 0) << run.Err;
    // The output must be just these names in this order. The suffix _8N shows that resolution 8
    // and normal mode apply when neither is given.
    EXPECT_EQ(run.OutLines(), (std::vector<std::string>{"song_8N.adp", "song_8N.asm", "song_8N.h", "song_8N.wav"}));
    const std::vector<std::uint8_t> preview = ReadBytes(Path("song_8N.wav"));
    // The header bytes are indexed below, so a shorter file has to end the test here.
    ASSERT_GE(preview.size(), 44u);
    EXPECT_EQ(preview[22], 1);                       // mono
    // Only the low two bytes of the rate are read, which is enough here: 8000 is 0x1F40, stored as
    // 40 1F.
    EXPECT_EQ(preview[24] | preview[25] << 8, 8000); // the prepared rate
    EXPECT_EQ(preview.size() - 44, 4000u);           // 0.5 s at 8 kHz, one byte each

    // The header compiles in strict C and holds exactly the stream's bytes.
    WriteBytes(Path("dump.c"), [] {
        const std::string text = "#include <stdio.h>\n#include \"song_8N.h\"\n"
                                 "int main(void) { unsigned long i; for (i = 0; i < song_8N_LEN; ++i) "
                                 "putchar(song_8N[i]); return 0; }\n";
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }());
    // Any warning fails the compilation through -Werror, and the dump program runs only if it was
    // built.
    const TCliRun compile = RunShell(
        Dir.Folder(), "{ gcc -Wall -Wextra -pedantic -std=c99 -Werror dump.c -o dump && ./dump > dumped.bin; }");
    ASSERT_EQ(compile.Status, 0) << compile.Err;
    EXPECT_EQ(ReadBytes(Path("dumped.bin")), ReadBytes(Path("song_8N.adp")));

    // Without preparation the file is refused, not coded as raw bytes.
    const TCliRun raw = Run("convert -q --output-dir " + Quoted(Dir.Folder()) + " song.flac");
    // A refused source ends with status 1, unlike the usage errors below, which end with 2.
    EXPECT_EQ(raw.Status, 1);
    EXPECT_FALSE(FileExists(Path("song._8N.adp")));
}

TEST_F(PrepareTest, ContradictoryOrBadOptionsAreUsageErrors) {
    // The source itself is valid, so only the options can cause the failure.
    WriteBytes(Path("a.wav"), MakeWave16(1, 8000, TestSignal16(100, 1)));
    for (const char* args : {"--gain 3 --normalize", "--rate 10", "--normalize=loud"}) {
        SCOPED_TRACE(args);
        const TCliRun run = Run(std::string("convert ") + args + " a.wav");
        EXPECT_EQ(run.Status, 2);
        // The options must be rejected before any output is written.
        EXPECT_FALSE(FileExists(Path("a_8N.adp")));
    }
}

} // namespace
