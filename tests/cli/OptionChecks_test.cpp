#include <filesystem>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "cli/CliSignals.h"
#include "cli/CliTest.h"

namespace fs = std::filesystem;

namespace {

class OptionChecksTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        WriteBytes(Path("v.wav"), MakeWave16(1, 8000, TestSignal16(2000, 4)));
    }
    std::vector<std::string> Written() const {
        std::vector<std::string> names = Dir.List();
        std::erase(names, "v.wav");
        return names;
    }
};

// A value that is not what an option takes says what is wrong with it; the
// optional levels take only --name=DB or a number that follows.
TEST_F(OptionChecksTest, OptionValuesAreCheckedAndOptionalLevelsLeaveSourcesAlone) {
    struct TCase {
        const char* Args;
        const char* Error; // the first line on stderr
    } const refused[] = {
        {"convert --rate 8000.5 v.wav", "--rate: not a whole number: 8000.5"},
        {"convert --rate fast v.wav", "--rate: not a number: fast"},
        {"convert -j 2.5 v.wav", "--jobs: not a whole number: 2.5"},
        {"decode v_8N.adp -o d.wav --rate 8000.5", "--rate: not a whole number: 8000.5"},
        {"decode v_8N.adp -o d.wav --channels 1.5", "--channels: not a whole number: 1.5"},
        // Whole, but below the range.
        {"convert --rate -1 v.wav", "--rate: Value -1 not in range 1000 to 384000"},
        {"convert -j -1 v.wav", "--jobs: Value -1 not in range 1 to 1024"},
        {"build -j -1 set.toml", "--jobs: Value -1 not in range 1 to 1024"},
        {"build -j 1.5 set.toml", "--jobs: not a whole number: 1.5"},
        {"decode v_8N.adp -o d.wav --channels -0", "--channels: Value -0 not in range 1 to 256"},
        {"convert --normalize=loud v.wav", "--normalize: not a number: loud"},
        {"convert --trim=x v.wav", "--trim: not a number: x"},
    };
    for (const TCase& c : refused) {
        SCOPED_TRACE(c.Args);
        const TCliRun run = Run(c.Args);
        EXPECT_EQ(run.Status, 2);
        ASSERT_FALSE(run.ErrLines().empty());
        EXPECT_EQ(run.ErrLines().front(), c.Error);
    }
    EXPECT_TRUE(Written().empty());

    // Bare, the level is the default and the file after it a source.
    const char* accepted[] = {"--normalize v.wav", "--trim v.wav", "v.wav --normalize", "--normalize= v.wav",
                              "--normalize -- v.wav"};
    for (const char* args : accepted) {
        SCOPED_TRACE(args);
        fs::remove(Path("v_8N.adp"));
        EXPECT_EQ(Run(std::string("convert -q ") + args).Status, 0);
        EXPECT_TRUE(FileExists(Path("v_8N.adp")));
    }
    // A number that follows is the level, the same as after '='.
    const auto stream = [&](const std::string& args) {
        EXPECT_EQ(Run("convert -q " + args).Status, 0) << args;
        return ReadBytes(Path("v_8N.adp"));
    };
    const auto joined = stream("--normalize=-12 v.wav");
    EXPECT_EQ(stream("--normalize -12 v.wav"), joined);
    EXPECT_NE(stream("--normalize v.wav"), joined);
    EXPECT_EQ(stream("--trim -30 v.wav"), stream("--trim=-30 v.wav"));
    // The default level was taken, and refused with a gain as any level is.
    const TCliRun both = Run("convert --normalize v.wav --gain 3");
    EXPECT_EQ(both.Status, 2);
    EXPECT_EQ(both.Err.find("not a number"), std::string::npos);
}

// With preparation, a header rate the sound-file library cannot take is
// named instead of the library's "Internal error".
TEST_F(OptionChecksTest, AHeaderRateThatCannotBeReadIsNamed) {
    struct TCase {
        std::uint32_t Rate;
        const char* Reason;
    } const cases[] = {
        {0, "the sample rate in its header is 0 Hz"},
        {2147483648u, "the sample rate in its header, 2147483648 Hz, is more than the 2147483647 Hz a sound file may "
                      "have"},
        {4294967295u, "the sample rate in its header, 4294967295 Hz, is more than the 2147483647 Hz a sound file may "
                      "have"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Rate);
        WriteBytes(Path("r.wav"), MakeWave16(1, c.Rate, TestSignal16(100, 1)));
        const TCliRun run = Run("convert --prepare r.wav");
        EXPECT_EQ(run.Status, 1);
        ASSERT_FALSE(run.ErrLines().empty());
        EXPECT_EQ(run.ErrLines().front(), std::string("Can't read \"r.wav\": ") + c.Reason + ".");
    }
}

// Options that ask for what the others rule out are refused alike, before
// anything is written.
TEST_F(OptionChecksTest, OutputsTheOtherOptionsRuleOutAreRefusedAlike) {
    struct TCase {
        const char* Args;
        const char* Reason;
    } const cases[] = {
        {"--c-array --no-listing", "--c-array needs the listing, beside which the header is written: leave out "
                                   "--no-listing"},
        {"--c-array --format pcm --resolution 9", "--c-array needs a listing, and --format pcm --resolution 9 "
                                                  "writes none"},
        {"--format pcm --preview", "--preview needs --format adpcm (a PCM file is what the chip plays)"},
        {"--format pcm --report", "--report needs --format adpcm"},
    };
    for (const TCase& c : cases) {
        for (const char* dry : {"", " --dry-run"}) {
            SCOPED_TRACE(std::string(c.Args) + dry);
            const TCliRun run = Run(std::string("convert ") + c.Args + dry + " v.wav");
            EXPECT_EQ(run.Status, 2);
            EXPECT_EQ(run.ErrLines(), std::vector<std::string>{std::string("zovirava-cli convert: ") + c.Reason});
            EXPECT_TRUE(Written().empty());
        }
    }
    // What they may go with still works.
    EXPECT_EQ(Run("convert -q --c-array --format pcm v.wav").Status, 0);
    EXPECT_TRUE(FileExists(Path("v_8P.h")));
}

#ifdef _WIN32
// Windows has no superuser by that test; the test that asks is left out there.
bool IsSuperuser() { return false; }
#else
bool IsSuperuser() { return ::geteuid() == 0; }
#endif

// A dry run into a folder that takes no file fails as the run would.
TEST_F(OptionChecksTest, DryRunIntoAReadOnlyFolderFailsAsTheRunWould) {
    // The superuser writes into any folder with its mode bits; /proc takes no new file from anyone.
    std::string folder = "/proc";
    if (!IsSuperuser()) {
        fs::create_directory(Path("ro"));
        fs::permissions(Path("ro"), fs::perms::owner_read | fs::perms::owner_exec);
        folder = Path("ro");
    }
    const TCliRun dry = Run("convert --dry-run --output-dir " + Quoted(folder) + " v.wav");
    const TCliRun real = Run("convert --output-dir " + Quoted(folder) + " v.wav");
    if (!IsSuperuser()) fs::permissions(Path("ro"), fs::perms::owner_all);
    EXPECT_EQ(dry.Status, 1);
    EXPECT_EQ(real.Status, 1);
    EXPECT_EQ(dry.Out, "");
    const std::string message = "Can't creat file \"" + folder + "/v_8N.adp\".";
    EXPECT_EQ(dry.ErrLines(), (std::vector<std::string>{message, "0 to convert, 1 failed"}));
    ASSERT_FALSE(real.ErrLines().empty());
    EXPECT_NE(real.ErrLines().front().find(message), std::string::npos);
}

// A reader that goes away is no disk fault: with SIGPIPE ignored, decode says
// so and ends as SIGPIPE would have ended it.
TEST_F(OptionChecksTest, DecodeToAPipeWhoseReaderWentAway) {
    // First sample, two million zero codes, the end marker: a wave far larger than a pipe holds.
    std::vector<std::uint8_t> stream(1000002, 0x00);
    stream.back() = 0x08;
    WriteBytes(Path("long_8N.adp"), stream);
    const TCliRun run = RunShell(Dir.Folder(), "{ trap '' PIPE; " + Quoted(CliPath()) +
                                                   " decode long_8N.adp -o - 2>err.txt; echo $? >status.txt; } | "
                                                   "head -c 100 >/dev/null");
    EXPECT_EQ(ReadText(Path("status.txt")), "141\n");
    EXPECT_EQ(ReadText(Path("err.txt")),
              "zovirava-cli decode: the reader of standard output went away; the wave is incomplete\n");
}

} // namespace
