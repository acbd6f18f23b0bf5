#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>

#include <sys/stat.h>
#include <unistd.h>

#include "base/OutputFile.h"
#include "base/Paths.h"
#include "cli/CliSignals.h"
#include "cli/CliTest.h"

namespace fs = std::filesystem;

namespace {

class BuildTest : public CliTest {
protected:
    void WriteText(const std::string& name, const std::string& text) const {
        WriteBytes(Path(name), std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    void WriteSources() const {
        WriteBytes(Path("a.wav"), MakeWave16(1, 8000, TestSignal16(3001, 1)));
        WriteBytes(Path("b.wav"), MakeWave8(1, 11025, TestSignal8(2000, 2)));
        fs::create_directory(Path("voice"));
        WriteBytes(Path("voice/c.wav"), MakeWave16(2, 16000, TestSignal16(2400, 3)));
    }
    // The names and values of bank.h's #define lines.
    std::map<std::string, std::uint64_t> HeaderValues(const std::string& name) const {
        std::map<std::string, std::uint64_t> values;
        const std::string text = ReadText(Path(name));
        // Matches decimal values with a u suffix, so other #define lines are passed over. The
        // iterator keeps a pointer to the regex and iterators into text, so both must be named
        // objects that outlive the loop.
        const std::regex define("#define (\\w+) (\\d+)u");
        for (std::sregex_iterator it(text.begin(), text.end(), define), end; it != end; ++it)
            values[(*it)[1]] = std::stoull((*it)[2]);
        return values;
    }
    // Output folder's files (not the record) with their bytes.
    std::map<std::string, std::vector<std::uint8_t>> Outputs(const std::string& folder) const {
        std::map<std::string, std::vector<std::uint8_t>> files;
        for (const auto& entry : fs::directory_iterator(Path(folder))) {
            const std::string name = entry.path().filename().string();
            if (name[0] != '.') files[name] = ReadBytes(entry.path().string());
        }
        return files;
    }
    // Every sound's binary lies in the bank at its index values, the gaps
    // are zero, starts are aligned and the size is the bank's.
    void ExpectBankHolds(const std::map<std::string, std::string>& binaries, std::uint64_t align) const {
        const std::vector<std::uint8_t> bank = ReadBytes(Path("bank.bin"));
        auto values = HeaderValues("bank.h");
        EXPECT_EQ(values["BANK_SIZE"], bank.size());
        std::vector<bool> covered(bank.size(), false);
        for (const auto& [name, binary] : binaries) {
            SCOPED_TRACE(name);
            // operator[] yields 0 for a name the header lacks, so a missing length shows up below
            // as a mismatch with a non-empty binary.
            const std::uint64_t start = values[name + "_START"], length = values[name + "_LEN"];
            const std::vector<std::uint8_t> bytes = ReadBytes(Path(binary));
            ASSERT_EQ(length, bytes.size());
            // Keeps std::equal and fill_n inside the bank; the check before it makes length and
            // bytes.size() the same number. A failed ASSERT leaves this helper, not the calling
            // test.
            ASSERT_LE(start + length, bank.size());
            EXPECT_EQ(start % align, 0u);
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), bank.begin() + static_cast<std::ptrdiff_t>(start)));
            std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(start), length, true);
        }
        // With align 16 a sound of 1503 bytes at 0 ends at byte 1502, the next may start at 1504,
        // and byte 1503 has to be zero.
        for (std::size_t i = 0; i < bank.size(); ++i)
            if (!covered[i]) {
                EXPECT_EQ(bank[i], 0) << "gap byte " << i;
            }
    }
    // extra lands in the a.wav entry and budget in [set]; each must end with its own line break.
    // With both empty the text has 23 lines, which the line numbers expected in the mistakes test
    // rely on.
    std::string SetText(const std::string& extra = "", const std::string& budget = "") const {
        return "[set]\noutput-dir = \"out\"\nbank = \"bank.bin\"\nalign = 16\n" + budget +
               "\n[defaults]\nresolution = 9\nmode = \"fast\"\n\n"
               "[[sound]]\nsource = \"a.wav\"\n" +
               extra +
               "\n[[sound]]\nsource = \"b.wav\"\nformat = \"pcm\"\nresolution = 8\n"
               "\n[[sound]]\nsource = \"voice/c.wav\"\nname = \"HELLO\"\nmode = \"normal\"\nc-array = true\n"
               "preview = true\n";
    }
};

// Each sound comes out as convert makes it with the same options, the bank
// holds every binary at its index values, and nasm finds each one there
// through bank.inc.
TEST_F(BuildTest, SoundsAreConvertedAsConvertDoesAndTheBankHoldsThemAtTheirIndexValues) {
    WriteSources();
    WriteText("set.toml", SetText());
    const TCliRun run = Run("build set.toml");
    ASSERT_EQ(run.Status, 0) << run.Err;
    // The total includes alignment: 1503 bytes pad to 1504, the 2003 of b_8P end at 3507 and pad
    // to 3520, and the 1202 of HELLO end at 4722.
    EXPECT_EQ(run.ErrLines(), std::vector<std::string>{"3 converted, 0 up to date, 0 failed; 4722 bytes"});

    fs::create_directory(Path("ref"));
    // These are the options each sound ends up with once its own keys have overridden [defaults]:
    // b.wav replaces the format and resolution, c.wav the mode. The name HELLO has no counterpart,
    // because it changes the index names and not the file names.
    for (const char* args : {"--resolution 9 --mode fast a.wav", "--format pcm --resolution 8 b.wav",
                             "--resolution 9 --mode normal --c-array --preview voice/c.wav"}) {
        const TCliRun convert = Run(std::string("convert -q --output-dir ref ") + args);
        ASSERT_EQ(convert.Status, 0) << convert.Err;
    }
    EXPECT_EQ(Outputs("out"), Outputs("ref"));

    ExpectBankHolds({{"a_9F", "out/a_9F.adp"}, {"b_8P", "out/b_8P.pcm"}, {"HELLO", "out/c_9N.adp"}}, 16);
    // Skipped this late so that the checks above also run on machines without nasm.
    if (RunShell(Dir.Folder(), "command -v nasm").Status != 0) GTEST_SKIP() << "nasm is not installed";
    for (const auto& [name, binary] : std::map<std::string, std::string>{
             {"a_9F", "out/a_9F.adp"}, {"b_8P", "out/b_8P.pcm"}, {"HELLO", "out/c_9N.adp"}}) {
        SCOPED_TRACE(name);
        // incbin takes a file, an offset and a length, so the flat binary holds just the slice
        // that the two constants describe.
        WriteText("pick.asm", "%include \"bank.inc\"\nincbin \"bank.bin\", " + name + "_START, " + name + "_LEN\n");
        const TCliRun nasm = RunShell(Dir.Folder(), "nasm -f bin -o pick.bin pick.asm");
        ASSERT_EQ(nasm.Status, 0) << nasm.Err;
        EXPECT_EQ(ReadBytes(Path("pick.bin")), ReadBytes(Path(binary)));
    }
}

// Like make: nothing changed, nothing written; a changed source or option
// converts only its sound, and the bank follows.
TEST_F(BuildTest, OnlyWhatChangedIsConvertedAgain) {
    WriteSources();
    WriteText("set.toml", SetText());
    ASSERT_EQ(Run("build -q set.toml").Status, 0);
    const auto bankBefore = ReadBytes(Path("bank.bin"));

    const TCliRun again = Run("build -v set.toml");
    EXPECT_EQ(again.Status, 0) << again.Err;
    EXPECT_EQ(again.Out, "");
    // -v gives the figures kept from the first build of each ADPCM sound (not the PCM one), then the summary.
    const std::vector<std::string> lines = again.ErrLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex("a_9F: SNR [0-9.]+ dB, worst 20 ms [0-9.]+ dB, A-weighted [0-9.]+ dB")))
        << lines[0];
    EXPECT_EQ(lines[1].rfind("HELLO: SNR ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "0 converted, 3 up to date, 0 failed; 4722 bytes");

    // The same bytes written anew are no change.
    WriteBytes(Path("b.wav"), ReadBytes(Path("b.wav")));
    EXPECT_EQ(Run("build -v set.toml").Out, "");

    WriteBytes(Path("b.wav"), MakeWave8(1, 11025, TestSignal8(2100, 5)));
    const TCliRun source = Run("build -v set.toml");
    EXPECT_EQ(source.Status, 0) << source.Err;
    EXPECT_EQ(source.OutLines(),
              (std::vector<std::string>{"out/b_8P.pcm", "out/b_8P.asm", "bank.bin", "bank.h", "bank.inc"}));
    EXPECT_NE(ReadBytes(Path("bank.bin")), bankBefore);

    WriteText("set.toml", SetText("gain = -6.0\n"));
    const TCliRun option = Run("build -v set.toml");
    EXPECT_EQ(option.Status, 0) << option.Err;
    EXPECT_EQ(option.OutLines(), (std::vector<std::string>{"out/a_9F.adp", "out/a_9F.asm", "bank.bin"}));

    // An output changed or removed behind the build's back is made again.
    fs::remove(Path("out/c_9N.h"));
    const TCliRun removed = Run("build -v set.toml");
    EXPECT_EQ(removed.OutLines(),
              (std::vector<std::string>{"out/c_9N.adp", "out/c_9N.asm", "out/c_9N.h", "out/c_9N.wav"}));
    ExpectBankHolds({{"a_9F", "out/a_9F.adp"}, {"b_8P", "out/b_8P.pcm"}, {"HELLO", "out/c_9N.adp"}}, 16);
}

// A build cut off, politely or not, leaves what the next build needs to be
// right: the finished sounds are not converted again, the rest are, and the
// result is what an uninterrupted build gives.
TEST_F(BuildTest, AnInterruptedBuildIsFollowedByACorrectOne) {
    WriteBytes(Path("first.wav"), MakeWave16(1, 8000, TestSignal16(500, 1)));
    // Long enough that the signal comes while it is being converted, on a loaded machine too.
    WriteBytes(Path("long.wav"), MakeWave16(2, 44100, TestSignal16(6000000, 9)));
    WriteBytes(Path("last.wav"), MakeWave16(1, 8000, TestSignal16(500, 3)));
    WriteText("set.toml", "[set]\noutput-dir = \"out\"\nbank = \"bank.bin\"\n[defaults]\nresolution = 9\n"
                          "[[sound]]\nsource = \"first.wav\"\n[[sound]]\nsource = \"long.wav\"\n"
                          "[[sound]]\nsource = \"last.wav\"\n");
    fs::create_directory(Path("ref"));
    ASSERT_EQ(Run("convert -q --resolution 9 --output-dir ref first.wav long.wav last.wav").Status, 0);
    const struct {
        const char* Signal;
        int Status;
    } cases[] = {{"INT", 130}, {"KILL", 137}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Signal);
        fs::remove_all(Path("out"));
        const std::string script =
            "{ " + Quoted(CliPath()) +
            " build -j 1 set.toml & pid=$!\n"
            // first.wav is done and in the record's journal; then long.wav's temporaries come.
            "for i in $(seq 1 3000); do [ -s out/.set.toml.build-record.journal ] && break; sleep 0.01; done\n"
            "sleep 0.05\n"
            "for i in $(seq 1 3000); do ls out/.*.tmp >/dev/null 2>&1 && break; sleep 0.01; done\n"
            "kill -" +
            std::string(c.Signal) + " $pid; wait $pid; echo $?\n}";
        const TCliRun cut = RunShell(Dir.Folder(), script);
        EXPECT_EQ(cut.OutLines(), std::vector<std::string>{std::to_string(c.Status)});
        EXPECT_FALSE(FileExists(Path("out/long_9N.adp")));

        const TCliRun next = Run("build set.toml");
        EXPECT_EQ(next.Status, 0) << next.Err;
        EXPECT_EQ(next.ErrLines().back().rfind("2 converted, 1 up to date, 0 failed", 0), 0u) << next.Err;
        auto outputs = Outputs("out");
        EXPECT_EQ(outputs, Outputs("ref"));
        ExpectBankHolds(
            {{"first_9N", "out/first_9N.adp"}, {"long_9N", "out/long_9N.adp"}, {"last_9N", "out/last_9N.adp"}}, 1);
        EXPECT_EQ(Run("build set.toml").ErrLines().back().rfind("0 converted, 3 up to date", 0), 0u);
    }
}

// The record does not depend on how the set file is named: from its folder
// or another, relative or absolute, each build finds every sound up to date.
TEST_F(BuildTest, EverySpellingOfTheSetFileFindsItsSoundsUpToDate) {
    WriteSources();
    WriteText("set.toml", SetText());
    ASSERT_EQ(Run("build -q set.toml").Status, 0);
    const std::string cli = Quoted(CliPath());
    for (const std::string& command :
         std::vector<std::string>{"build set.toml", "build ./set.toml", "build " + Quoted(Path("set.toml")), "cd voice && " + cli + " build ../set.toml",
                                  "cd voice && " + cli + " build ../voice/../set.toml"}) {
        SCOPED_TRACE(command);
        const TCliRun run = command.starts_with("cd ") ? RunShell(Dir.Folder(), command) : Run(command);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.ErrLines(), std::vector<std::string>{"0 converted, 3 up to date, 0 failed; 4722 bytes"});
    }
}

// A build killed outright leaves its temporaries; the next build removes
// those of every file of the set whose writer is gone, as convert does, and
// nothing of a living writer.
TEST_F(BuildTest, StaleTemporariesOfTheSetsFilesAreRemoved) {
    WriteSources();
    WriteText("set.toml", SetText());
    fs::create_directory(Path("out"));
    const std::string gone = std::to_string(999999999); // above any pid_max
    const std::string living = std::to_string(::getpid());
    std::vector<std::string> stale;
    for (const std::string file : {"out/a_9F.adp", "out/c_9N.wav", "out/.set.toml.build-record", "bank.bin", "bank.h"})
        stale.push_back(FolderPart(file) + TemporaryPrefix(FileNamePart(file)) + gone + "-7.tmp");
    const std::string held = "out/" + TemporaryPrefix("a_9F.adp") + living + "-8.tmp";
    for (const std::string& name : stale) WriteBytes(Path(name), {1, 2, 3});
    WriteBytes(Path(held), {1});
    const TCliRun run = Run("build -q set.toml");
    ASSERT_EQ(run.Status, 0) << run.Err;
    for (const std::string& name : stale) EXPECT_FALSE(FileExists(Path(name))) << name;
    EXPECT_TRUE(FileExists(Path(held)));
}

// Over its budget the bank is refused with the figures, and the earlier bank
// and indexes stay as they were.
TEST_F(BuildTest, ABankOverItsBudgetFailsAndLeavesTheEarlierBank) {
    WriteSources();
    WriteText("set.toml", SetText("", "budget = 5000\n"));
    ASSERT_EQ(Run("build -q set.toml").Status, 0);
    const auto bank = ReadBytes(Path("bank.bin")), header = ReadBytes(Path("bank.h")),
               include = ReadBytes(Path("bank.inc"));

    WriteText("set.toml", SetText("", "budget = 3000\n"));
    // New bytes for b.wav make the refused bank differ from the earlier one; without them an
    // overwritten bank could pass for a kept one.
    WriteBytes(Path("b.wav"), MakeWave8(1, 11025, TestSignal8(2100, 5)));
    const TCliRun run = Run("build set.toml");
    EXPECT_EQ(run.Status, 1);
    ASSERT_FALSE(run.ErrLines().empty()) << run.Err;
    // In file order 1503 bytes pad to 1504, 2103 more end at 3607 and pad to 3616, and 1202 more
    // give 4818, which is 1818 over 3000. The sounds are listed by size, not by file order.
    EXPECT_EQ(run.ErrLines().front(),
              "bank.bin: 4818 bytes, over the budget of 3000 bytes by 1818; largest: b_8P 2103, a_9F 1503, HELLO 1202");
    EXPECT_EQ(ReadBytes(Path("bank.bin")), bank);
    EXPECT_EQ(ReadBytes(Path("bank.h")), header);
    EXPECT_EQ(ReadBytes(Path("bank.inc")), include);
}

// Mistakes stop the build before anything is written.
TEST_F(BuildTest, MistakesAreRefusedBeforeAnythingIsWritten) {
    WriteSources();
    const struct {
        const char* Name;
        std::string Text;
        int Status;
        std::string Line;
    } cases[] = {
        {"malformed", SetText("mdoe = \"best\"\n"), 2, "set.toml:12: mdoe: unknown key in [[sound]]"},
        {"options that exclude each other", SetText("format = \"pcm\"\npreview = true\n"), 2,
         "set.toml:13: preview: needs format \"adpcm\" (a PCM file is what the chip plays)"},
        {"missing source", SetText() + "[[sound]]\nsource = \"gone.wav\"\n", 1,
         "set.toml:25: source: Can't find file \"gone.wav\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteText("set.toml", c.Text);
        const TCliRun run = Run("build set.toml");
        EXPECT_EQ(run.Status, c.Status);
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
        EXPECT_EQ(run.ErrLines()[0].rfind(c.Line, 0), 0u) << run.Err;
        EXPECT_FALSE(fs::exists(Path("out")));
        EXPECT_FALSE(fs::exists(Path("bank.bin")));
    }
}

// A bank whose files would replace the set file, the build record, one
// another or a sound's binary is refused before anything is written, however
// the path is spelt and whether or not its folder exists yet.
TEST_F(BuildTest, TheBanksFilesReplaceNothingElse) {
    WriteBytes(Path("a.wav"), MakeWave16(1, 8000, TestSignal16(800, 1)));
    // As the set's paths are joined: the output folder, its separator, the name.
    const auto inOut = [](const std::string& dir, const std::string& name) {
        return Utf8FromPath(PathFromUtf8(dir) / "") + name;
    };
    struct TCase {
        std::string OutputDir, Bank, Line;
    };
    std::vector<TCase> cases = {
        {"o", "set.toml", "set.toml:3: bank: the bank \"set.toml\" would replace the set file"},
        {"o", "rom/bank.h", "set.toml:3: bank: its C index \"rom/bank.h\" would replace the bank"},
        {"o", "bank.inc", "set.toml:3: bank: its assembler index \"bank.inc\" would replace the bank"},
        {"o", "o/.set.toml.build-record",
         "set.toml:3: bank: the bank \"o/.set.toml.build-record\" would replace the build record"},
        {"o", "./o/a_8N.adp",
         "set.toml:4: source: its output \"" + inOut("o", "a_8N.adp") + "\" is also a file of the bank (line 3)"},
#ifdef _WIN32
        // One file to Windows.
        {"o.", "o/a_8N.adp",
         "set.toml:4: source: its output \"" + inOut("o.", "a_8N.adp") + "\" is also a file of the bank (line 3)"},
        {"o", "O/A_8N.ADP",
         "set.toml:4: source: its output \"" + inOut("o", "a_8N.adp") + "\" is also a file of the bank (line 3)"},
#endif
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Bank);
        const std::string text = "[set]\noutput-dir = \"" + c.OutputDir + "\"\nbank = \"" + c.Bank +
                                 "\"\n[[sound]]\nsource = \"a.wav\"\n";
        WriteText("set.toml", text);
        for (const char* args : {"build set.toml", "build --dry-run set.toml"}) {
            const TCliRun run = Run(args);
            EXPECT_EQ(run.Status, 2);
            EXPECT_EQ(run.ErrLines(), std::vector<std::string>{c.Line});
        }
        EXPECT_EQ(ReadText(Path("set.toml")), text);
        EXPECT_EQ(Dir.List(), (std::vector<std::string>{"a.wav", "set.toml"}));
    }
}

// A sound given a new name keeps its outputs: only the indexes change, and
// the build after that finds nothing to do.
TEST_F(BuildTest, RenamingASoundRewritesOnlyTheIndexes) {
    WriteBytes(Path("a.wav"), MakeWave16(1, 8000, TestSignal16(800, 1)));
    WriteBytes(Path("b.wav"), MakeWave16(1, 8000, TestSignal16(500, 2)));
    const auto set = [&](const std::string& name) {
        WriteText("set.toml", "[set]\noutput-dir = \"out\"\nbank = \"bank.bin\"\n[[sound]]\nsource = \"a.wav\"\n" +
                                  name + "[[sound]]\nsource = \"b.wav\"\n");
    };
    set("");
    ASSERT_EQ(Run("build -q set.toml").Status, 0);
    for (const char* name : {"name = \"SHOT\"\n", "name = \"BANG\"\n"}) {
        SCOPED_TRACE(name);
        set(name);
        const TCliRun renamed = Run("build -v set.toml");
        EXPECT_EQ(renamed.Status, 0) << renamed.Err;
        EXPECT_EQ(renamed.OutLines(), (std::vector<std::string>{"bank.h", "bank.inc"}));
        ASSERT_FALSE(renamed.ErrLines().empty());
        EXPECT_EQ(renamed.ErrLines().back().rfind("0 converted, 2 up to date, 0 failed; ", 0), 0u) << renamed.Err;
        // Something else due, so that the record is written: it knows the new name.
        WriteBytes(Path("b.wav"), MakeWave16(1, 8000, TestSignal16(500, static_cast<unsigned>(name[8]))));
        EXPECT_EQ(Run("build -q set.toml").Status, 0);
        EXPECT_EQ(Run("build -v set.toml").Out, "");
    }
}

// Two sets whose banks are both named bank.bin: each index has its own guard
// and size, named after the bank's path in its set.
TEST_F(BuildTest, TwoSetsBanksOfOneNameHaveIndexesOfTheirOwn) {
    WriteBytes(Path("a.wav"), MakeWave16(1, 8000, TestSignal16(800, 1)));
    WriteBytes(Path("b.wav"), MakeWave16(1, 8000, TestSignal16(500, 2)));
    for (const char* name : {"music", "sfx"}) {
        const std::string sound = name == std::string("music") ? "a" : "b";
        WriteText(std::string(name) + ".toml", std::string("[set]\noutput-dir = \"") + name + "\"\nbank = \"" + name +
                                                   "/bank.bin\"\n[[sound]]\nsource = \"" + sound + ".wav\"\n");
        ASSERT_EQ(Run(std::string("build -q ") + name + ".toml").Status, 0);
    }
    EXPECT_EQ(HeaderValues("music/bank.h"), (std::map<std::string, std::uint64_t>{{"a_8N_START", 0}, {"a_8N_LEN", 401},
                                                                                    {"MUSIC_BANK_SIZE", 401}}));
    EXPECT_EQ(HeaderValues("sfx/bank.h"), (std::map<std::string, std::uint64_t>{{"b_8N_START", 0}, {"b_8N_LEN", 251},
                                                                                  {"SFX_BANK_SIZE", 251}}));
    EXPECT_NE(ReadText(Path("music/bank.h")).find("#ifndef MUSIC_BANK_H\n"), std::string::npos);
    EXPECT_NE(ReadText(Path("sfx/bank.inc")).find("SFX_BANK_SIZE EQU 251"), std::string::npos);
}

// What is not a set file is said to be so, and read no further than a set
// file can be long: a folder, a file or device past the cap.
TEST_F(BuildTest, WhatIsNoSetFileIsSaidToBeNone) {
    fs::create_directory(Path("folder"));
    WriteText("big.toml", "[set]\noutput-dir = \"out\"\n" + std::string(4u << 20, '#') + "\n");
    const struct {
        const char* Set;
        std::string Line;
    } cases[] = {
        {"folder", "folder: is a folder, not a set file"},
        {".", ".: is a folder, not a set file"},
        {"big.toml", "big.toml: is larger than 4 MB, more than any set file holds"},
#ifndef _WIN32
        {"/dev/zero", "/dev/zero: is larger than 4 MB, more than any set file holds"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Set);
        const TCliRun run = Run(std::string("build ") + c.Set);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.ErrLines(), std::vector<std::string>{c.Line});
    }
    EXPECT_FALSE(fs::exists(Path("out")));
}

#ifndef _WIN32
// A device or a pipe as a source could be read without end, or only once:
// the build and its dry run refuse it with its line, never waiting on it.
TEST_F(BuildTest, ASourceThatIsADeviceOrAPipeIsRefusedWithoutWaiting) {
    WriteSources();
    ASSERT_EQ(::mkfifo(Path("fifo.wav").c_str(), 0600), 0);
    for (const char* source : {"/dev/zero", "fifo.wav", "/dev/stdin", "/dev/fd/3"}) {
        SCOPED_TRACE(source);
        WriteText("set.toml", SetText() + "\n[[sound]]\nsource = \"" + source + "\"\n");
        for (const char* dry : {"", "--dry-run "}) {
            const TCliRun run = RunShell(Dir.Folder(), ": | timeout -s KILL 20 " + Quoted(CliPath()) + " build " + dry +
                                                           "set.toml 3</dev/zero");
            EXPECT_EQ(run.Status, 2) << dry;
            EXPECT_EQ(run.ErrLines(),
                      std::vector<std::string>{"set.toml:26: source: \"" + std::string(source) +
                                               "\" is a device or a pipe, not a file: a set's sources are read "
                                               "again on every build"})
                << dry;
        }
    }
    EXPECT_FALSE(fs::exists(Path("out")));
}
#endif

TEST_F(BuildTest, DryRunListsWhatWouldBeConvertedAndHelpDescribesTheFile) {
    WriteSources();
    WriteText("set.toml", SetText());
    const TCliRun dry = Run("build --dry-run set.toml");
    EXPECT_EQ(dry.Status, 0) << dry.Err;
    EXPECT_EQ(dry.OutLines(), (std::vector<std::string>{"out/a_9F.adp", "out/a_9F.asm", "out/b_8P.pcm", "out/b_8P.asm",
                                                        "out/c_9N.adp", "out/c_9N.asm", "out/c_9N.h", "out/c_9N.wav"}));
    EXPECT_FALSE(fs::exists(Path("out")));
    const TCliRun help = Run("build --help");
    EXPECT_EQ(help.Status, 0);
    for (const char* text : {"[[sound]]", "output-dir", "budget", "listing-syntax", "bank.h", "--dry-run", "bank-size",
                             "placement", "banks", "bank-files", "--list-outputs", "--depfile", "--stamp"})
        EXPECT_NE(help.Out.find(text), std::string::npos) << text;
    EXPECT_EQ(help.Out.find("only db"), std::string::npos); // listings follow listing-syntax
}

// --list-outputs names exactly the files a build then writes (the record
// aside) and writes nothing itself; the dependency file makes each of them,
// and the stamp, depend on the set file, every source and the tool, with a
// space in a name spelt as make and Ninja read it.
TEST_F(BuildTest, ListedOutputsAreWhatTheBuildWritesAndTheDepfileNamesThem) {
    WriteBytes(Path("my sound.wav"), MakeWave16(1, 8000, TestSignal16(1500, 4)));
    WriteBytes(Path("b.wav"), MakeWave8(1, 11025, TestSignal8(900, 5)));
    WriteText("set.toml", "[set]\noutput-dir = \"out\"\nbank = \"rom/bank.bin\"\n"
                          "[[sound]]\nsource = \"my sound.wav\"\n[[sound]]\nsource = \"b.wav\"\npreview = true\n");
    const TCliRun listed = Run("build set.toml --list-outputs");
    ASSERT_EQ(listed.Status, 0) << listed.Err;
    EXPECT_FALSE(fs::exists(Path("out")));
    EXPECT_FALSE(fs::exists(Path("rom")));

    const TCliRun built = Run("build -q set.toml --depfile deps.d --stamp done.stamp");
    ASSERT_EQ(built.Status, 0) << built.Err;
    std::vector<std::string> written;
    for (const char* folder : {"out", "rom"})
        for (const auto& entry : fs::directory_iterator(Path(folder)))
            if (entry.path().filename().string()[0] != '.')
                written.push_back(std::string(folder) + "/" + entry.path().filename().string());
    std::vector<std::string> names = listed.OutLines();
#ifdef _WIN32
    // Listed as Windows spells them; the dependency file uses '/', which make takes everywhere.
    for (std::string& name : names) std::replace(name.begin(), name.end(), '\\', '/');
#endif
    std::sort(names.begin(), names.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(names, written);
    EXPECT_TRUE(fs::exists(Path("done.stamp")));

    const std::string deps = ReadText(Path("deps.d"));
    const std::size_t colon = deps.find(":");
    ASSERT_NE(colon, std::string::npos) << deps;
    const std::string targets = deps.substr(0, colon), inputs = deps.substr(colon);
    EXPECT_EQ(targets.rfind("done.stamp", 0), 0u) << deps;
    for (const std::string& output : names) {
        std::string spelt;
        for (char c : output) spelt += c == ' ' ? std::string("\\ ") : std::string(1, c);
        EXPECT_NE(targets.find(spelt), std::string::npos) << spelt << " in " << deps;
    }
    for (const char* input : {"set.toml", "my\\ sound.wav", "b.wav", "zovirava-cli"})
        EXPECT_NE(inputs.find(input), std::string::npos) << input << " in " << deps;

    // A failed build touches no stamp.
    fs::remove(Path("done.stamp"));
    fs::remove(Path("b.wav"));
    EXPECT_EQ(Run("build -q set.toml --stamp done.stamp").Status, 1);
    EXPECT_FALSE(fs::exists(Path("done.stamp")));
}

// The manifest of a set in fixed-size banks agrees with bank.h and with the
// bank's bytes: each sound's binary lies in the image where both say, and its
// options are those in force, under their set-file keys.
TEST_F(BuildTest, JsonManifestAgreesWithTheIndexesAndTheBank) {
    WriteSources();
    WriteText("set.toml", "[set]\noutput-dir = \"out\"\nbank = \"bank.bin\"\nbank-size = 2048\nplacement = \"pack\"\n"
                          "[defaults]\nno-listing = true\n[[sound]]\nsource = \"a.wav\"\nresolution = 9\n"
                          "[[sound]]\nsource = \"b.wav\"\nname = \"HELLO\"\nmode = \"fast\"\n"
                          "[[sound]]\nsource = \"voice/c.wav\"\nprepare = true\nmono = true\n");
    const TCliRun built = Run("build -q set.toml --json manifest.json");
    ASSERT_EQ(built.Status, 0) << built.Err;
    const std::string json = ReadText(Path("manifest.json"));
    auto values = HeaderValues("bank.h");
    const std::vector<std::uint8_t> bank = ReadBytes(Path("bank.bin"));
    EXPECT_EQ(bank.size(), values["BANK_SIZE"] * values["BANK_COUNT"]);
    const std::regex sound("\\{\"name\": \"(\\w+)\".*\"options\": \\{([^}]*)\\}, \"bytes\": (\\d+), \"bank\": (\\d+), "
                           "\"offset\": (\\d+), \"start\": (\\d+), \"length\": (\\d+), \"snr\": [0-9.]+, "
                           "\"worst-segment-snr\": [0-9.]+, \"a-weighted-snr\": [0-9.]+\\}");
    const std::map<std::string, std::string> binaries{
        {"a_9N", "out/a_9N.adp"}, {"HELLO", "out/b_8F.adp"}, {"c_8N", "out/c_8N.adp"}};
    std::map<std::string, std::string> options;
    for (std::sregex_iterator it(json.begin(), json.end(), sound), end; it != end; ++it) {
        const std::string name = (*it)[1];
        SCOPED_TRACE(name);
        ASSERT_EQ(binaries.count(name), 1u);
        options[name] = (*it)[2];
        const std::uint64_t bytes = std::stoull((*it)[3]), bankIndex = std::stoull((*it)[4]),
                            offset = std::stoull((*it)[5]), start = std::stoull((*it)[6]);
        EXPECT_EQ(bankIndex, values[name + "_BANK"]);
        EXPECT_EQ(offset, values[name + "_OFFSET"]);
        EXPECT_EQ(start, values[name + "_START"]);
        EXPECT_EQ(bytes, values[name + "_LEN"]);
        EXPECT_EQ(start, bankIndex * values["BANK_SIZE"] + offset);
        const std::vector<std::uint8_t> binary = ReadBytes(Path(binaries.at(name)));
        ASSERT_EQ(binary.size(), bytes);
        ASSERT_LE(start + bytes, bank.size());
        EXPECT_TRUE(std::equal(binary.begin(), binary.end(), bank.begin() + static_cast<std::ptrdiff_t>(start)));
    }
    ASSERT_EQ(options.size(), 3u) << json;
    EXPECT_NE(options["a_9N"].find("\"resolution\": 9"), std::string::npos) << options["a_9N"];
    EXPECT_NE(options["HELLO"].find("\"mode\": \"fast\""), std::string::npos) << options["HELLO"];
    EXPECT_NE(options["c_8N"].find("\"mono\": true"), std::string::npos) << options["c_8N"];
    EXPECT_NE(json.find("\"banks\": [\n    {\"index\": 0, \"size\": 2048, \"used\": "), std::string::npos) << json;
    if (RunShell(Dir.Folder(), "command -v python3").Status == 0) {
        const TCliRun parsed = RunShell(Dir.Folder(), "python3 -c 'import json; json.load(open(\"manifest.json\"))'");
        EXPECT_EQ(parsed.Status, 0) << parsed.Err;
    }
}

} // namespace
