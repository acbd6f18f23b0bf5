// Writes that do not happen: an output that cannot be replaced (another
// program holds it open, or it is immutable) and a bank that cannot be
// written are failures, counted and said, and never leave a new listing or
// index beside an old binary or bank.
#include <filesystem>

#include "base/Paths.h"
#include "cli/CliSignals.h"
#include "cli/CliTest.h"

namespace fs = std::filesystem;

namespace {

class WriteFaultsTest : public CliTest {
protected:
    void WriteText(const std::string& name, const std::string& text) const {
        WriteBytes(Path(name), std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    void Wave(const std::string& name, unsigned seed) const {
        WriteBytes(Path(name), MakeWave16(1, 8000, TestSignal16(1500, seed)));
    }
    // The line of the write that failed, as every command says it.
    static std::string WriteFailed(const std::string& path) {
        return "Can't write file \"" + path + "\" completely (disk full or I/O error); it was not saved.";
    }
    static bool Has(const TCliRun& run, const std::string& line) {
        for (const std::string& said : run.ErrLines())
            if (said.find(line) != std::string::npos) return true;
        return false;
    }
};

// The binary cannot be replaced: the file fails, the run exits 1, and the
// listing stays the one that goes with the binary still there.
TEST_F(WriteFaultsTest, AnOutputThatCannotBeReplacedFailsItsFileAndItsCompanionsStay) {
    Wave("v.wav", 1);
    ASSERT_EQ(Run("convert -q v.wav").Status, 0);
    const auto binary = ReadBytes(Path("v_8N.adp")), listing = ReadBytes(Path("v_8N.asm"));
    Wave("v.wav", 2); // new bytes for every output
    {
        const TUnreplaceableFile held(Path("v_8N.adp"));
        if (!held.Held()) GTEST_SKIP() << "a file cannot be made unreplaceable here";
        const TCliRun run = Run("convert v.wav");
        EXPECT_EQ(run.Status, 1);
        EXPECT_TRUE(Has(run, WriteFailed("v_8N.adp"))) << run.Err;
        EXPECT_EQ(run.ErrLines().back(), "0 converted, 1 failed");
    }
    EXPECT_EQ(ReadBytes(Path("v_8N.adp")), binary);
    EXPECT_EQ(ReadBytes(Path("v_8N.asm")), listing);
    EXPECT_EQ(Dir.List(), (std::vector<std::string>{"v.wav", "v_8N.adp", "v_8N.asm"}));

    // decode's one output likewise.
    WriteBytes(Path("w.wav"), {1, 2, 3});
    const TUnreplaceableFile held(Path("w.wav"));
    const TCliRun decode = Run("decode v_8N.adp -o w.wav");
    EXPECT_EQ(decode.Status, 1);
    EXPECT_TRUE(Has(decode, WriteFailed("w.wav"))) << decode.Err;
    EXPECT_EQ(ReadBytes(Path("w.wav")), (std::vector<std::uint8_t>{1, 2, 3}));
}

// A set's build: a sound whose binary cannot be replaced fails, and so does
// a bank that cannot be; the indexes never describe a bank that is not there.
TEST_F(WriteFaultsTest, ASetBuildWhoseOutputsCannotBeReplacedFails) {
    Wave("a.wav", 1);
    Wave("b.wav", 2);
    WriteText("set.toml", "[set]\noutput-dir = \"out\"\nbank = \"bank.bin\"\n"
                          "[[sound]]\nsource = \"a.wav\"\n[[sound]]\nsource = \"b.wav\"\n");
    ASSERT_EQ(Run("build -q set.toml").Status, 0);
    const auto bank = ReadBytes(Path("bank.bin")), header = ReadBytes(Path("bank.h")),
               include = ReadBytes(Path("bank.inc")), listing = ReadBytes(Path("out/a_8N.asm"));

    WriteBytes(Path("a.wav"), MakeWave16(1, 8000, TestSignal16(2500, 3))); // a longer sound: a new layout
    {
        const TUnreplaceableFile held(Path("out/a_8N.adp"));
        if (!held.Held()) GTEST_SKIP() << "a file cannot be made unreplaceable here";
        const TCliRun run = Run("build set.toml");
        EXPECT_EQ(run.Status, 1);
        EXPECT_TRUE(Has(run, WriteFailed(Utf8FromPath(PathFromUtf8("out") / "a_8N.adp")))) << run.Err;
        EXPECT_EQ(run.ErrLines().back(), "0 converted, 1 up to date, 1 failed");
        EXPECT_EQ(ReadBytes(Path("out/a_8N.asm")), listing);
    }
    {
        const TUnreplaceableFile held(Path("bank.bin"));
        const TCliRun run = Run("build set.toml");
        EXPECT_EQ(run.Status, 1);
        EXPECT_TRUE(Has(run, WriteFailed("bank.bin"))) << run.Err;
        EXPECT_EQ(run.ErrLines().back(), "1 converted, 1 up to date, 0 failed");
        EXPECT_EQ(ReadBytes(Path("bank.bin")), bank);
        EXPECT_EQ(ReadBytes(Path("bank.h")), header);
        EXPECT_EQ(ReadBytes(Path("bank.inc")), include);
    }
    // Once it can be written, the bank and its indexes follow.
    const TCliRun again = Run("build set.toml");
    EXPECT_EQ(again.Status, 0) << again.Err;
    EXPECT_NE(ReadBytes(Path("bank.bin")), bank);
    EXPECT_NE(ReadBytes(Path("bank.h")), header);
}

// A bank that cannot be written at all: the build fails and writes no index.
TEST_F(WriteFaultsTest, ABankThatCannotBeWrittenFailsTheBuildAndGetsNoIndex) {
    Wave("a.wav", 1);
    WriteText("set.toml", "[set]\noutput-dir = \"out\"\nbank = \"bank.bin\"\n[[sound]]\nsource = \"a.wav\"\n");
    struct TCase {
        const char* What;
        const char* Said; // the start of the bank's line
    };
    std::vector<TCase> cases = {{"a folder", "Can't creat file \"bank.bin\"."}};
#ifndef _WIN32
    cases.push_back({"a dangling link", "Can't creat file \"bank.bin\"."});
    cases.push_back({"a link to itself", "Can't creat file \"bank.bin\"."});
#endif
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        fs::remove_all(Path("out"));
        fs::remove_all(Path("bank.bin"));
        const std::string what = c.What;
        if (what == "a folder") fs::create_directory(Path("bank.bin"));
        if (what == "a dangling link") fs::create_symlink("missing/bank.bin", Path("bank.bin"));
        if (what == "a link to itself") fs::create_symlink("bank.bin", Path("bank.bin"));
        const TCliRun run = Run("build set.toml");
        EXPECT_EQ(run.Status, 1);
        EXPECT_TRUE(Has(run, c.Said)) << run.Err;
        EXPECT_EQ(run.ErrLines().back(), "1 converted, 0 up to date, 0 failed");
        EXPECT_FALSE(FileExists(Path("bank.h")));
        EXPECT_FALSE(FileExists(Path("bank.inc")));
        // Nothing changed, and still the bank is not there: the next build fails the same way.
        EXPECT_EQ(Run("build -q set.toml").Status, 1);
    }
}

} // namespace
