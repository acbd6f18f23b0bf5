/*
 * Checks the way from the window's state to a set file and back. The window's document, playlist
 * and settings are formatted as text, written, parsed and opened again, and each part is compared
 * with what went in. Options of a single sound hang on its playlist entry's id, while the shared
 * settings travel as the set's defaults. The other tests cover the paths written for sources and
 * the preparation steps left out when preparation is off.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/Paths.h"
#include "core/sets/SetDocument.h"
#include "core/sets/SetPlan.h"
#include "support/TestFiles.h"

namespace {

TEST(SetDocumentTest, SourcesAreKeptRelativeToTheSetFile) {
    const TTempDir dir;
    const std::string set = dir.File("sets/bank.toml");
    const struct {
        std::string Source;
        std::string Expected;
    } cases[] = {
        {dir.File("sets/a.wav"), "a.wav"},
        {dir.File("sets/voice/hello.wav"), "voice/hello.wav"},
        {dir.File("other/b c.wav"), "../other/b c.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Source);
        EXPECT_EQ(SourceInSet(set, c.Source), c.Expected);
        // Read back from the set's folder, the short form must lead to the source again, even
        // through a leading "..".
        EXPECT_EQ(SetRelativePath(set, SourceInSet(set, c.Source)), dir.File("sets/") + c.Expected);
    }
}

// What the window saves must come back as the same playlist, the same own
// options and the same settings, and count as unmodified once reopened.
TEST(SetDocumentTest, ASavedSetReopensAsTheSameWindow) {
    const TTempDir dir;
    std::filesystem::create_directories(dir.Path() / "voice");
    WriteBytes(dir.File("a.wav"), MakeWave8(1, 8000, std::vector<std::uint8_t>(100, 140)));
    // Both files must exist, because planning reports a source that is missing.
    WriteBytes(dir.File("voice/hello.wav"), MakeWave8(1, 8000, std::vector<std::uint8_t>(80, 100)));

    TConversionSettings settings;
    settings.Resolution = TResolution::Bits9;
    settings.Mode = TCodingMode::Fast;
    settings.PreviewEnabled = true;
    settings.ListingSyntax = TListingSyntax::Ca65;
    settings.Preparation.Enabled = true;
    settings.Preparation.RateHz = 11025;
    settings.Preparation.TrimDbfs = -50.0;

    TSetDocument document = NewSetDocument();
    document.Path = dir.File("bank.toml");
    document.Head.Bank = "bank.bin";
    document.Head.Budget = 4096;
    TPlaylist playlist;
    AppendPlaylistEntry(playlist, "a.wav", dir.File("a.wav"));
    // The id is kept because Own is keyed by it, not by the entry's place or name.
    const std::uint64_t hello = AppendPlaylistEntry(playlist, "hello.wav", dir.File("voice/hello.wav")).Id;
    TSoundOptions own;
    own.Mode = TCodingMode::Best;
    own.Mono = true;
    document.Own[hello] = TSetEntryOwn{"HELLO", own};

    const std::string text = FormatWindowSet(document, playlist, settings);
    WriteBytes(document.Path, std::vector<std::uint8_t>(text.begin(), text.end()));
    const TSetParse parse = LoadSoundSet(document.Path);
    ASSERT_TRUE(parse.Problems.empty()) << SetProblemLine(document.Path, parse.Problems.front());
    EXPECT_TRUE(PlanSoundSet(parse.Set).Problems.empty());

    // Opened over default settings, so whatever differs from a default below can only have come
    // from the file.
    const TOpenedSet opened = OpenedSet(document.Path, parse.Set, TConversionSettings{});
    ASSERT_EQ(opened.Playlist.Entries.size(), 2u);
    EXPECT_EQ(opened.Playlist.Entries[0].SourcePath, dir.File("a.wav"));
    // The same file, whichever separator the system writes between folders.
    EXPECT_EQ(PathFromUtf8(opened.Playlist.Entries[1].SourcePath), PathFromUtf8(dir.File("voice/hello.wav")));
    EXPECT_EQ(opened.Playlist.Entries[1].SourceName, "hello.wav");
    // Looked up by the reopened entry's id: ids belong to a playlist and need not match those of
    // the one saved.
    const auto reopenedOwn = opened.Document.Own.find(opened.Playlist.Entries[1].Id);
    ASSERT_NE(reopenedOwn, opened.Document.Own.end());
    EXPECT_EQ(reopenedOwn->second.Name, "HELLO");
    EXPECT_EQ(reopenedOwn->second.Options, own);
    // A sound without options of its own gets no record at all, rather than an empty one.
    EXPECT_EQ(opened.Document.Own.count(opened.Playlist.Entries[0].Id), 0u);
    EXPECT_EQ(opened.Document.Head.Budget, std::optional<std::uint64_t>(4096));

    const TConversionSettings restored = SettingsWithDefaults(TConversionSettings{}, parse.Set);
    EXPECT_EQ(restored.Resolution, TResolution::Bits9);
    EXPECT_EQ(restored.Mode, TCodingMode::Fast);
    EXPECT_TRUE(restored.PreviewEnabled);
    EXPECT_EQ(restored.ListingSyntax, TListingSyntax::Ca65);
    EXPECT_EQ(restored.Preparation, settings.Preparation);
    // Formatting the reopened window must give the saved text byte for byte; any difference in
    // order or number format would look like an edit.
    EXPECT_EQ(FormatWindowSet(opened.Document, opened.Playlist, restored), opened.Document.SavedText);
    EXPECT_EQ(opened.Document.SavedText, text);
}

// A preparation that is switched off keeps its values in the window, but a
// set would switch it on with any of them: they are not saved.
TEST(SetDocumentTest, StepsOfAPreparationThatIsOffAreNotSaved) {
    TConversionSettings settings;
    settings.Preparation.RateHz = 8000;
    settings.Preparation.Mono = true;
    const TSoundOptions options = OptionsOfSettings(settings);
    // Prepare is written as an explicit false, while the rate and mono stay empty although the
    // settings hold values for them.
    EXPECT_EQ(options.Prepare, std::optional<bool>(false));
    EXPECT_FALSE(options.Rate);
    EXPECT_FALSE(options.Mono);
    TSoundSet set;
    set.Defaults = options;
    // A sound with no options takes the defaults just made, and they must not switch preparation
    // on.
    EXPECT_FALSE(SoundSettings(set, TSetSound{}).Preparation.Enabled);
}

} // namespace
