/*
 * Runs whole PCM conversions over real files in a temporary folder and compares the written bytes,
 * the listings, the messages and the order of host calls. Sources are built by the wave helpers,
 * added to the playlist and converted by one call of the run, which reports to a recording host.
 * Resolution 8 gives framed unsigned bytes with an optional listing; resolution 9 gives a 16-bit
 * wave without one. Tests that loop over cases share one fixture, so they must reset the playlist
 * and whatever recorded state they compare exactly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "audio/WaveHeader.h"
#include "base/OutputFile.h"
#include "base/Paths.h"
#include "core/messages/Messages.h"
#include "core/run/Playlist.h"
#include "core/run/RunConversion.h"
#include "support/RecordingHost.h"
#include "support/TestFiles.h"
#include "support/WaveFixtures.h"
#include "writers/AsmListing.h"

namespace {

const std::string kEmptyPlaylist = "Please Drag a sound file to the \"File List\".";

// Host is built from Settings and so has to follow it in the declarations. The folder, settings
// and recorded calls last for one test, not for one case of a table.
class PcmRunTest : public ::testing::Test {
public:
    TTempDir Dir;
    TConversionSettings Settings;
    TRecordingHost Host{Settings};
    TPlaylist Playlist;

    // Default settings plan ADPCM names, so the format has to be switched before anything runs.
    void SetUp() override { Settings.Format = TOutputFormat::Pcm; }

    // Gives back the entry inside the playlist, so a test can still change it, for instance
    // uncheck it, before the run.
    TPlaylistEntry& Add(const std::string& name, const TBytes& bytes) {
        WriteBytes(Dir.File(name), bytes);
        return AppendPlaylistEntry(Playlist, name, Dir.File(name));
    }
    void Run() { RunConversion(Settings, Playlist, Host); }
    TBytes Output(const std::string& name) const { return ReadBytes(Dir.File(name)); }
    bool Exists(const std::string& name) const { return FileExists(Dir.File(name)); }
};

// Adds the frame alone: 0x80 in front, 0x00 0xFF behind. Callers pass samples already converted,
// with 0 already raised to 1.
TBytes Pcm(const TBytes& samples) { return Concat({TBytes{0x80}, samples, TBytes{0x00, 0xFF}}); }

// The 16-bit wave of the resolution-9 branch.
TBytes Wave9(std::uint16_t channels, std::uint32_t rate, const std::vector<std::int16_t>& samples) {
    // The header's data size is counted in bytes, two per sample. The low seven bits of the
    // samples are not cleared here; callers pass the values expected in the file.
    const TBytes data = Samples16Bytes(samples);
    return Concat({CanonicalHeaderBytes(1, channels, rate, 16, static_cast<std::uint32_t>(data.size())), data});
}

// A 16-bit sample gives its high byte plus 128: 256 becomes 0x81, -1 becomes 0x7F. A result of 0
// is written as 1, so -32768 gives 0x01, as does an 8-bit 0x00. Raw signed bytes are shifted by
// 128 in the same way.
TEST_F(PcmRunTest, ResolutionEightGivesFramedUnsignedBytesAndTheirListing) {
    // Damaged sizes are tolerated: a lone last byte of 16-bit data is dropped, and a header
    // promising 100 bytes with three present converts those three. Channels stay interleaved.
    struct {
        const char* Name;
        TBytes Source;
        TBytes Expected;
    } const cases[] = {
        {"16-bit edge samples",
         MakeWave16(1, 8000, {0, 255, 256, -1, -32768, 32767}),
         {0x80, 0x80, 0x80, 0x81, 0x7F, 0x01, 0xFF, 0x00, 0xFF}},
        {"8-bit bytes", MakeWave8(1, 8000, {0x00, 0x80, 0xFF}), {0x80, 0x01, 0x80, 0xFF, 0x00, 0xFF}},
        {"no data", MakeWave8(1, 8000, {}), {0x80, 0x00, 0xFF}},
        {"odd 16-bit data size", MakeWave(1, 8000, 16, {0x00, 0x12, 0x00, 0x34, 0x56}), Pcm({0x92, 0xB4})},
        {"stereo 16-bit", MakeWave16(2, 8000, {0x1000, -0x1000, 0x2000, -0x2000}), Pcm({0x90, 0x70, 0xA0, 0x60})},
        {"raw signed bytes", TBytes{0x00, 0x80, 0xFF, 0x7F, 0x01}, Pcm({0x80, 0x01, 0x7F, 0xFF, 0x81})},
        {"data shorter than its size", Concat({CanonicalHeaderBytes(1, 8000, 8000, 8, 100), TBytes{5, 6, 0}}),
         Pcm({5, 6, 1})},
        {"LIST before the 16-bit data",
         RiffWave({Chunk("fmt ", FmtBody(1, 1, 8000, 16)), Chunk("LIST", TBytes(9, 'i')),
                   Chunk("data", Samples16Bytes({0x7F00, -0x7F00}))}),
         Pcm({0xFF, 0x01})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh playlist makes the run convert this case's source alone; src.wav and its outputs
        // are overwritten each time.
        Playlist = TPlaylist{};
        Host.Messages.clear();
        Host.Progress.clear();
        Add("src.wav", c.Source);
        Run();
        EXPECT_TRUE(Host.Messages.empty());
        EXPECT_EQ(Output("src_8P.pcm"), c.Expected);
        // Built with the writer's own formatter, this shows that the listing covers the framed
        // bytes and carries the bare file name, not that its layout is right.
        EXPECT_EQ(ReadText(Dir.File("src_8P.asm")), FormatAsmListing(c.Expected, "src_8P.asm"));
        // Has to end the test when nothing was recorded, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(Host.Progress.empty());
        EXPECT_EQ(Host.Progress.back(), 100);
    }
}

// Without samples the file is just the frame, and progress goes straight to 100 with no 0 before
// it.
TEST_F(PcmRunTest, EmptySourceListsItsThreeBytes) {
    Add("empty.wav", MakeWave16(1, 8000, {}));
    Run();
    EXPECT_EQ(Output("empty_8P.pcm"), (TBytes{0x80, 0x00, 0xFF}));
    EXPECT_NE(ReadText(Dir.File("empty_8P.asm")).find(";DB 003H,000H,000H,000H"), std::string::npos);
    EXPECT_EQ(Host.Progress, std::vector<int>{100});
}

// Nine significant bits means the low seven are cleared: 0x12B4 becomes 0x1280, -1 becomes -128
// and 32767 becomes 32640. An 8-bit sample is centred and moved to the high byte: 255 gives 127 *
// 256 = 32512.
TEST_F(PcmRunTest, ResolutionNineGivesASixteenBitWaveWithNineSignificantBits) {
    // A stale byte rate in the source shows that align and rate are recomputed.
    TBytes staleRate = MakeWave16(1, 22050, {0x1234, 0x12B4, -1, 32767});
    // The byte rate sits at offset 28 of the canonical header. It is set to 1 here, while 22050
    // mono samples of two bytes need 44100.
    const TBytes one = Le32(1);
    std::copy(one.begin(), one.end(), staleRate.begin() + 28);
    // A raw source has no header to copy from, so its output is expected as mono at 8000. The
    // extensible source comes out with the plain PCM header.
    struct {
        const char* Name;
        TBytes Source;
        TBytes Expected;
    } const cases[] = {
        {"16-bit samples", staleRate, Wave9(1, 22050, {0x1200, 0x1280, -128, 32640})},
        {"8-bit mono", MakeWave8(1, 11025, {0, 128, 255}), Wave9(1, 11025, {-32768, 0, 32512})},
        {"8-bit stereo", MakeWave8(2, 11025, {0, 128, 255, 1}), Wave9(2, 11025, {-32768, 0, 32512, -32512})},
        {"odd 16-bit data size", MakeWave(1, 8000, 16, {0xFF, 0x12, 0x80, 0x34, 0x56}),
         Wave9(1, 8000, {0x1280, 0x3480})},
        {"raw signed bytes", TBytes{0x00, 0x80, 0xFF, 0x7F}, Wave9(1, 8000, {0, -32768, -256, 32512})},
        {"no data", MakeWave16(2, 8000, {}), Wave9(2, 8000, {})},
        {"extensible 16-bit PCM",
         RiffWave({Chunk("fmt ", ExtensibleFmtBody(2, 8000, 16, 1)), Chunk("fact", Le32(1)),
                   Chunk("data", Samples16Bytes({-32768, 32767}))}),
         Wave9(2, 8000, {-32768, 32640})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Playlist = TPlaylist{};
        Settings.Resolution = TResolution::Bits9;
        Add("src.wav", c.Source);
        Run();
        EXPECT_TRUE(Host.Messages.empty());
        EXPECT_EQ(Output("src_9P.pcm"), c.Expected);
        EXPECT_FALSE(Exists("src_9P.asm")); // never a listing, even while enabled
    }
}

// The values fit a rounded-down percentage taken before each sample at 8 bits, with a closing 100,
// and after each sample at 9 bits: three samples give 0, 33, 66, 100 and 33, 66, 100. With 200
// samples, one of 200 still rounds to 0, so both start at 0.
TEST_F(PcmRunTest, ProgressIsSentOnlyWhenItChanges) {
    std::vector<int> every(101);
    for (int i = 0; i <= 100; ++i) every[i] = i;
    struct {
        TResolution Resolution;
        std::size_t Samples;
        std::vector<int> Expected;
    } const cases[] = {
        {TResolution::Bits8, 0, {100}},        {TResolution::Bits9, 0, {}},
        {TResolution::Bits8, 1, {0, 100}},     {TResolution::Bits9, 1, {100}},
        {TResolution::Bits8, 3, {0, 33, 66, 100}}, {TResolution::Bits9, 3, {33, 66, 100}},
        {TResolution::Bits8, 200, every},      {TResolution::Bits9, 200, every},
        {TResolution::Bits8, 1000, every},     {TResolution::Bits9, 1000, every},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(BitsOf(c.Resolution)) + ", " + std::to_string(c.Samples) + " samples");
        Playlist = TPlaylist{};
        // The whole list is compared, so values of the previous case must go.
        Host.Progress.clear();
        Settings.Resolution = c.Resolution;
        Add("p.wav", MakeWave8(1, 8000, TBytes(c.Samples, 0x40)));
        Run();
        EXPECT_EQ(Host.Progress, c.Expected);
    }
}

// The exact call list proves that no entry was selected and no window messages were processed.
TEST_F(PcmRunTest, EmptyPlaylistOnlyShowsTheMessage) {
    Settings.DestinationFolder = "out";
    Run();
    EXPECT_EQ(Host.Calls, std::vector<std::string>{"ShowMessage: " + kEmptyPlaylist});
    EXPECT_EQ(Settings.DestinationFolder, "out");
}

TEST_F(PcmRunTest, EachEntryGoesThroughTheHostInTheRunsOrder) {
    Add("a.wav", MakeWave8(1, 8000, {1, 2}));
    TPlaylistEntry& skipped = Add("b.wav", MakeWave8(1, 8000, {3}));
    // An unchecked entry leaves no trace: no selection, no description and no output.
    skipped.Checked = false;
    Add("c.sam", TBytes{9});
    // Keeps progress out of the call list, which then holds just the steps compared below.
    Host.RecordProgress = false;
    Run();
    const std::string wave = "ShowDescription: Sound Format: PCM WAVE | 8000 ?8-bits ?Mono";
    const std::string sam = "ShowDescription: File Type:SAM | Unknow";
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"SelectEntry: a.wav", wave, wave, "MarkEntrySelected: a.wav",
                                                    "ProcessPendingMessages", "SelectEntry: c.sam", sam, sam,
                                                    "MarkEntrySelected: c.sam", "ProcessPendingMessages"}));
    EXPECT_EQ(Host.SelectedName, "c.sam");
    EXPECT_EQ(Dir.List(),
              (std::vector<std::string>{"a.wav", "a_8P.asm", "a_8P.pcm", "b.wav", "c.sam", "c_8P.asm", "c_8P.pcm"}));
}

// Whatever goes wrong with one entry, the run goes on with the next.
TEST_F(PcmRunTest, AFailingEntryIsSkippedAndTheRunGoesOn) {
    // Functions rather than values, because paths and expected texts depend on the temporary
    // folder and on the resolution of the current round.
    struct {
        const char* Name;
        std::function<void(PcmRunTest&)> Prepare; // adds the failing entry
        std::function<std::vector<std::string>(PcmRunTest&)> Messages;
    } const cases[] = {
        {"missing source", [](PcmRunTest& t) { AppendPlaylistEntry(t.Playlist, "gone.wav", t.Dir.File("gone.wav")); },
         [](PcmRunTest& t) {
             return std::vector<std::string>(3, "Can't find file \"" + t.Dir.File("gone.wav") + "\".");
         }},
        {"source is a folder",
         [](PcmRunTest& t) {
             // The path exists but is no file, and it is reported with the same words as a missing
             // one.
             std::filesystem::create_directory(t.Dir.Path() / "dir.wav");
             AppendPlaylistEntry(t.Playlist, "dir.wav", t.Dir.File("dir.wav"));
         },
         [](PcmRunTest& t) {
             return std::vector<std::string>(3, "Can't find file \"" + t.Dir.File("dir.wav") + "\".");
         }},
        {"output cannot be created",
         [](PcmRunTest& t) {
             t.Add("blocked.wav", MakeWave8(1, 8000, {1}));
             // Folders take the output names of both resolutions, so creating the file fails in
             // either round.
             std::filesystem::create_directory(t.Dir.Path() / "blocked_8P.pcm");
             std::filesystem::create_directory(t.Dir.Path() / "blocked_9P.pcm");
         },
         [](PcmRunTest& t) {
             const std::string binary = t.Dir.File("blocked_" + std::to_string(BitsOf(t.Settings.Resolution)) + "P.pcm");
             return std::vector<std::string>{"Can't creat file \"" + binary + "\"."};
         }},
        // Both name the way out: the preparation reads them.
        {"24-bit source", [](PcmRunTest& t) { t.Add("deep.wav", MakeWave(1, 8000, 24, TBytes(12, 1))); },
         [](PcmRunTest&) {
             return std::vector<std::string>{std::string("The bits per sample must be 16 or 8 bits. It has 24. ") +
                                             kPreparationHint};
         }},
        {"float source", [](PcmRunTest& t) { t.Add("float.wav", MakeWave(1, 8000, 32, TBytes(12, 1), 3)); },
         [](PcmRunTest& t) {
             // Format tag 3 is IEEE float in a WAVE header; the message names the tag.
             return std::vector<std::string>{NotPcmMessage(t.Dir.File("float.wav"), 3) + " " + kPreparationHint};
         }},
    };
    for (const auto& c : cases) {
        for (TResolution resolution : {TResolution::Bits8, TResolution::Bits9}) {
            SCOPED_TRACE(std::string(c.Name) + " at " + std::to_string(BitsOf(resolution)));
            PcmRunTest& t = *this;
            Playlist = TPlaylist{};
            Host.Messages.clear();
            Host.Calls.clear();
            Settings.Resolution = resolution;
            Add("first.wav", MakeWave8(1, 8000, {7}));
            c.Prepare(t);
            Add("last.wav", MakeWave8(1, 8000, {8}));
            // Taken once the sources and any blocking folders are in place, so whatever is added
            // later comes from the run.
            const auto before = Dir.List();
            Run();
            EXPECT_EQ(Host.Messages, c.Messages(t));
            // The failing entry is selected too; it fails after that step, not before.
            EXPECT_EQ(Host.CallsStartingWith("SelectEntry").size(), 3u);
            const std::string suffix = "_" + std::to_string(BitsOf(resolution)) + "P.pcm";
            EXPECT_TRUE(Exists("first" + suffix));
            EXPECT_TRUE(Exists("last" + suffix));
            // nothing written for the failing entry, not even a temporary file
            std::size_t outputs = 0;
            // The underscore keeps first.wav and last.wav out of the count. At 8 bits four outputs
            // are found, a binary and a listing for each, and at 9 bits two; any further file
            // breaks the sum.
            for (const auto& name : Dir.List())
                if (name.find("first_") == 0 || name.find("last_") == 0) ++outputs;
            EXPECT_EQ(Dir.List().size(), before.size() + outputs);
            for (const auto& name : Dir.List()) EXPECT_EQ(name.find(".zovirava-"), std::string::npos) << name;
            // Outputs left behind would be in the next round's starting list and be counted again
            // as new, so the folder is emptied and made anew.
            std::filesystem::remove_all(Dir.Path());
            std::filesystem::create_directories(Dir.Path());
        }
    }
}

// The refusal comes before the existing file is touched: its four bytes stay, and no listing
// appears beside it.
TEST_F(PcmRunTest, RefusedSourceKeepsAnEarlierOutputOfThatName) {
    const TBytes earlier = {0x80, 0x42, 0x00, 0xFF};
    WriteBytes(Dir.File("deep_8P.pcm"), earlier);
    Add("deep.wav", MakeWave(2, 8000, 24, TBytes(24, 1)));
    Run();
    EXPECT_EQ(Output("deep_8P.pcm"), earlier);
    EXPECT_EQ(Dir.List(), (std::vector<std::string>{"deep.wav", "deep_8P.pcm"}));
}

TEST_F(PcmRunTest, UncreatableOutputsAreSkippedWithTheirMessage) {
    Add("a.wav", MakeWave8(1, 8000, {1}));
    Add("b.wav", MakeWave8(1, 8000, {2}));
    Settings.FollowSourceFolder = false;
    // The run does not create a missing destination folder; both entries fail, each with one
    // message.
    Settings.DestinationFolder = Dir.File("missing");
    Run();
    const std::string folder = Dir.File("missing") + kPathSeparator;
    EXPECT_EQ(Host.Messages, (std::vector<std::string>{"Can't creat file \"" + folder + "a_8P.pcm\".",
                                                        "Can't creat file \"" + folder + "b_8P.pcm\"."}));
    EXPECT_EQ(Host.CallsStartingWith("SelectEntry").size(), 2u);
    EXPECT_EQ(Host.CallsStartingWith("ShowDescription").size(), 2u); // only the selections' own
}

TEST_F(PcmRunTest, ResolutionAndNamesAreReadAfreshForEveryEntry) {
    Add("a.wav", MakeWave8(1, 8000, {0x90}));
    Add("b.wav", MakeWave8(1, 8000, {0x90}));
    Settings.FollowSourceFolder = false;
    Settings.DestinationFolder = Dir.Folder();
    int calls = 0;
    // Switching to 9 while the first entry waits: its name was derived for 8,
    // its conversion follows the switch.
    Host.OnProcessMessages = [&] {
        // Counting the calls limits the switch to the first entry's wait.
        if (++calls == 1) Settings.Resolution = TResolution::Bits9;
    };
    Run();
    // The name still says 8 while the content is a 9-bit wave, and no listing follows: (0x90 -
    // 0x80) * 256 = 0x1000.
    EXPECT_EQ(Output("a_8P.pcm"), Wave9(1, 8000, {0x1000}));
    EXPECT_FALSE(Exists("a_8P.asm"));
    EXPECT_EQ(Output("b_9P.pcm"), Wave9(1, 8000, {0x1000}));
}

// The erase happens while a.wav is being handled. It is still converted, so its data must outlive
// its entry, and c.wav is found although it has moved from index 2 to index 0.
TEST_F(PcmRunTest, EntriesRemovedWhileTheWindowWorksArePassedOver) {
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) Add(name, MakeWave8(1, 8000, {1}));
    Host.OnProcessMessages = [&] {
        // Later calls find one entry left and must not erase again.
        if (Playlist.Entries.size() == 3)
            Playlist.Entries.erase(Playlist.Entries.begin(), Playlist.Entries.begin() + 2);
    };
    Run();
    EXPECT_EQ(Host.CallsStartingWith("SelectEntry"),
              (std::vector<std::string>{"SelectEntry: a.wav", "SelectEntry: c.wav"}));
    EXPECT_TRUE(Exists("a_8P.pcm"));
    EXPECT_FALSE(Exists("b_8P.pcm"));
    EXPECT_TRUE(Exists("c_8P.pcm"));
}

TEST_F(PcmRunTest, DisabledListingLeavesThePcmFileAlone) {
    Settings.ListingEnabled = false;
    Add("a.wav", MakeWave8(1, 8000, {1, 2}));
    Run();
    EXPECT_EQ(Output("a_8P.pcm"), Pcm({1, 2}));
    EXPECT_FALSE(Exists("a_8P.asm"));
    // Progress has to reach 100 without a listing to write.
    EXPECT_EQ(Host.Progress.back(), 100);
}

#ifndef _WIN32
TEST_F(PcmRunTest, AFailedWriteIsReportedAndNoListingFollows) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Add("a.wav", MakeWave8(1, 8000, TBytes(5000, 3)));
    Add("b.wav", MakeWave8(1, 8000, {4}));
    // Opening /dev/full succeeds but writing to it fails as on a full disk, which reaches the
    // write error rather than the creation error.
    std::filesystem::create_symlink("/dev/full", Dir.Path() / "a_8P.pcm");
    Run();
    EXPECT_EQ(Host.Messages, std::vector<std::string>{WriteFailedMessage(Dir.File("a_8P.pcm"))});
    EXPECT_FALSE(Exists("a_8P.asm"));
    EXPECT_EQ(Output("b_8P.pcm"), Pcm({4}));
}
#endif

// Files written by sox follow the same rules as the hand-made ones; sox's own
// decoding to 16 bits is the reference for both resolutions.
TEST_F(PcmRunTest, RealWaveFilesFollowTheRules) {
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
    for (const char* options : {"-b 8 -c 1", "-b 16 -c 1", "-b 8 -c 2", "-b 16 -c 2", "-b 16 -c 3"}) {
        SCOPED_TRACE(options);
        const std::string wave = Dir.File("tone.wav");
        ASSERT_TRUE(RunSox(std::string("-n -r 11025 ") + options + " \"" + wave + "\" synth 0.2 sine 300 sine 2000"));
        const std::string raw = Dir.File("tone.raw");
        // -D turns dithering off; with it, sox could alter the samples and the reference would not
        // be exact.
        ASSERT_TRUE(RunSox("-D \"" + wave + "\" -t raw -e signed-integer -b 16 -L \"" + raw + "\""));
        const TBytes decoded = ReadBytes(raw);
        std::vector<std::int16_t> reference;
        // Joins little-endian pairs, low byte first; the bound keeps a lone last byte from being
        // read as half a pair.
        for (std::size_t i = 0; i + 1 < decoded.size(); i += 2)
            reference.push_back(static_cast<std::int16_t>(decoded[i] | (decoded[i + 1] << 8)));
        // 0.2 seconds at 11025 give about 2205 samples per channel. A near-empty reference would
        // let the comparisons below pass without testing much.
        ASSERT_GT(reference.size(), 1000u);

        TBytes expected8;
        std::vector<std::int16_t> expected9;
        for (std::int16_t s : reference) {
            // Worked out independently of the converter: 300 gives 1 + 128 = 129 here and 256
            // after the mask below.
            const auto byte = static_cast<std::uint8_t>((s >> 8) + 128);
            expected8.push_back(byte == 0 ? 0x01 : byte);
            expected9.push_back(static_cast<std::int16_t>(s & ~0x7F));
        }
        Playlist = TPlaylist{};
        AppendPlaylistEntry(Playlist, "tone.wav", wave);
        // Needed on every pass, since the previous one ended at resolution 9.
        Settings.Resolution = TResolution::Bits8;
        Run();
        EXPECT_EQ(Output("tone_8P.pcm"), Pcm(expected8));
        EXPECT_EQ(ReadText(Dir.File("tone_8P.asm")), FormatAsmListing(Pcm(expected8), "tone_8P.asm"));

        Settings.Resolution = TResolution::Bits9;
        Run();
        const TBytes out9 = Output("tone_9P.pcm");
        // The header is parsed and skipped below, so fewer than 44 bytes would mean reading past
        // the end.
        ASSERT_GE(out9.size(), 44u);
        const TWaveHeader h = WaveHeaderFromBytes(out9.data());
        EXPECT_EQ(Field(h.BitsPerSample), 16);
        EXPECT_EQ(Field(h.SampleRate), 11025u);
        // Two bytes per channel: three channels give an align of 6 and a byte rate of 66150.
        EXPECT_EQ(Field(h.BlockAlign), 2 * Field(h.Channels));
        EXPECT_EQ(Field(h.ByteRate), 11025u * Field(h.BlockAlign));
        EXPECT_EQ(Field(h.DataSize), out9.size() - 44);
        EXPECT_EQ(TBytes(out9.begin() + 44, out9.end()), Samples16Bytes(expected9));
        // sox reads what we wrote as the same samples
        const std::string back = Dir.File("back.raw");
        // sox picks the format from the extension, and .pcm need not mean a wave to it; the second
        // attempt names the type outright.
        ASSERT_TRUE(
            RunSox("-D \"" + Dir.File("tone_9P.pcm") + "\" -t raw -e signed-integer -b 16 -L \"" + back + "\"") ||
            RunSox("-D -t wav \"" + Dir.File("tone_9P.pcm") + "\" -t raw -e signed-integer -b 16 -L \"" + back + "\""));
        EXPECT_EQ(ReadBytes(back), Samples16Bytes(expected9));
        EXPECT_TRUE(Host.Messages.empty());
    }
}

} // namespace
