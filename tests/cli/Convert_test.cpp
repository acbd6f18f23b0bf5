/*
 * Runs the convert command, and for exit status and messages the other commands too, and checks
 * what is printed and what lands on disk. Most of the checking compares two runs that must agree:
 * one job against several, a dry run against a real one, a shared output name against a run of the
 * later file alone. Sources and folders are made first, then Run starts the program and waits for
 * it to end, so the results can be read back at once.
 */
#include <filesystem>
#include <map>

#include "cli/CliSignals.h"
#include "cli/CliTest.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::vector<std::uint8_t>> FolderContents(const std::string& folder) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadBytes(entry.path().string());
    return files;
}

// The search goes on behind the inserted text, so a replacement that contains from is not replaced
// again. from must not be empty, because an empty string is found at every position and the loop
// would not end.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class ConvertTest : public CliTest {
protected:
    void WriteSources() {
        WriteBytes(Path("a.wav"), MakeWave16(1, 16000, TestSignal16(1500, 1)));
        WriteBytes(Path("b.wav"), MakeWave8(2, 8000, TestSignal8(1200, 2)));
        WriteBytes(Path("c.wav"), MakeWave16(2, 22050, TestSignal16(900, 3)));
        // Same base name as a.wav: both write a_*.adp, and the later one must win.
        WriteBytes(Path("a.sam"), TestSignal8(700, 4));
        // A width the loader refuses: its message must come out in its place.
        WriteBytes(Path("wide.wav"), MakeWave(1, 8000, 24, std::vector<std::uint8_t>(300, 7)));
    }
};

TEST_F(ConvertTest, ParallelJobsWriteWhatASequentialRunWrites) {
    WriteSources();
    const char* settings[] = {"--resolution 8 --mode normal --preview", "--resolution 9 --mode fast --preview",
                              "--format pcm --resolution 8"};
    for (const char* setting : settings) {
        SCOPED_TRACE(setting);
        fs::remove_all(Path("seq"));
        fs::remove_all(Path("par"));
        fs::create_directory(Path("seq"));
        fs::create_directory(Path("par"));
        // -v puts the written paths on stdout, so the comparison below also covers the order in
        // which they are reported.
        const std::string files = " a.wav b.wav wide.wav c.wav a.sam -v ";
        const TCliRun sequential = Run(std::string("convert") + files + setting + " -j 1 --output-dir seq");
        const TCliRun parallel = Run(std::string("convert") + files + setting + " -j 2 --output-dir par");

        EXPECT_EQ(sequential.Status, 1); // wide.wav fails
        EXPECT_EQ(parallel.Status, sequential.Status);
        // Apart from the job count the two runs differ in nothing but the folder name, so once
        // that is swapped the messages must match to the byte, even when a later file finishes
        // first.
        EXPECT_EQ(parallel.Err, Replaced(sequential.Err, "seq/", "par/")); // the warning names a.sam's outputs
        EXPECT_EQ(parallel.Out, Replaced(sequential.Out, "seq/", "par/"));
        EXPECT_NE(sequential.Err.find("wide.wav: The bits per sample must be 16 or 8 bits."), std::string::npos);
        const auto seq = FolderContents(Path("seq"));
        // Guards against two equally empty folders. The smallest case is pcm at resolution 8: a, b
        // and c each give a .pcm and an .asm, a.sam shares the names of a.wav and wide.wav gives
        // nothing, so 3 * 2 = 6.
        EXPECT_GE(seq.size(), 6u);
        EXPECT_EQ(FolderContents(Path("par")), seq);
    }
}

TEST_F(ConvertTest, SharedOutputNamesKeepTheInputOrderWhateverTheJobs) {
    // Same base name: both write a_8N.adp, and the later one must win, as in
    // one run of the window.
    WriteSources();
    fs::create_directory(Path("solo"));
    ASSERT_EQ(Run("convert a.sam --output-dir solo").Status, 0);
    for (const char* jobs : {"-j 1", "-j 2", "-j 4"}) {
        SCOPED_TRACE(jobs);
        fs::remove_all(Path("out"));
        fs::create_directory(Path("out"));
        // a.sam comes after two longer files, so with several jobs it can finish first and would
        // lose to a.wav if outputs were put down in the order of finishing.
        ASSERT_EQ(Run(std::string("convert a.wav b.wav a.sam --output-dir out ") + jobs).Status, 0);
        EXPECT_EQ(ReadBytes(Path("out/a_8N.adp")), ReadBytes(Path("solo/a_8N.adp")));
    }
}

// What --dry-run prints is what -v then lists and what lands on disk.
TEST_F(ConvertTest, DryRunPrintsThePathsThatARunWrites) {
    fs::create_directory(Path("snd"));
    fs::create_directory(Path("out"));
    WriteBytes(Path("snd/voice.wav"), MakeWave16(1, 8000, TestSignal16(300, 5)));
    // The upper-case source shows that the preview copies the case of the extension: VOICE.WAV
    // gives VOICE_9N.WAV, while the stream keeps .adp.
    WriteBytes(Path("VOICE.WAV"), MakeWave8(1, 8000, TestSignal8(300, 6)));
    // Paths stand in the order the program prints them. Without --output-dir they lie beside the
    // source, and a listing is expected for pcm at resolution 8 but not at 9.
    struct TCase {
        const char* Args;
        std::vector<std::string> Paths;
    } cases[] = {
        {"snd/voice.wav", {"snd/voice_8N.adp", "snd/voice_8N.asm"}},
        {"snd/voice.wav --output-dir out --preview --mode fast",
         {"out/voice_8F.adp", "out/voice_8F.asm", "out/voice_8F.wav"}},
        {"VOICE.WAV --resolution 9 --preview --no-listing", {"VOICE_9N.adp", "VOICE_9N.WAV"}},
        {"snd/voice.wav --output-dir out/ --format pcm", {"out/voice_8P.pcm", "out/voice_8P.asm"}},
        {"snd/voice.wav --format pcm --resolution 9", {"snd/voice_9P.pcm"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args);
        const auto before = Dir.List();
        const TCliRun dry = Run(std::string("convert --dry-run ") + c.Args);
        EXPECT_EQ(dry.Status, 0);
        EXPECT_EQ(dry.OutLines(), c.Paths);
        EXPECT_EQ(Dir.List(), before);
        for (const std::string& path : c.Paths) EXPECT_FALSE(FileExists(Path(path))) << path;

        const TCliRun real = Run(std::string("convert -v ") + c.Args);
        EXPECT_EQ(real.Status, 0) << real.Err;
        EXPECT_EQ(real.OutLines(), c.Paths);
        for (const std::string& path : c.Paths) {
            EXPECT_TRUE(FileExists(Path(path))) << path;
            // Puts the folder back as it was, so that a later case cannot find a file left by this
            // one.
            fs::remove(Path(path));
        }
    }
}

TEST_F(ConvertTest, ExitStatusAndMessages) {
    WriteBytes(Path("good.wav"), MakeWave16(1, 8000, TestSignal16(400, 7)));
    WriteBytes(Path("wide.wav"), MakeWave(1, 8000, 24, std::vector<std::uint8_t>(300, 7)));
    // The name has no resolution suffix such as _8N, so decode has to be told the resolution; one
    // of the cases relies on that.
    WriteBytes(Path("plain.adp"), {0x00, 0x08});
    WriteBytes(Path("empty.wav"), MakeWave16(1, 8000, {}));
    fs::create_directory(Path("out"));
    // Status 2 means the command line was refused, 1 that at least one file could not be handled.
    // For outputs that cannot be created the cases use a path below a device or below a regular
    // file, which fails for root as well; a folder without write permission would not.
    struct TCase {
        const char* Args;
        int Status;
        std::vector<std::string> ErrLines; // exactly these, in this order; empty: not checked
        const char* ErrPart;               // must occur in stderr when set
    } cases[] = {
        {"convert missing.wav", 1, {"Can't find file \"missing.wav\".", "0 converted, 1 failed"}, nullptr},
        {"convert good.wav missing.wav --output-dir out",
         1,
         {"Can't find file \"missing.wav\".", "1 converted, 1 failed"},
         nullptr},
        {"convert good.wav --output-dir /dev/full/x",
         1,
         {"good.wav: Can't creat file \"/dev/full/x/good_8N.adp\".", "0 converted, 1 failed"},
         nullptr},
        {"convert good.wav --output-dir good.wav/sub",
         1,
         {"good.wav: Can't creat file \"good.wav/sub/good_8N.adp\".", "0 converted, 1 failed"},
         nullptr},
        {"convert good.wav --format pcm --output-dir /dev/full/x",
         1,
         {"good.wav: Can't creat file \"/dev/full/x/good_8P.pcm\".", "0 converted, 1 failed"},
         nullptr},
        {"convert wide.wav good.wav --output-dir out",
         1,
         {"wide.wav: The bits per sample must be 16 or 8 bits. It has 24. Tick \"Preparation\" in the window or give "
          "--prepare on the command line to convert it.",
          "1 converted, 1 failed"},
         nullptr},
        {"convert -q good.wav --output-dir out", 0, {}, nullptr},
        {"convert good.wav --output-dir out", 0, {"1 converted, 0 failed"}, nullptr},
        {"convert --resolution 7 good.wav", 2, {}, "--resolution"},
        {"convert --mode slow good.wav", 2, {}, "--mode"},
        {"convert --format mp3 good.wav", 2, {}, "--format"},
        {"convert -j 0 good.wav", 2, {}, "-j"},
        {"convert --bogus good.wav", 2, {}, "--bogus"},
        {"convert", 2, {}, "FILE"},
        {"convert --output-dir '' good.wav", 2, {}, "--output-dir"},
        {"convert --report --format pcm good.wav", 2, {}, "--report"},
        {"convert -q -v good.wav", 2, {}, nullptr},
        {"", 2, {}, "subcommand"},
        {"decode plain.adp -o x.wav", 2, {}, "--resolution"},
        {"decode plain.adp --resolution 8", 2, {}, "--output"},
        {"decode missing_8N.adp -o x.wav", 1, {"Can't find file \"missing_8N.adp\"."}, nullptr},
        {"compare good.wav", 2, {}, "B"},
        {"compare good.wav missing.wav", 1, {"Can't find file \"missing.wav\"."}, nullptr},
        {"compare good.wav empty.wav", 1, {"\"empty.wav\" holds no samples to compare."}, nullptr},
        {"info good.wav missing.wav", 1, {"Can't find file \"missing.wav\"."}, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args);
        const TCliRun run = Run(c.Args);
        EXPECT_EQ(run.Status, c.Status) << run.Err;
        if (!c.ErrLines.empty()) {
            EXPECT_EQ(run.ErrLines(), c.ErrLines);
        }
        if (c.ErrPart) {
            EXPECT_NE(run.Err.find(c.ErrPart), std::string::npos) << run.Err;
        }
        // Success with no expected lines must be silent, which is what the -q case asks. For
        // failures an empty list just means that the text is left open.
        if (c.Status == 0 && c.ErrLines.empty()) {
            EXPECT_EQ(run.Err, "");
        }
        // Not a terminal: no progress display.
        EXPECT_EQ(run.Err.find('\r'), std::string::npos);
    }
    // Covers the decode cases together: each one fails, so none may have left its output.
    EXPECT_FALSE(FileExists(Path("x.wav")));
}

TEST_F(ConvertTest, HelpAndVersion) {
    const TCliRun help = Run("--help");
    EXPECT_EQ(help.Status, 0);
    for (const char* command : {"info", "convert", "decode", "compare"})
        EXPECT_NE(help.Out.find(command), std::string::npos) << command;
    const TCliRun convertHelp = Run("convert --help");
    EXPECT_EQ(convertHelp.Status, 0);
    for (const char* option : {"--format", "--resolution", "--mode", "--output-dir", "--no-listing", "--preview",
                               "--jobs", "--dry-run", "--report", "--quiet", "--verbose"})
        EXPECT_NE(convertHelp.Out.find(option), std::string::npos) << option;
    const TCliRun version = Run("--version");
    EXPECT_EQ(version.Status, 0);
    // The whole of stdout is compared, so the version line must end in one line break and nothing
    // may follow it.
    EXPECT_EQ(version.Out, std::string("zovirava-cli ") + ZOVIRAVA_VERSION + "\n");
}

} // namespace

namespace {

// A terminal gets the status line; -q silences it.
TEST_F(ConvertTest, ProgressOnlyOnATerminal) {
    if (std::system("command -v script >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no script(1) to give the program a terminal";
    WriteBytes(Path("t.wav"), MakeWave16(1, 8000, TestSignal16(2000, 9)));
    fs::create_directory(Path("out"));
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "-q" : "default");
        // script runs the program on a pseudo-terminal and copies what it shows.
        const std::string inner = Quoted(CliPath()) + (quiet ? " convert -q" : " convert") + " t.wav --output-dir out";
        // -e hands on the program's own exit status, so Status tells about the program and not
        // about script. Both of its output streams reach the pseudo-terminal, so a line written to
        // stderr is found in run.Out too.
        const TCliRun run = RunShell(Dir.Folder(), "script -qefc " + Quoted(inner) + " /dev/null");
        EXPECT_EQ(run.Status, 0);
        const bool shown = run.Out.find("[0/1] t.wav 0%") != std::string::npos;
        EXPECT_EQ(shown, !quiet) << run.Out;
    }
}

} // namespace
