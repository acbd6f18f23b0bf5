// Sources, output names and files set up to break a run: each must fail that
// file with a clear one-line message, or work, and never hang or crash.
#include <filesystem>
#include <sys/stat.h>

#include "cli/CliSignals.h"
#include "cli/CliTest.h"

namespace fs = std::filesystem;

namespace {

// Drives the command-line program as a child process against awkward files and folders, then
// checks exit status, exact messages and what is left on disk. Tests lay out their inputs with the
// fixture's helpers and start the program through Run, or through Bash when the case needs shell
// limits, background jobs or process substitution. Limits set inside such a script bind that shell
// and its children only, so the test process can still write large inputs. Many checks compare
// whole messages, so a changed wording in the program fails them.
class HostileTest : public CliTest {
protected:
    std::string Cli() const { return Quoted(CliPath()); }
    // Runs a bash script line in the test's folder.
    TCliRun Bash(const std::string& script) const { return RunShell(Dir.Folder(), "bash -c " + Quoted(script)); }
    // The content is wave data whatever extension the name has, which lets a test make "x.adp" or
    // "y.asm" as a source. The sign flips every 40 samples: 0 to 39 are -9000, 40 to 79 are 9000,
    // so a period is 80 samples, or 200 Hz at 16000 Hz.
    void WriteSquare(const std::string& name, std::size_t count = 4000) {
        std::vector<std::int16_t> samples(count);
        for (std::size_t i = 0; i < count; ++i) samples[i] = (i / 40) % 2 ? 9000 : -9000;
        WriteBytes(Path(name), MakeWave16(1, 16000, samples));
    }
    // Lists hidden names and folders too, so a leftover temporary shows up in comparisons. The
    // order of directory_iterator is unspecified, hence the sort before comparing with a fixed
    // list.
    std::vector<std::string> Files(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Path(folder)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(HostileTest, AFailedWriteThroughALinkKeepsTheFileItPointsTo) {
    WriteSquare("big.wav", 60000); // a 30,000-byte stream
    fs::create_directory(Path("full"));
    fs::create_directory(Path("lnk"));
    // A size and a filler unlike the new stream's, so truncating the target or overwriting part of
    // it would show in the byte comparison.
    const std::vector<std::uint8_t> earlier(90000, 0x5A);
    WriteBytes(Path("full/big_8N.adp"), earlier);
    // A relative link target is resolved from the link's own folder: lnk/../full, not from the
    // test's folder.
    fs::create_symlink("../full/big_8N.adp", Path("lnk/big_8N.adp"));
    // Files may grow to 20 KB only: the new stream cannot be written.
    const TCliRun run =
        Bash("trap '' XFSZ; ulimit -f 20; " + Cli() + " convert -v --no-listing --output-dir lnk big.wav");
    // Ignoring XFSZ is inherited by the program, so a write past the limit returns an error
    // instead of killing the process. The status is therefore the program's own 1, not that of a
    // death by signal.
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("it was not saved"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(fs::is_symlink(Path("lnk/big_8N.adp")));
    EXPECT_EQ(ReadBytes(Path("full/big_8N.adp")), earlier);
    // A temporary left beside the link's target would be a second name here.
    EXPECT_EQ(Files("full"), std::vector<std::string>{"big_8N.adp"});

    // Without the limit the target is replaced and the link stays.
    ASSERT_EQ(Run("convert -q --no-listing --output-dir lnk big.wav").Status, 0);
    EXPECT_TRUE(fs::is_symlink(Path("lnk/big_8N.adp")));
    // 60,000 samples at half a byte each are 30,000 bytes, and the file has one more; 90,000 would
    // mean the earlier content is still there.
    EXPECT_EQ(ReadBytes(Path("full/big_8N.adp")).size(), 30001u);
}

TEST_F(HostileTest, AListingThatFailsBesideAKeptStreamIsSaidOnTheCommandLine) {
    WriteSquare("x.wav");
    // A folder of that name blocks the listing even for the superuser, whom read-only permissions
    // would not stop.
    fs::create_directories(Path("o/x_8N.asm")); // a folder where the listing should go
    const TCliRun run = Run("convert -q --c-array --output-dir o x.wav");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.ErrLines(), (std::vector<std::string>{"x.wav: Can't creat file \"o/x_8N.asm\".",
                                                        "x.wav: listing and C header not written"}));
    // The failed listing makes the status 1 but does not take the finished binary with it; the
    // header, which goes with the listing, is left out.
    EXPECT_TRUE(FileExists(Path("o/x_8N.adp")));
    EXPECT_FALSE(FileExists(Path("o/x_8N.h")));
}

TEST_F(HostileTest, RunningOutOfMemoryFailsThatFileAndTheRunGoesOn) {
    // 16 M samples (32 MB). "Best Mode" keeps the file in a scratch file, but
    // its search holds cost rows for up to 768 samples (24 MB): more than the
    // smaller limit below leaves, while a 200-sample file needs a quarter of
    // that. The block-wise modes and compare need a few MB under the larger.
    const std::size_t count = 16u << 20;
    std::vector<std::int16_t> samples(count);
    // The subtraction wraps in unsigned arithmetic and the cast brings it back: i = 1 gives 37 -
    // 10000, stored as -9963. Values run from -10000 to 9999.
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>((i * 37) % 20000 - 10000);
    WriteBytes(Path("long.wav"), MakeWave16(1, 44100, samples));
    // clear() alone keeps the capacity; shrink_to_fit() asks for the 32 MB back before the child
    // processes start.
    samples.clear();
    samples.shrink_to_fit();
    WriteSquare("short.wav", 200);
    fs::create_directory(Path("out"));
    // ulimit -v counts KiB of address space, not memory in use. A sanitizer reserves far more than
    // that at start, so --version serves as a probe before any result is judged.
    if (Bash("ulimit -v 30000; " + Cli() + " --version").Status != 0)
        GTEST_SKIP() << "the program cannot start under a memory limit here (sanitizer build)";

    // The long file comes first and there is one job, so the short file's output shows that the
    // run went on after the failure. A hang would end in timeout's status 124, not 1.
    const TCliRun best =
        Bash("ulimit -v 30000; timeout 120 " + Cli() +
             " convert -q -j 1 --resolution 9 --mode best --preview --output-dir out long.wav short.wav");
    EXPECT_EQ(best.Status, 1);
    EXPECT_EQ(best.Err, "Not enough memory to convert \"long.wav\".\n");
    EXPECT_FALSE(FileExists(Path("out/long_9B.adp")));
    EXPECT_TRUE(FileExists(Path("out/short_9B.adp")));
    for (const std::string& name : Files("out")) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;

    const TCliRun fast = Bash("ulimit -v 120000; " + Cli() +
                              " convert -q --resolution 9 --mode fast --preview --report --output-dir out long.wav");
    EXPECT_EQ(fast.Status, 0) << fast.Err;
    EXPECT_TRUE(FileExists(Path("out/long_9F.wav")));
    const TCliRun compare = Bash("ulimit -v 120000; " + Cli() + " compare long.wav out/long_9F.wav");
    EXPECT_EQ(compare.Status, 0) << compare.Err;
    // Takes the report from "SNR" up to "; worst 20 ms ", the part that compare prints as its
    // whole output. Without "SNR" the outer substr would throw std::out_of_range and fail the
    // test.
    const std::string report = fast.Out.substr(fast.Out.find("SNR"));
    EXPECT_EQ(compare.Out, report.substr(0, report.find("; worst 20 ms ")) + "\n");
}

#ifndef _WIN32 // no FIFOs in a Windows folder
TEST_F(HostileTest, AnOutputThatIsAFifoNeverHangs) {
    WriteSquare("square.wav");
    fs::create_directory(Path("d"));
    // Opening a FIFO for writing normally blocks until someone opens it for reading. With no
    // reader the program has to give up by itself; timeout would otherwise return 124.
    ASSERT_EQ(::mkfifo(Path("d/square_8N.adp").c_str(), 0600), 0);
    const TCliRun lonely = RunShell(Dir.Folder(), "timeout 10 " + Cli() + " convert -q --output-dir d square.wav");
    EXPECT_EQ(lonely.Status, 1);
    EXPECT_EQ(lonely.Err, "square.wav: Can't creat file \"d/square_8N.adp\".\n");

    // With a reader the stream goes through the FIFO as through a device.
    const TCliRun read = Bash("cat d/square_8N.adp > got.adp & sleep 0.3; timeout 10 " + Cli() +
                              " convert -q --no-listing --output-dir d square.wav; s=$?; wait; exit $s");
    // The script saves the converter's status in s because wait replaces $?, and it waits so that
    // cat has finished got.adp before it is read below. The short sleep gives cat time to open its
    // end first.
    EXPECT_EQ(read.Status, 0) << read.Err;
    // The output folder is not created for the user: the same command fails first and works once
    // the folder exists.
    ASSERT_EQ(Run("convert -q --no-listing --output-dir e square.wav").Status, 1); // e is missing
    fs::create_directory(Path("e"));
    ASSERT_EQ(Run("convert -q --no-listing --output-dir e square.wav").Status, 0);
    EXPECT_EQ(ReadBytes(Path("got.adp")), ReadBytes(Path("e/square_8N.adp")));
}
#endif

TEST_F(HostileTest, PipesAreReadToTheirEnd) {
    WriteSquare("x.wav");
    ASSERT_EQ(Run("convert -q --preview --output-dir file x.wav").Status, 1); // no such folder
    fs::create_directory(Path("file"));
    fs::create_directory(Path("pipe"));
    ASSERT_EQ(Run("convert -q --preview --output-dir file x.wav").Status, 0);
    const TCliRun piped = Bash("cat x.wav | " + Cli() + " convert -q --output-dir pipe /dev/stdin");
    ASSERT_EQ(piped.Status, 0) << piped.Err;
    // "stdin" less its last four letters names the outputs.
    EXPECT_EQ(ReadBytes(Path("pipe/s_8N.adp")), ReadBytes(Path("file/x_8N.adp")));
    // <(...) is a bash feature that passes a /dev/fd path. The shell picks the descriptor number,
    // so the output's name is not known here and the loop below goes by extension.
    const TCliRun substituted = Bash(Cli() + " convert -q --preview --output-dir pipe <(cat x.wav)");
    ASSERT_EQ(substituted.Status, 0) << substituted.Err;
    for (const auto& entry : fs::directory_iterator(Path("pipe")))
        if (entry.path().extension() == ".adp") {
            EXPECT_EQ(ReadBytes(entry.path().string()), ReadBytes(Path("file/x_8N.adp"))) << entry.path();
        }

    const TCliRun info = Bash("cat x.wav | " + Cli() + " info /dev/stdin");
    const TCliRun direct = Run("info x.wav");
    EXPECT_EQ(info.Status, 0);
    // 4000 samples of two bytes are 8000 bytes; the piped source must report the same length
    // although a pipe has no size to ask for.
    EXPECT_NE(direct.Out.find("8000 bytes"), std::string::npos) << direct.Out;
    EXPECT_NE(info.Out.find("8000 bytes"), std::string::npos) << info.Out;
    // Beside /dev/stdin is no place for outputs.
    const TCliRun beside = Bash("cat x.wav | " + Cli() + " convert -q /dev/stdin");
    EXPECT_EQ(beside.Status, 1);
    EXPECT_NE(beside.Err.find("--output-dir"), std::string::npos) << beside.Err;
}

TEST_F(HostileTest, TwoOutputsOfOneFileWithTheSameNameRefuseThatFile) {
    // The preview keeps the source's extension, so x.adp gives a preview x_8N.adp, which is also
    // the binary's name; y.asm collides with its listing in the same way.
    WriteSquare("x.adp");
    WriteSquare("y.asm");
    WriteSquare("fine.wav");
    fs::create_directory(Path("o"));
    const TCliRun run = Run("convert -v --preview --output-dir o x.adp y.asm fine.wav");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.ErrLines(), (std::vector<std::string>{
                                  "Can't convert \"x.adp\": its preview and its binary would both be \"o/x_8N.adp\".",
                                  "Can't convert \"y.asm\": its preview and its listing would both be \"o/y_8N.asm\".",
                                  "1 converted, 2 failed"}));
    // A refused source leaves none of its outputs, not even those whose names do not collide.
    EXPECT_EQ(Files("o"), (std::vector<std::string>{"fine_8N.adp", "fine_8N.asm", "fine_8N.wav"}));
    const TCliRun dry = Run("convert --dry-run --preview --output-dir o x.adp");
    EXPECT_EQ(dry.Status, 1);
    EXPECT_NE(dry.Err.find("would both be"), std::string::npos);
}

TEST_F(HostileTest, NamesTooLongOrFoldersMissingAreRefusedUpFront) {
    // 251 letters and ".wav" make 255 bytes, the longest name common Linux file systems take. The
    // source can exist, but "_8N.adp" adds 7 and makes 258.
    const std::string name(251, 'n');
    WriteSquare(name + ".wav");
    WriteSquare("x.wav");
    fs::create_directory(Path("o"));
    const TCliRun run = Run("convert -q --output-dir o " + name + ".wav");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, name + ".wav: Can't creat file \"o/" + name + "_8N.adp\".\n");
    WriteBytes(Path("plain"), {1});
    // A name too long, a folder that is missing and a plain file in place of a folder. The
    // std::string wrappers give the list one element type, which its deduction needs.
    for (const std::string& args : {"--output-dir o " + name + ".wav", std::string("--output-dir missing x.wav"),
                                    std::string("--output-dir plain x.wav")}) {
        SCOPED_TRACE(args);
        const TCliRun dry = Run("convert --dry-run " + args);
        EXPECT_EQ(dry.Status, 1);
        EXPECT_NE(dry.Err.find("Can't creat file"), std::string::npos) << dry.Err;
    }
    // The counterpart: an ordinary name and folder pass the dry run, so the refusals above come
    // from their arguments.
    EXPECT_EQ(Run("convert --dry-run --output-dir o x.wav").Status, 0);
}

TEST_F(HostileTest, ControlCharactersAreEscapedAndKeptOutOfTheListing) {
    WriteSquare("a\nb.wav");
    const TCliRun run = Run("convert -q " + Quoted("a\nb.wav") + " " + Quoted("gone\tx.wav"));
    EXPECT_EQ(run.Status, 1);
    // ErrLines would split a raw newline into an extra entry, so two entries show that the name
    // was escaped.
    EXPECT_EQ(run.ErrLines(),
              (std::vector<std::string>{
                  "Can't convert \"a\\nb.wav\": the listing's label \"a\\nb_8N.asm\" would hold a control character.",
                  "Can't find file \"gone\\tx.wav\"."}));
    EXPECT_EQ(Dir.List(), std::vector<std::string>{"a\nb.wav"});
    // Without a listing there is no label, and the stream is written.
    EXPECT_EQ(Run("convert -q --no-listing " + Quoted("a\nb.wav")).Status, 0);
    EXPECT_TRUE(FileExists(Path("a\nb_8N.adp")));
}

TEST_F(HostileTest, DecodeAndCompareSayWhatIsSurprising) {
    WriteSquare("s.wav");
    ASSERT_EQ(Run("convert -q --no-listing s.wav").Status, 0);
    ASSERT_EQ(Run("convert -q --no-listing --resolution 9 s.wav").Status, 0);
    std::vector<std::uint8_t> stream = ReadBytes(Path("s_8N.adp"));
    ASSERT_EQ(Run("decode s_8N.adp -o plain.wav").Status, 0);

    // The second copy lies wholly behind the first one's end marker, so the warning counts exactly
    // stream.size() bytes and the wave equals that of the single stream.
    std::vector<std::uint8_t> twice = stream;
    twice.insert(twice.end(), stream.begin(), stream.end());
    WriteBytes(Path("twice_8N.adp"), twice);
    const TCliRun run = Run("decode twice_8N.adp -o twice.wav");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "twice_8N.adp: warning: " + std::to_string(stream.size()) +
                           " bytes follow the end marker and were not decoded\n");
    EXPECT_EQ(ReadBytes(Path("twice.wav")), ReadBytes(Path("plain.wav")));

    const TCliRun asEight = Run("decode --resolution 8 s_9N.adp -o eight.wav");
    EXPECT_NE(asEight.Err.find("0x81"), std::string::npos) << asEight.Err;

    const TCliRun toStdout = Run("decode s_8N.adp -o -");
    EXPECT_EQ(toStdout.Status, 0);
    // Any message mixed into standard output would break this byte comparison with the wave
    // written to a file.
    EXPECT_EQ(std::vector<std::uint8_t>(toStdout.Out.begin(), toStdout.Out.end()), ReadBytes(Path("plain.wav")));
    EXPECT_FALSE(FileExists(Path("-")));

    const TCliRun compare = Run("compare s.wav plain.wav");
    EXPECT_EQ(compare.Status, 0);
    // The source was written at 16000 Hz, while the wave decoded without --rate carries 8000 Hz.
    // The difference is a warning only, and the status stays 0.
    EXPECT_EQ(compare.Err, "warning: the sample rates differ: A has 16000 Hz, B has 8000 Hz\n");
    EXPECT_EQ(Run("compare s.wav s.wav").Err, "");
}

} // namespace
