/*
 * Checks how a plan names its outputs, how those names reach the name boxes, what is said about
 * the source, and which sets of names are refused. A test puts a source in a temporary folder and
 * the playlist, then hands settings, entry and recording host to the naming functions. Results are
 * read from the returned plan, the shown names and the host's recorded messages and description;
 * no conversion runs.
 */
#include <gtest/gtest.h>

#include "base/Paths.h"
#include "core/conversion/OutputNaming.h"
#include "support/RecordingHost.h"
#include "support/TestFiles.h"

namespace {

// The host is built from the settings, so it must stay declared after them: members are
// initialised in declaration order.
struct NamingFixture : ::testing::Test {
    TTempDir dir;
    TConversionSettings settings;
    TRecordingHost host{settings};
    TPlaylist playlist;

    const TPlaylistEntry& Add(const std::string& name) {
        WriteBytes(dir.File(name), MakeWave16(1, 8000, {0, 1, 2}));
        return AppendPlaylistEntry(playlist, name, dir.File(name));
    }
};

} // namespace

// What the name boxes show: each name the plan makes; a name it does not
// make (the preview while it is off or of a PCM file, the listing of ADPCM
// while it is off) stays as it was.
TEST_F(NamingFixture, ShownNamesFollowThePlanAndKeepWhatItDoesNotName) {
    // The letter after the resolution follows the mode for ADPCM and is P for PCM. Switching the
    // listing off keeps "old.asm" for ADPCM, but the last PCM row still expects voice_9P.asm.
    const struct {
        TOutputFormat format;
        TResolution resolution;
        TCodingMode mode;
        bool preview, listing;
        const char* binary;
        const char* listingName;
        const char* previewName;
    } cases[] = {
        {TOutputFormat::Adpcm, TResolution::Bits8, TCodingMode::Normal, true, true, "voice_8N.adp", "voice_8N.asm", "voice_8N.wav"},
        {TOutputFormat::Adpcm, TResolution::Bits8, TCodingMode::Fast, true, true, "voice_8F.adp", "voice_8F.asm", "voice_8F.wav"},
        {TOutputFormat::Adpcm, TResolution::Bits9, TCodingMode::Best, true, true, "voice_9B.adp", "voice_9B.asm", "voice_9B.wav"},
        {TOutputFormat::Adpcm, TResolution::Bits8, TCodingMode::Fast, false, false, "voice_8F.adp", "old.asm", "old"},
        {TOutputFormat::Pcm, TResolution::Bits8, TCodingMode::Normal, true, true, "voice_8P.pcm", "voice_8P.asm", "old"},
        {TOutputFormat::Pcm, TResolution::Bits9, TCodingMode::Normal, true, false, "voice_9P.pcm", "voice_9P.asm", "old"},
    };
    const auto& entry = Add("voice.wav");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.binary);
        settings.Format = c.format;
        settings.Resolution = c.resolution;
        settings.Mode = c.mode;
        settings.PreviewEnabled = c.preview;
        settings.ListingEnabled = c.listing;
        // Starts afresh for each case, so a name left by an earlier case can't pass for one that
        // was kept.
        TOutputNames shown{"", "old.adp", "old.asm", "old"};
        ShowPlannedNames(shown, DeriveOutputNames(settings, entry, host), settings.FollowSourceFolder);
        EXPECT_EQ(shown.Binary, c.binary);
        EXPECT_EQ(shown.Listing, c.listingName);
        EXPECT_EQ(shown.Preview, c.previewName);
    }
    EXPECT_TRUE(host.Messages.empty());
}

TEST_F(NamingFixture, ShownFolderFollowsTheSourceOnlyWhileFollowing) {
    const auto& entry = Add("voice.wav");
    TOutputNames shown{"elsewhere", "", "", ""};
    ShowPlannedNames(shown, DeriveOutputNames(settings, entry, host), settings.FollowSourceFolder);
    EXPECT_EQ(shown.Folder, dir.Folder());

    // With following off, box and plan differ on purpose: the plan goes to the typed folder, while
    // the box keeps its text.
    settings.FollowSourceFolder = false;
    settings.DestinationFolder = "typed";
    shown.Folder = "kept";
    const TConversionJob plan = DeriveOutputNames(settings, entry, host);
    ShowPlannedNames(shown, plan, settings.FollowSourceFolder);
    EXPECT_EQ(shown.Folder, "kept");
    EXPECT_EQ(plan.BinaryPath(), "typed" + std::string(1, kPathSeparator) + "voice_8N.adp");
}

TEST_F(NamingFixture, DescribesTheSourceAndReportsAMissingOne) {
    DeriveOutputNames(settings, Add("voice.wav"), host);
    EXPECT_EQ(host.LastDescription.FormatText, "Sound Format: PCM WAVE");
    EXPECT_EQ(host.LastDescription.DetailText, "8000 ?16-bits ?Mono");

    // Appended without Add, so no file stands behind this entry.
    const auto& gone = AppendPlaylistEntry(playlist, "gone.wav", dir.File("gone.wav"));
    const TConversionJob plan = DeriveOutputNames(settings, gone, host);
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0], "Can't find file \"" + dir.File("gone.wav") + "\".");
    // With no header to read, the type comes from the extension: gone.wav gives WAV.
    EXPECT_EQ(host.LastDescription.FormatText, "File Type:WAV");
    EXPECT_EQ(host.LastDescription.DetailText, "Unknow");
    EXPECT_EQ(plan.Names.Binary, "gone_8N.adp"); // names are made all the same
}

// Deriving the names alone reports a missing file once; a selection reports it twice, with the
// same text.
TEST_F(NamingFixture, SelectionReportsAMissingSourceTwiceAndDescribesIt) {
    const auto& gone = AppendPlaylistEntry(playlist, "gone.wav", dir.File("gone.wav"));
    SelectPlaylistEntry(settings, gone, host);
    EXPECT_EQ(host.Messages, std::vector<std::string>(2, "Can't find file \"" + dir.File("gone.wav") + "\"."));
    EXPECT_EQ(host.LastDescription.FormatText, "File Type:WAV");
}

// The preview keeps the source's extension, so x.adp gives x_8N.adp for both preview and binary,
// and y.asm collides with the listing in the same way.
TEST_F(NamingFixture, OutputsSharingANameOrAControlInTheLabelAreRefused) {
    settings.PreviewEnabled = true;
    settings.CArrayEnabled = true;
    const struct {
        const char* source;
        const char* problem;
    } cases[] = {
        {"x.adp", "its preview and its binary would both be"},
        {"y.asm", "its preview and its listing would both be"},
        {"a\nb.wav", "would hold a control character"},
        {"fine.wav", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const TConversionJob job = PlanEntryJob(settings, Add(c.source));
        const std::optional<TFailure> problem = OutputNameProblem(job);
        // Must stop the test on a mismatch: an unexpected problem would otherwise be searched for
        // a null text below.
        ASSERT_EQ(problem.has_value(), c.problem != nullptr);
        if (problem) {
            EXPECT_EQ(problem->Kind, TFailureKind::NameRefused);
            EXPECT_NE(problem->Text.find(c.problem), std::string::npos) << problem->Text;
        }
    }
}
