/*
 * Checks which file names a playlist accepts, how its entries are added, looked up and removed,
 * and how paths are split into folder and file name. Each test builds its own values in memory and
 * writes no file.
 */
#include <gtest/gtest.h>

#include "base/Paths.h"
#include "core/run/Playlist.h"

// Just the ending decides, in either case: "x.wave" ends in "ave" and fails, while the bare "wav"
// passes.
TEST(Playlist, AcceptsNamesByTheirLastThreeLetters) {
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"song.wav", true}, {"SONG.WAV", true}, {"loop.Sam", true},   {"wav", true},      {"x.wave", false},
        {"ab", false},      {"", false},        {"notes.txt", false}, {"musicwav", true}, // no dot is needed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsAcceptedSoundFile(c.name), c.accepted);
    }
}

TEST(Playlist, ContainsComparesNamesExactlyWithCase) {
    TPlaylist playlist;
    AppendPlaylistEntry(playlist, "a.wav", "/one/a.wav");
    EXPECT_TRUE(PlaylistContains(playlist, "a.wav"));
    EXPECT_FALSE(PlaylistContains(playlist, "A.wav"));
    EXPECT_FALSE(PlaylistContains(playlist, "a.wav "));
}

TEST(Playlist, AppendedEntriesAreCheckedWithGrowingIds) {
    TPlaylist playlist;
    // The Id is read out at once because the returned reference may not outlive the next append.
    const auto first = AppendPlaylistEntry(playlist, "a.wav", "/a.wav").Id;
    const auto second = AppendPlaylistEntry(playlist, "b.wav", "/b.wav").Id;
    EXPECT_LT(first, second);
    EXPECT_TRUE(playlist.Entries[1].Checked);
    EXPECT_EQ(FindPlaylistEntry(playlist, second), 1);
    // Removing a.wav moves b.wav from index 1 to 0, yet its Id still finds it; an index kept
    // across a removal would be stale.
    playlist.Entries.erase(playlist.Entries.begin());
    EXPECT_EQ(FindPlaylistEntry(playlist, second), 0);
    EXPECT_EQ(FindPlaylistEntry(playlist, first), -1);
}

TEST(Paths, FolderPartEndsAtTheLastSeparator) {
    const std::string sep(1, kPathSeparator);
    EXPECT_EQ(FolderPart(sep + "snd" + sep + "voice.wav"), sep + "snd" + sep);
    EXPECT_EQ(FolderPart("voice.wav"), "");
    EXPECT_EQ(FileNamePart(sep + "snd" + sep + "voice.wav"), "voice.wav");
    EXPECT_EQ(WithTrailingSeparator(sep + "out"), sep + "out" + sep);
    EXPECT_EQ(WithTrailingSeparator(sep + "out" + sep), sep + "out" + sep);
    EXPECT_EQ(WithTrailingSeparator(""), sep);
}
