#include <gtest/gtest.h>

#include "base/Paths.h"
#include "core/OutputNaming.h"
#include "support/RecordingHost.h"
#include "support/TestFiles.h"

namespace {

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

TEST_F(NamingFixture, NamesFollowFormatResolutionAndMode) {
    const struct {
        int format;
        const char* resolution;
        int mode;
        const char* binary;
        const char* listing;
        const char* preview;
    } cases[] = {
        {1, "8", 1, "voice_8N.adp", "voice_8N.asm", "voice_8N.wav"},
        {1, "8", 0, "voice_8F.adp", "voice_8F.asm", "voice_8F.wav"},
        {1, "9", 1, "voice_9N.adp", "voice_9N.asm", "voice_9N.wav"},
        {0, "8", 1, "voice_8P.pcm", "voice_8P.asm", "old"},
        {0, "9", 1, "voice_9P.pcm", "voice_9P.asm", "old"},
    };
    const auto& entry = Add("voice.wav");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.binary);
        settings.OutputFormat = c.format;
        settings.Resolution = c.resolution;
        settings.Mode = c.mode;
        settings.PreviewEnabled = true;
        settings.PreviewName = "old";
        DeriveOutputNames(settings, entry, host);
        EXPECT_EQ(settings.BinaryName, c.binary);
        EXPECT_EQ(settings.ListingName, c.listing);
        EXPECT_EQ(settings.PreviewName, c.preview);
    }
    EXPECT_TRUE(host.Messages.empty());
}

// Names are cut by characters, never inside a letter.
TEST_F(NamingFixture, BaseNameIsCutByLengthAndPreviewKeepsTheSourceType) {
    const struct {
        const char* source;
        const char* binary;
        const char* preview;
    } cases[] = {
        {"VOICE.WAV", "VOICE_8N.adp", "VOICE_8N.WAV"},
        {"a.b.wav", "a.b_8N.adp", "a.b_8N.wav"},
        {"drum.sam", "drum_8N.adp", "drum_8N.sam"},
        {"x.wav", "x_8N.adp", "x_8N.wav"},
        {".wav", "_8N.adp", "_8N.wav"},
        {"wav", "_8N.adp", "_8N.wav"},
        {"音abc", "_8N.adp", "_8N.abc"},
        {"音声abc", "音_8N.adp", "音_8N.abc"},
        {"日本語.wav", "日本語_8N.adp", "日本語_8N.wav"},
        {"klang.wäv", "klang_8N.adp", "klang_8N.wäv"},
    };
    settings.PreviewEnabled = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        DeriveOutputNames(settings, Add(c.source), host);
        EXPECT_EQ(settings.BinaryName, c.binary);
        EXPECT_EQ(settings.PreviewName, c.preview);
    }
}

TEST_F(NamingFixture, DisabledOutputsKeepTheirOldNames) {
    const auto& entry = Add("voice.wav");
    settings.PreviewEnabled = false;
    settings.PreviewName = "kept.wav";
    settings.Mode = 0;
    DeriveOutputNames(settings, entry, host);
    EXPECT_EQ(settings.BinaryName, "voice_8F.adp");
    EXPECT_EQ(settings.ListingName, "voice_8F.asm");
    EXPECT_EQ(settings.PreviewName, "kept.wav");

    settings.ListingEnabled = false;
    settings.Mode = 1;
    DeriveOutputNames(settings, entry, host);
    EXPECT_EQ(settings.BinaryName, "voice_8N.adp");
    EXPECT_EQ(settings.ListingName, "voice_8F.asm");
}

TEST_F(NamingFixture, UnknownFormatChangesNoName) {
    settings.OutputFormat = 2;
    settings.BinaryName = "b";
    DeriveOutputNames(settings, Add("voice.wav"), host);
    EXPECT_EQ(settings.BinaryName, "b");
}

TEST_F(NamingFixture, DestinationFollowsTheSourceFolderOnlyWhileFollowing) {
    const auto& entry = Add("voice.wav");
    settings.DestinationFolder = "elsewhere";
    DeriveOutputNames(settings, entry, host);
    EXPECT_EQ(settings.DestinationFolder, dir.Folder());

    settings.FollowSourceFolder = false;
    settings.DestinationFolder = "typed";
    DeriveOutputNames(settings, entry, host);
    EXPECT_EQ(settings.DestinationFolder, "typed");
}

TEST_F(NamingFixture, DescribesTheSourceAndReportsAMissingOne) {
    DeriveOutputNames(settings, Add("voice.wav"), host);
    EXPECT_EQ(host.LastDescription.FormatText, "Sound Format: PCM WAVE");
    EXPECT_EQ(host.LastDescription.DetailText, "8000 ?16-bits ?Mono");

    const auto& gone = AppendPlaylistEntry(playlist, "gone.wav", dir.File("gone.wav"));
    DeriveOutputNames(settings, gone, host);
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0], "Can't find file \"" + dir.File("gone.wav") + "\".");
    EXPECT_EQ(host.LastDescription.FormatText, "File Type:WAV");
    EXPECT_EQ(host.LastDescription.DetailText, "Unknow");
    EXPECT_EQ(settings.BinaryName, "gone_8N.adp"); // names are derived all the same
}

TEST_F(NamingFixture, SelectionReportsAMissingSourceTwiceAndDescribesIt) {
    const auto& gone = AppendPlaylistEntry(playlist, "gone.wav", dir.File("gone.wav"));
    SelectPlaylistEntry(settings, gone, host);
    EXPECT_EQ(host.Messages, std::vector<std::string>(2, "Can't find file \"" + dir.File("gone.wav") + "\"."));
    EXPECT_EQ(host.LastDescription.FormatText, "File Type:WAV");
}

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
        const TConversionJob job = MakeJob(settings, Add(c.source), kFormatAdpcm, 8, TCodingMode::Normal);
        const std::optional<TFailure> problem = OutputNameProblem(job);
        ASSERT_EQ(problem.has_value(), c.problem != nullptr);
        if (problem) {
            EXPECT_EQ(problem->Kind, TFailureKind::NameRefused);
            EXPECT_NE(problem->Text.find(c.problem), std::string::npos) << problem->Text;
        }
    }
}
