#include <filesystem>
#include <map>
#include <unistd.h>

#include "base/OutputFile.h"
#include "cli/CliSignals.h"
#include "cli/CliTest.h"

namespace fs = std::filesystem;

namespace {

class RunOutputsTest : public CliTest {
protected:
    void Wave(const std::string& name, std::size_t samples, unsigned seed) {
        WriteBytes(Path(name), MakeWave16(1, 8000, TestSignal16(samples, seed)));
    }
};

// An output that would replace a source of the same run is refused before
// anything is written, whatever the order and the number of jobs, and the
// source stays as it was.
TEST_F(RunOutputsTest, AnOutputThatWouldReplaceASourceIsRefusedNamingBoth) {
    struct TCase {
        const char* Args;
        const char* Victim;    // the source an output would replace
        const char* Offender;  // the source whose output it is
        const char* Output;    // what the message names
        const char* Converted; // what the other source gives
    } const cases[] = {
        {"--preview v.wav v_8N.wav", "v_8N.wav", "v.wav", "preview \"v_8N.wav\"", "v_8N_8N.adp"},
        {"--preview -j 2 v_8N.wav v.wav", "v_8N.wav", "v.wav", "preview \"v_8N.wav\"", "v_8N_8N.adp"},
        {"-j 2 v.wav v_8N.adp", "v_8N.adp", "v.wav", "binary \"v_8N.adp\"", "v_8N_8N.adp"},
        {"v_8N.asm v.wav", "v_8N.asm", "v.wav", "listing \"v_8N.asm\"", "v_8N_8N.adp"}, // a raw source
        {"--c-array -j 3 v.wav v_8N.h", "v_8N.h", "v.wav", "C header \"v_8N.h\"", "v__8N.adp"}, // cut by length
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args);
        for (const std::string& name : Dir.List()) fs::remove(Path(name));
        Wave("v.wav", 800, 1);
        Wave(c.Victim, 1600, 2);
        const std::vector<std::uint8_t> victim = ReadBytes(Path(c.Victim));
        const TCliRun run = Run(std::string("convert ") + c.Args);
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.ErrLines().front(), std::string("Can't convert \"") + c.Offender + "\": its " + c.Output +
                                              " would replace \"" + c.Victim + "\", a source of this run.");
        EXPECT_EQ(ReadBytes(Path(c.Victim)), victim);
        EXPECT_FALSE(FileExists(Path("v_8N.adp")) && std::string(c.Victim) != "v_8N.adp");
        EXPECT_TRUE(FileExists(Path(c.Converted)));
        EXPECT_EQ(Run(std::string("convert --dry-run ") + c.Args).ErrLines().front(), run.ErrLines().front());
    }
}

// Two sources that give the same outputs: one warning names both, and the
// later one's outputs stay, as before.
TEST_F(RunOutputsTest, SourcesThatShareOutputsAreNamedInOneWarning) {
    Wave("music.wav", 800, 1);
    WriteBytes(Path("music.sam"), std::vector<std::uint8_t>(300, 7));
    const TCliRun run = Run("convert -j 2 music.wav music.sam");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.ErrLines(), (std::vector<std::string>{
                                  "zovirava-cli convert: warning: \"music.wav\" and \"music.sam\" write the same "
                                  "outputs (\"music_8N.adp\", ...); \"music.sam\", the later, wins.",
                                  "2 converted, 0 failed"}));
    fs::create_directory(Path("alone"));
    ASSERT_EQ(Run("convert -q --output-dir alone music.sam").Status, 0);
    EXPECT_EQ(ReadBytes(Path("music_8N.adp")), ReadBytes(Path("alone/music_8N.adp")));
}

// Names that differ only in case are one file on Windows: their outputs are
// too, and the warning says so; elsewhere they are two sounds.
TEST_F(RunOutputsTest, NamesThatDifferInCaseShareOutputsWhereTheyAreOneFile) {
    fs::create_directory(Path("c"));
    Wave("A.wav", 800, 1);
#ifdef _WIN32
    const TCliRun run = Run("convert --output-dir c A.wav a.wav");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.ErrLines(), (std::vector<std::string>{
                                  "zovirava-cli convert: warning: \"A.wav\" and \"a.wav\" write the same outputs "
                                  "(\"c\\a_8N.adp\", ...); \"a.wav\", the later, wins.",
                                  "2 converted, 0 failed"}));
#else
    Wave("a.wav", 800, 2);
    const TCliRun run = Run("convert --output-dir c A.wav a.wav");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.ErrLines(), std::vector<std::string>{"2 converted, 0 failed"});
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("c")), {}), 4);
#endif
}

// Two processes writing outputs of the same names from different sounds: the
// files of one name set always come from one conversion.
TEST_F(RunOutputsTest, TwoProcessesNeverLeaveAMixedSet) {
    fs::create_directory(Path("s2"));
    fs::create_directory(Path("o"));
    // As long as each other, so that both processes reach their renames together.
    Wave("s1.wav", 8000, 1);
    Wave("s2/s1.wav", 8000, 2);
    const std::string z = Quoted(CliPath()) + " convert -q --preview --c-array --output-dir ";
    // Each source's set made alone, to tell the parts apart.
    std::map<std::vector<std::uint8_t>, std::string> sets; // preview -> its folder
    for (const char* source : {"s1.wav", "s2/s1.wav"}) {
        const std::string alone = std::string("alone") + std::to_string(sets.size());
        fs::create_directory(Path(alone));
        ASSERT_EQ(RunShell(Dir.Folder(), z + alone + " " + source).Status, 0);
        sets[ReadBytes(Path(alone + "/s1_8N.wav"))] = alone;
    }
    const std::string both = "{ " + z + "o s1.wav & " + z + "o s2/s1.wav & wait; }";
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(RunShell(Dir.Folder(), both).Status, 0);
        const auto from = sets.find(ReadBytes(Path("o/s1_8N.wav")));
        ASSERT_NE(from, sets.end());
        for (const char* part : {"s1_8N.adp", "s1_8N.asm", "s1_8N.h"})
            EXPECT_TRUE(ReadBytes(Path("o/") + part) == ReadBytes(Path(from->second + "/" + part))) << part;
        if (HasFailure()) break;
    }
    std::vector<std::string> left; // the lock of the set is gone with it
    for (const auto& entry : fs::directory_iterator(Path("o"))) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left.size(), 4u);
}

// A writer that is gone leaves its temporaries; the next run that writes the
// same outputs removes them, and nothing of a living writer or of another output.
TEST_F(RunOutputsTest, StaleTemporariesOfTheRunsOwnOutputsAreRemoved) {
    fs::create_directory(Path("o"));
    Wave("s.wav", 500, 1);
    const std::string gone = std::to_string(999999999); // above any pid_max
    const std::string living = std::to_string(::getpid());
    const std::string stale = "o/" + TemporaryPrefix("s_8N.adp") + gone + "-3.tmp";
    const std::string staleListing = "o/" + TemporaryPrefix("s_8N.asm") + gone + "-4.tmp";
    const std::string held = "o/" + TemporaryPrefix("s_8N.adp") + living + "-5.tmp";
    const std::string other = "o/" + TemporaryPrefix("t_8N.adp") + gone + "-6.tmp";
    for (const std::string& name : {stale, staleListing, held, other}) WriteBytes(Path(name), {1, 2, 3});
    ASSERT_EQ(Run("convert --output-dir o s.wav").Status, 0);
    EXPECT_FALSE(FileExists(Path(stale)));
    EXPECT_FALSE(FileExists(Path(staleListing)));
    EXPECT_TRUE(FileExists(Path(held)));
    EXPECT_TRUE(FileExists(Path(other)));

    // decode sweeps its one output the same way.
    const std::string staleWave = "o/" + TemporaryPrefix("d.wav") + gone + "-1.tmp";
    WriteBytes(Path(staleWave), {1});
    ASSERT_EQ(Run("decode o/s_8N.adp -o o/d.wav").Status, 0);
    EXPECT_FALSE(FileExists(Path(staleWave)));
}

// C headers of one run that would define the same names are refused; names
// that differ only in characters C does not take stay distinct.
TEST_F(RunOutputsTest, CHeadersThatWouldDefineTheSameNamesAreRefused) {
    for (const char* name : {"a b.wav", "a-b.wav", "a.b.wav", "A.wav", "a.wav", "a_x20b.wav"}) Wave(name, 100, 1);
    const TCliRun run = Run("convert -q --c-array -- 'a b.wav' a-b.wav a.b.wav A.wav a.wav a_x20b.wav");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.ErrLines(),
              std::vector<std::string>{"Can't convert \"a_x20b.wav\": its C header \"a_x20b_8N.h\" would define "
                                       "\"a_x20b_8N\", as \"a b_8N.h\" of \"a b.wav\" does."});
    const std::pair<const char*, const char*> headers[] = {
        {"a b_8N.h", "a_x20b_8N"}, {"a-b_8N.h", "a_x2Db_8N"}, {"a.b_8N.h", "a_x2Eb_8N"}, {"A_8N.h", "A_8N"},
        {"a_8N.h", "a_8N"}};
    for (const auto& [file, id] : headers) {
        SCOPED_TRACE(file);
        const std::string text = ReadText(Path(file));
        EXPECT_EQ(text.rfind(std::string("#ifndef ") + id + "_H\n", 0), 0u);
        EXPECT_NE(text.find(std::string("static const unsigned char ") + id + "[]"), std::string::npos);
    }
    EXPECT_FALSE(FileExists(Path("a_x20b_8N.adp")));
}

} // namespace
