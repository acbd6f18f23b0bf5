/*
 * Runs whole conversions on files in a temporary folder and checks both what the run asks of its
 * host and what it leaves on disk. The fixture holds the settings, the playlist and a recording
 * host; a test adds entries, calls Run, then compares the recorded calls and messages with the
 * files written. Some tests hook the host's message processing to change the settings or the list
 * while a run is under way. Records pile up over runs, so a test that runs twice clears them in
 * between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "base/Paths.h"
#include "core/messages/Messages.h"
#include "core/conversion/OutputNaming.h"
#include "core/run/RunConversion.h"
#include "support/RecordingHost.h"
#include "support/TestFiles.h"
#include "writers/AsmListing.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// 0, 0, 0, 60 as unsigned 8-bit wave samples: the two modes code it differently.
const Bytes kRamp = {128, 128, 128, 188};
const Bytes kRampNormal = {0x00, 0x7F, 0x87, 0x88, 0x88, 0x88, 0x88, 0x88};
// Six bytes against the eight of normal mode, so comparing a stream with either constant also
// tells which mode coded it.
const Bytes kRampFast = {0x00, 0x70, 0x87, 0x88, 0x88, 0x88};

// Members are built in the order they are declared, and the host takes the settings, so settings
// must stay above it.
struct RunFixture : ::testing::Test {
    TTempDir dir;
    TConversionSettings settings;
    TRecordingHost host{settings};
    TPlaylist playlist;

    // Writes the file and lists it under the same name. Use the returned reference at once, as the
    // next Add may make it invalid.
    TPlaylistEntry& Add(const std::string& name, const Bytes& bytes = MakeWave8(1, 8000, kRamp)) {
        WriteBytes(dir.File(name), bytes);
        return AppendPlaylistEntry(playlist, name, dir.File(name));
    }
    void Run() { RunConversion(settings, playlist, host); }
    bool Exists(const std::string& name) const { return FileExists(dir.File(name)); }
};

} // namespace

TEST_F(RunFixture, EmptyPlaylistOnlyShowsTheMessage) {
    settings.DestinationFolder = "out";
    Run();
    EXPECT_EQ(host.Calls, std::vector<std::string>{"ShowMessage: Please Drag a sound file to the \"File List\"."});
    // The run ends before it touches the settings: the folder has not even gained a separator.
    EXPECT_EQ(settings.DestinationFolder, "out");

    settings.Format = TOutputFormat::Pcm;
    host.Calls.clear();
    Run();
    EXPECT_EQ(host.Calls, std::vector<std::string>{"ShowMessage: Please Drag a sound file to the \"File List\"."});
}

TEST_F(RunFixture, OneFileGoesThroughTheHostInOrderAndWritesStreamAndListing) {
    Add("ramp.wav");
    // Keeps the progress calls out of Calls, so that the other calls can be compared as one exact
    // list; the values are still gathered in host.Progress.
    host.RecordProgress = false;
    Run();
    const std::string description = "ShowDescription: Sound Format: PCM WAVE | 8000 ?8-bits ?Mono";
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"SelectEntry: ramp.wav", description, description,
                                                    "MarkEntrySelected: ramp.wav", "ProcessPendingMessages"}));
    EXPECT_EQ(ReadBytes(dir.File("ramp_8N.adp")), kRampNormal);
    // The listing is given the bare file name, not the full path.
    EXPECT_EQ(ReadText(dir.File("ramp_8N.asm")), FormatAsmListing(kRampNormal, "ramp_8N.asm"));
    EXPECT_FALSE(Exists("ramp_8N.wav"));
    EXPECT_EQ(host.Progress.back(), 100);
    // The full folder list also shows that no working file stays behind.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"ramp.wav", "ramp_8N.adp", "ramp_8N.asm"}));
}

TEST_F(RunFixture, ModeIsTakenOnceButNamesAreDerivedPerFile) {
    settings.Mode = TCodingMode::Fast;
    Add("a.wav");
    Add("b.wav");
    // Switching to "Normal Mode" between two files renames the second file's
    // outputs but does not change the run's search depth.
    host.OnProcessMessages = [&] { settings.Mode = TCodingMode::Normal; };
    // The hook fires while a.wav is being handled, so b.wav gets the "N" of the new mode in its
    // name but still the bytes of the fast one.
    Run();
    EXPECT_EQ(ReadBytes(dir.File("a_8F.adp")), kRampFast);
    EXPECT_EQ(ReadBytes(dir.File("b_8N.adp")), kRampFast);
}

TEST_F(RunFixture, PreviewHoldsTheHeaderAndWhatTheChipPlays) {
    Add("ramp.wav");
    settings.PreviewEnabled = true;
    Run();
    const Bytes preview = ReadBytes(dir.File("ramp_8N.wav"));
    // 44 bytes of header and one byte for each of the four samples.
    ASSERT_EQ(preview.size(), 48u);
    const Bytes source = MakeWave8(1, 8000, kRamp);
    EXPECT_TRUE(std::equal(preview.begin(), preview.begin() + 44, source.begin()));
    // These are decoded values, not the source's: the last sample went in as 188 and comes back as
    // 182.
    EXPECT_EQ(Bytes(preview.begin() + 44, preview.end()), (Bytes{128, 117, 140, 182}));
}

TEST_F(RunFixture, UncheckedEntriesAreSkippedAndTheLastCheckedStaysSelected) {
    Add("a.wav");
    Add("b.wav").Checked = false;
    Add("c.wav");
    Run();
    EXPECT_TRUE(Exists("a_8N.adp"));
    EXPECT_FALSE(Exists("b_8N.adp"));
    EXPECT_TRUE(Exists("c_8N.adp"));
    EXPECT_EQ(host.CallsStartingWith("SelectEntry"),
              (std::vector<std::string>{"SelectEntry: a.wav", "SelectEntry: c.wav"}));
    EXPECT_EQ(host.SelectedName, "c.wav");
}

TEST_F(RunFixture, ChosenFolderGetsItsSeparatorInThePlanOnly) {
    settings.FollowSourceFolder = false;
    const std::string sep(1, kPathSeparator);
    // An empty folder becomes a lone separator, and one that already ends in a separator gets no
    // second.
    const struct {
        std::string before, after;
    } cases[] = {{sep + "out", sep + "out" + sep}, {sep + "out" + sep, sep + "out" + sep}, {"", sep}};
    for (const auto& c : cases) {
        settings.DestinationFolder = c.before;
        // Nothing is run here: the job is only planned, so the same entry can be added again on
        // each pass.
        EXPECT_EQ(PlanEntryJob(settings, Add("a.wav")).Names.Folder, c.after);
        EXPECT_EQ(settings.DestinationFolder, c.before);
    }
}

TEST_F(RunFixture, MissingSourceStopsTheAdpcmRunAfterFourMessagesButNotThePcmRun) {
    Add("a.wav");
    AppendPlaylistEntry(playlist, "gone.wav", dir.File("gone.wav"));
    Add("c.wav");
    Run();
    const std::string message = "Can't find file \"" + dir.File("gone.wav") + "\".";
    // The ADPCM run reports the missing file four times and then ends, so c.wav after it is not
    // converted.
    EXPECT_EQ(host.Messages, std::vector<std::string>(4, message));
    EXPECT_TRUE(Exists("a_8N.adp"));
    EXPECT_FALSE(Exists("c_8N.adp"));

    host.Messages.clear();
    settings.Format = TOutputFormat::Pcm;
    Run();
    // The PCM run reports it three times and goes on to c.wav.
    EXPECT_EQ(host.Messages, std::vector<std::string>(3, message));
    EXPECT_TRUE(Exists("a_8P.pcm"));
    EXPECT_TRUE(Exists("c_8P.pcm"));
}

TEST_F(RunFixture, UncreatableStreamStopsTheRunWithOneMessage) {
    Add("a.wav");
    Add("b.wav");
    settings.FollowSourceFolder = false;
    settings.DestinationFolder = dir.File("no-such-folder");
    Run();
    const std::string binary = dir.File("no-such-folder") + kPathSeparator + "a_8N.adp";
    EXPECT_EQ(host.Messages, std::vector<std::string>{"Can't creat file \"" + binary + "\"."});
    // A single selection shows that the run ended at a.wav and never reached b.wav.
    EXPECT_EQ(host.CallsStartingWith("SelectEntry").size(), 1u);
}

TEST_F(RunFixture, RawSourceIsCodedAsSigned8BitDataWithoutAMessage) {
    // Not a wave file: every byte is a signed sample, from the first byte on.
    Add("tone.sam", Bytes{0, 0, 0, 60});
    settings.PreviewEnabled = true;
    Run();
    EXPECT_TRUE(host.Messages.empty());
    // The signed bytes 0, 0, 0, 60 are the same sound as the unsigned 128, 128, 128, 188 of kRamp,
    // hence the same stream.
    EXPECT_EQ(ReadBytes(dir.File("tone_8N.adp")), kRampNormal);
    EXPECT_EQ(host.LastDescription.FormatText, "File Type:SAM");
    // Its preview gets a playable header of its own instead of the raw bytes.
    const Bytes expected = MakeWave8(1, 8000, {128, 117, 140, 182});
    // The preview keeps the source's extension, although its content is a wave file.
    EXPECT_EQ(ReadBytes(dir.File("tone_8N.sam")), expected);
}

TEST_F(RunFixture, EachEntryIsWrittenIntoItsOwnFolderWhileFollowing) {
    std::filesystem::create_directories(dir.Path() / "one");
    std::filesystem::create_directories(dir.Path() / "two");
    for (const char* folder : {"one", "two"}) {
        const std::string path = dir.Folder() + folder + kPathSeparator + "s.wav";
        WriteBytes(path, MakeWave8(1, 8000, kRamp));
        // Both files are s.wav on disk, but the second is listed as "S.wav". The output is named
        // after the list, which gives S_8N.adp.
        AppendPlaylistEntry(playlist, folder == std::string("one") ? "s.wav" : "S.wav", path);
    }
    Run();
    EXPECT_TRUE(FileExists(dir.Folder() + "one" + kPathSeparator + "s_8N.adp"));
    EXPECT_TRUE(FileExists(dir.Folder() + "two" + kPathSeparator + "S_8N.adp"));
    EXPECT_EQ(host.Shown.Folder, dir.Folder() + "two" + kPathSeparator); // the window shows the last one's
}

TEST_F(RunFixture, EntriesRemovedDuringTheRunArePassedOver) {
    Add("a.wav");
    Add("b.wav");
    Add("c.wav");
    Add("d.wav");
    bool removed = false;
    host.OnProcessMessages = [&] {
        // The host may call the hook many times in a run; the flag makes the removal happen once.
        if (removed) return;
        removed = true; // while a.wav is converted, the user deletes it and c.wav
        // The later entry goes first: with a.wav erased before it, index 2 would be d.wav instead
        // of c.wav.
        playlist.Entries.erase(playlist.Entries.begin() + 2);
        playlist.Entries.erase(playlist.Entries.begin());
        // late.wav is never written to disk, so taking it up would bring a message, and the test
        // ends by expecting none.
        AppendPlaylistEntry(playlist, "late.wav", dir.File("late.wav")); // added: not taken up
    };
    Run();
    EXPECT_EQ(host.CallsStartingWith("SelectEntry"),
              (std::vector<std::string>{"SelectEntry: a.wav", "SelectEntry: b.wav", "SelectEntry: d.wav"}));
    // a.wav was already being converted when its entry went, and its stream is still finished.
    EXPECT_TRUE(Exists("a_8N.adp"));
    EXPECT_FALSE(Exists("c_8N.adp"));
    EXPECT_TRUE(host.Messages.empty());
}

TEST_F(RunFixture, SourcesWithoutSamplesLeaveNoStreamAndTheRunGoesOn) {
    const struct {
        const char* name;
        Bytes bytes;
        std::string message;
    } cases[] = {
        {"empty.wav", MakeWave8(1, 8000, {}), "The file \"" + dir.File("empty.wav") + "\" holds no samples."},
        {"zero.sam", Bytes{}, "The file \"" + dir.File("zero.sam") + "\" holds no samples."},
        {"deep.wav", MakeWave(1, 8000, 24, Bytes(30, 1)),
         std::string("The bits per sample must be 16 or 8 bits. It has 24. ") + kPreparationHint},
    };
    for (const auto& c : cases) Add(c.name, c.bytes);
    Add("fine.wav");
    Run();
    // ASSERT, because the loop below reads three messages and must not run past a shorter list.
    ASSERT_EQ(host.Messages.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(host.Messages[i], cases[i].message);
    EXPECT_FALSE(Exists("empty_8N.adp"));
    EXPECT_FALSE(Exists("zero_8N.adp"));
    EXPECT_FALSE(Exists("deep_8N.adp"));
    EXPECT_TRUE(Exists("fine_8N.adp"));
}

TEST_F(RunFixture, UncreatableListingOrPreviewIsReportedAndTheStreamStays) {
    Add("a.wav");
    Add("b.wav");
    // A folder that already bears the output's name keeps a file of that name from being created.
    std::filesystem::create_directories(dir.Path() / "a_8N.asm");
    std::filesystem::create_directories(dir.Path() / "b_8N.wav");
    settings.PreviewEnabled = true;
    Run();
    EXPECT_EQ(host.Messages, (std::vector<std::string>{"Can't creat file \"" + dir.File("a_8N.asm") + "\".",
                                                       "Can't creat file \"" + dir.File("b_8N.wav") + "\"."}));
    EXPECT_EQ(ReadBytes(dir.File("a_8N.adp")), kRampNormal);
    // A failed listing does not hold back the preview of the same entry, nor a failed preview the
    // listing of b.wav.
    EXPECT_TRUE(Exists("a_8N.wav"));
    EXPECT_TRUE(Exists("b_8N.asm"));
}

TEST_F(RunFixture, EarlierOutputIsKeptWhenTheNewOneCannotBeMade) {
    const Bytes earlier = {1, 2, 3};
    WriteBytes(dir.File("deep_8N.adp"), earlier);
    Add("deep.wav", MakeWave(1, 8000, 24, Bytes(30, 1)));
    Run();
    EXPECT_EQ(ReadBytes(dir.File("deep_8N.adp")), earlier);
    // The refused source leaves the earlier stream untouched and adds neither a listing nor a
    // working file.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"deep.wav", "deep_8N.adp"}));
}

// Coded sound that the wave reader would take as raw bytes is refused in the
// window's run as on the command line, naming the way out, and nothing is
// written for it; with preparation on it converts. Raw .sam data stays raw.
TEST_F(RunFixture, CodedSoundNeedsThePreparation) {
    // Exit status 0 means the shell found sox; without it no FLAC file can be made, so the test is
    // skipped rather than failed.
    if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs sox";
    const std::string wave = dir.File("tone.wav");
    WriteBytes(wave, MakeWave16(1, 8000, std::vector<std::int16_t>(800, 3000)));
    const std::string flac = dir.File("tone.flac");
    ASSERT_EQ(std::system(("sox \"" + wave + "\" \"" + flac + "\"").c_str()), 0);
    std::filesystem::remove(wave);
    AppendPlaylistEntry(playlist, "tone.flac", flac);
    // The same FLAC bytes under a .sam name are taken as raw samples, so only tone.flac brings a
    // message.
    Add("raw.sam", ReadBytes(flac));
    Run();
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0], NeedsPreparationMessage(flac, "FLAC (Free Lossless Audio Codec)"));
    EXPECT_NE(host.Messages[0].find("\"Preparation\""), std::string::npos);
    EXPECT_FALSE(Exists("tone_8N.adp"));
    EXPECT_TRUE(Exists("raw_8N.adp"));

    host.Messages.clear();
    // The same two entries run again with just this setting changed, so the new tone_8N.adp is
    // owed to the preparation.
    settings.Preparation.Enabled = true;
    Run();
    EXPECT_TRUE(host.Messages.empty());
    EXPECT_TRUE(Exists("tone_8N.adp"));
}
