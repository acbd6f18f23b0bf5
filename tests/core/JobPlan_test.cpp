#include <gtest/gtest.h>

#include "base/Paths.h"
#include "core/conversion/JobPlan.h"
#include "core/run/RunConversion.h"
#include "support/RecordingHost.h"
#include "support/TestFiles.h"

namespace {

// The outputs as "kind:name" words, folder left out: "B:v_8N.adp L:v_8N.asm".
std::string Describe(const TConversionJob& job, const std::string& folder) {
    std::string text;
    for (const TPlannedOutput& output : job.Outputs) {
        const char kind = output.Kind == TOutputKind::Binary    ? 'B'
                          : output.Kind == TOutputKind::Listing ? 'L'
                          : output.Kind == TOutputKind::CArray  ? 'C'
                                                                : 'P';
        EXPECT_EQ(output.Path.rfind(folder, 0), 0u) << output.Path;
        text += (text.empty() ? "" : " ") + std::string(1, kind) + ":" + output.Path.substr(folder.size());
    }
    return text;
}

} // namespace

TEST(PlanJob, OutputsFollowFormatResolutionModeAndTheOutputsAsked) {
    using F = TOutputFormat;
    using R = TResolution;
    using M = TCodingMode;
    const struct {
        F Format;
        R Resolution;
        M Mode;
        bool Listing, Preview, CArray;
        const char* Outputs;
    } cases[] = {
        {F::Adpcm, R::Bits8, M::Normal, true, false, false, "B:v_8N.adp L:v_8N.asm"},
        {F::Adpcm, R::Bits8, M::Fast, true, true, true, "B:v_8F.adp L:v_8F.asm C:v_8F.h P:v_8F.wav"},
        {F::Adpcm, R::Bits9, M::Best, true, true, false, "B:v_9B.adp L:v_9B.asm P:v_9B.wav"},
        {F::Adpcm, R::Bits9, M::Normal, false, false, true, "B:v_9N.adp"}, // no C header without its listing
        {F::Adpcm, R::Bits8, M::Best, false, true, false, "B:v_8B.adp P:v_8B.wav"},
        {F::Pcm, R::Bits8, M::Best, true, true, true, "B:v_8P.pcm L:v_8P.asm C:v_8P.h"}, // no mode letter, no preview
        {F::Pcm, R::Bits8, M::Fast, false, false, false, "B:v_8P.pcm"},
        {F::Pcm, R::Bits9, M::Normal, true, true, true, "B:v_9P.pcm"}, // a 9-bit PCM file is a wave: no listing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Outputs);
        TConversionSettings settings;
        settings.Format = c.Format;
        settings.Resolution = c.Resolution;
        settings.Mode = c.Mode;
        settings.ListingEnabled = c.Listing;
        settings.PreviewEnabled = c.Preview;
        settings.CArrayEnabled = c.CArray;
        settings.FollowSourceFolder = false;
        settings.DestinationFolder = "out";
        const TConversionJob job = PlanJob(settings, "snd" + std::string(1, kPathSeparator) + "v.wav");
        EXPECT_EQ(Describe(job, "out" + std::string(1, kPathSeparator)), c.Outputs);
        EXPECT_EQ(job.Format, c.Format);
        EXPECT_EQ(job.Resolution, BitsOf(c.Resolution));
        EXPECT_EQ(job.Mode, c.Mode);
        EXPECT_EQ(job.SourceName, "v.wav");
        // The listing's label is its name, also when only the window shows it.
        EXPECT_EQ(job.Names.Listing.empty(), c.Format == F::Adpcm && !c.Listing);
    }
}

TEST(PlanJob, FolderAndNamesComeFromTheSource) {
    const std::string sep(1, kPathSeparator);
    TConversionSettings settings;
    settings.PreviewEnabled = true;
    const struct {
        const char* Source;
        bool Prepare;
        const char* Outputs;
    } cases[] = {
        {"VOICE.WAV", false, "B:VOICE_8N.adp L:VOICE_8N.asm P:VOICE_8N.WAV"},
        {"a.b.wav", false, "B:a.b_8N.adp L:a.b_8N.asm P:a.b_8N.wav"},
        {"drum.sam", false, "B:drum_8N.adp L:drum_8N.asm P:drum_8N.sam"},
        {".wav", false, "B:_8N.adp L:_8N.asm P:_8N.wav"},
        {"wav", false, "B:_8N.adp L:_8N.asm P:_8N.wav"},
        // Cut by characters, never inside a letter.
        {"音abc", false, "B:_8N.adp L:_8N.asm P:_8N.abc"},
        {"音声abc", false, "B:音_8N.adp L:音_8N.asm P:音_8N.abc"},
        {"日本語.wav", false, "B:日本語_8N.adp L:日本語_8N.asm P:日本語_8N.wav"},
        {"klang.wäv", false, "B:klang_8N.adp L:klang_8N.asm P:klang_8N.wäv"},
        // Prepared: cut at the last dot, and the preview is a wave.
        {"song.flac", true, "B:song_8N.adp L:song_8N.asm P:song_8N.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Source);
        settings.Preparation.Enabled = c.Prepare;
        const TConversionJob job = PlanJob(settings, "in" + sep + c.Source);
        EXPECT_EQ(job.Names.Folder, "in" + sep); // following: the source's own folder
        EXPECT_EQ(Describe(job, "in" + sep), c.Outputs);
    }
    // The playlist's name wins over the path's.
    EXPECT_EQ(PlanJob(TConversionSettings{}, "in" + sep + "x.wav", "y.wav").BinaryPath(), "in" + sep + "y_8N.adp");
    // A bare name stays in the current folder; a chosen folder gets its separator once.
    EXPECT_EQ(PlanJob(TConversionSettings{}, "bare.wav").BinaryPath(), "bare_8N.adp");
    settings.FollowSourceFolder = false;
    settings.DestinationFolder = "out" + sep;
    EXPECT_EQ(PlanJob(settings, "in" + sep + "x.wav").BinaryPath(), "out" + sep + "x_8N.adp");
}

// Planning, selecting and a whole run read the settings and write nothing back.
TEST(PlanJob, NothingDerivedIsWrittenBackIntoTheSettings) {
    TTempDir dir;
    TPlaylist playlist;
    for (const char* name : {"a.wav", "b.wav"}) {
        WriteBytes(dir.File(name), MakeWave16(1, 8000, {0, 100, -100, 50}));
        AppendPlaylistEntry(playlist, name, dir.File(name));
    }
    for (const bool follow : {true, false}) {
        SCOPED_TRACE(follow ? "following" : "chosen folder");
        TConversionSettings settings;
        settings.PreviewEnabled = true;
        settings.FollowSourceFolder = follow;
        settings.DestinationFolder = follow ? "" : dir.Path().string(); // no separator: the plan adds it
        const TConversionSettings before = settings;
        TRecordingHost host(settings);
        RunConversion(settings, playlist, host);
        EXPECT_EQ(settings, before);
        EXPECT_TRUE(host.Messages.empty());
        EXPECT_TRUE(FileExists(dir.File("b_8N.wav")));
        // What the window shows comes from the plan, not from the settings.
        EXPECT_EQ(host.Shown.Binary, "b_8N.adp");
        EXPECT_EQ(host.Shown.Folder, follow ? dir.Folder() : "");
    }
}
