// Sources read wrongly before: coded sound taken as raw bytes, pipes through
// the preparation and `info`, damaged files, folders.
#include <algorithm>
#include <filesystem>

#include "base/Paths.h"
#include "cli/CliSignals.h"
#include "cli/CliTest.h"
#include "core/messages/Messages.h"

namespace fs = std::filesystem;

namespace {

class SourcesTest : public CliTest {
protected:
    bool Make(const std::string& command) const { return RunShell(Dir.Folder(), command).Status == 0; }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Dir.Folder())) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

// Coded sound without preparation is refused by convert and compare alike,
// naming the way out, and nothing is written; waves and raw .sam sources
// convert as before.
TEST_F(SourcesTest, CodedSoundNeedsThePreparation) {
    if (!HaveSox()) GTEST_SKIP() << "needs sox";
    ASSERT_TRUE(Make("sox -n -r 8000 -b 16 tone.wav synth 0.5 sine 440 vol 0.5"));
    std::vector<std::string> coded;
    for (const char* name : {"tone.flac", "tone.ogg", "tone.aiff"})
        if (Make(std::string("sox tone.wav ") + name)) coded.push_back(name);
    if (Make("ffmpeg -loglevel quiet -y -i tone.wav tone.mp3")) coded.push_back("tone.mp3");
    ASSERT_GE(coded.size(), 3u);
    std::vector<std::string> before = Files();
    for (const std::string& name : coded) {
        SCOPED_TRACE(name);
        const TCliRun convert = Run("convert -q " + name);
        EXPECT_EQ(convert.Status, 1);
        ASSERT_EQ(convert.ErrLines().size(), 1u) << convert.Err;
        const std::string line = convert.ErrLines()[0];
        EXPECT_EQ(line.rfind("Can't convert \"" + name + "\": it holds ", 0), 0u) << line;
        EXPECT_NE(line.find("--prepare"), std::string::npos);
        EXPECT_NE(line.find("\"Preparation\""), std::string::npos);
        const TCliRun compare = Run("compare tone.wav " + name);
        EXPECT_EQ(compare.Status, 1);
        // The same refusal as compare's own, pointing at what works (compare takes no --prepare).
        EXPECT_EQ(compare.ErrLines(), std::vector<std::string>{CompareFailureLine(line)});
        EXPECT_EQ(compare.Err.find("give --prepare"), std::string::npos);
        EXPECT_EQ(Files(), before); // nothing written
        EXPECT_EQ(Run("convert -q --prepare " + name).Status, 0);
        before = Files();
    }
    // A float wave says how it can be read.
    ASSERT_TRUE(Make("sox tone.wav -e floating-point -b 32 float.wav"));
    const TCliRun floatRun = Run("convert -q float.wav");
    EXPECT_EQ(floatRun.Status, 1);
    EXPECT_NE(floatRun.Err.find("IEEE float"), std::string::npos) << floatRun.Err;
    EXPECT_NE(floatRun.Err.find("--prepare"), std::string::npos) << floatRun.Err;
    ASSERT_TRUE(Make("sox tone.wav -b 24 deep.wav"));
    const TCliRun deepRun = Run("convert -q deep.wav");
    EXPECT_EQ(deepRun.Status, 1);
    EXPECT_EQ(deepRun.ErrLines(), std::vector<std::string>{"deep.wav: The bits per sample must be 16 or 8 bits. It has "
                                                           "24. Tick \"Preparation\" in the window or give --prepare "
                                                           "on the command line to convert it."});
    EXPECT_EQ(Files().size(), before.size() + 2); // the two waves, nothing written

    // Waves and raw samples stay as they were.
    ASSERT_TRUE(Make("cp tone.flac bytes.sam"));
    EXPECT_EQ(Run("convert -q tone.wav bytes.sam").Status, 0);
    EXPECT_TRUE(FileExists(Path("tone_8N.adp")));
    EXPECT_TRUE(FileExists(Path("bytes_8N.adp")));
}

// A pipe goes through the preparation (read once, then through the library
// from memory) and through `info`, as a file does.
TEST_F(SourcesTest, PipesThroughThePreparationAndInfo) {
    WriteBytes(Path("tone.wav"), MakeWave16(2, 22050, TestSignal16(6000, 3)));
    fs::create_directory(Path("o"));
    fs::create_directory(Path("p"));
    ASSERT_EQ(Run("convert -q --rate 8000 --mono --output-dir o tone.wav").Status, 0);
    // In braces: the runner's own stdin redirection goes to the group.
    const TCliRun piped = RunShell(Dir.Folder(), "{ cat tone.wav | " + Quoted(CliPath()) +
                                                     " convert -q --rate 8000 --mono --output-dir p /dev/stdin; }");
    ASSERT_EQ(piped.Status, 0) << piped.Err;
    EXPECT_EQ(ReadBytes(Path("p/stdin_8N.adp")), ReadBytes(Path("o/tone_8N.adp")));

    const TCliRun info = RunShell(Dir.Folder(), "{ cat tone.wav | " + Quoted(CliPath()) + " info /dev/stdin; }");
    ASSERT_EQ(info.Status, 0) << info.Err;
    EXPECT_NE(info.Out.find("samples at 8:    6000\n"), std::string::npos) << info.Out;
    EXPECT_NE(info.Out.find("samples at 9:    6000\n"), std::string::npos) << info.Out;
}

// A damaged file converts what decodes with one warning naming the file,
// also with -q, and the decoder's own lines never reach the terminal.
TEST_F(SourcesTest, DamagedMp3ConvertsWhatDecodesWithAWarning) {
    if (!HaveSox() || !Make("command -v ffmpeg")) GTEST_SKIP() << "needs sox and ffmpeg";
    ASSERT_TRUE(Make("sox -n -r 44100 -b 16 tone.wav synth 4 sine 440 vol 0.5"));
    ASSERT_TRUE(Make("ffmpeg -loglevel quiet -y -i tone.wav tone.mp3"));
    std::vector<std::uint8_t> bytes = ReadBytes(Path("tone.mp3"));
    for (std::size_t i = 0; i < 2000; ++i) bytes[bytes.size() / 2 + i] = static_cast<std::uint8_t>(i * 131 + 7);
    WriteBytes(Path("bad.mp3"), bytes);
    WriteBytes(Path("empty.mp3"), {});
    const TCliRun run = Run("convert -q --prepare bad.mp3 empty.mp3");
    EXPECT_EQ(run.Status, 1);
    EXPECT_TRUE(FileExists(Path("bad_8N.adp")));
    EXPECT_FALSE(FileExists(Path("empty_8N.adp")));
    for (const std::string& line : run.ErrLines())
        EXPECT_TRUE(line.rfind("warning: \"bad.mp3\": ", 0) == 0 || line.rfind("Can't read \"empty.mp3\": ", 0) == 0)
            << line;
    ASSERT_EQ(run.ErrLines().size(), 3u) << run.Err;
    EXPECT_NE(run.ErrLines()[0].find("the decoder stopped after"), std::string::npos);
}

// A folder given as a source is called a folder.
TEST_F(SourcesTest, AFolderIsAFolder) {
    fs::create_directory(Path("somedir"));
    for (const char* args : {"convert somedir", "convert --output-dir . somedir"}) {
        SCOPED_TRACE(args);
        const TCliRun run = Run(args);
        EXPECT_EQ(run.Status, 1);
        ASSERT_FALSE(run.ErrLines().empty());
        EXPECT_EQ(run.ErrLines()[0], "\"somedir\" is a folder, not a sound file.");
    }
}

// A path that begins with '/' is a path on Windows too (the root of the
// current drive), never an option: convert, info and build take it.
TEST_F(SourcesTest, APathBeginningWithASlashIsAPath) {
    WriteBytes(Path("v.wav"), MakeWave16(1, 8000, TestSignal16(400, 1)));
    std::string slashed = Path("v.wav");
#ifdef _WIN32
    if (slashed.size() > 2 && slashed[1] == ':') slashed.erase(0, 2); // the drive is the current folder's
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
#endif
    ASSERT_EQ(slashed[0], '/');
#ifdef _WIN32
    if (!fs::exists(PathFromUtf8(slashed))) {
        // Wine reads a path from '/' as one of the host's file system, where
        // the file is not: it must still be taken as a path, not as an option.
        const TCliRun info = Run("info " + Quoted(slashed));
        EXPECT_EQ(info.ErrLines(), std::vector<std::string>{"Can't find file \"" + slashed + "\"."});
        GTEST_SKIP() << "a path from the drive's root cannot be reached under Wine";
    }
#endif
    fs::create_directory(Path("o"));
    const TCliRun convert = Run("convert -q --output-dir o " + Quoted(slashed));
    EXPECT_EQ(convert.Status, 0) << convert.Err;
    EXPECT_TRUE(FileExists(Path("o/v_8N.adp")));
    const TCliRun info = Run("info " + Quoted(slashed));
    EXPECT_EQ(info.Status, 0) << info.Err;
    const std::string set = "[set]\noutput-dir = \"b\"\n[[sound]]\nsource = \"" + slashed + "\"\n";
    WriteBytes(Path("set.toml"), std::vector<std::uint8_t>(set.begin(), set.end()));
    const TCliRun build = Run("build -q " + Quoted(slashed.substr(0, slashed.size() - 5) + "set.toml"));
    EXPECT_EQ(build.Status, 0) << build.Err;
    EXPECT_TRUE(FileExists(Path("b/v_8N.adp")));
}
