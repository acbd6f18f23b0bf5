/*
 * Checks that a set file written by hand can be updated without losing its comments, key order or
 * spacing. PatchSetText takes the written text, the whole text the window would save, the set's
 * path and a list that ties the wanted sounds to the written ones. The tests compare the patched
 * text exactly, so a lost blank line or comment fails them. Where a patch cannot be made, the
 * result is an empty optional.
 */
#include <gtest/gtest.h>

#include "core/SetTextPatch.h"
#include "core/SoundSet.h"

namespace {

// A set as a person writes it: comments, keys in an order of their own, the
// defaults they do not care about left out.
const char* const kWritten = "# The game's sounds\n"
                             "[set]\n"
                             "bank = \"rom/bank.bin\"   # into the ROM image\n"
                             "output-dir = \"out\"\n"
                             "\n"
                             "[defaults]\n"
                             "mode = \"fast\" # the music is long\n"
                             "\n"
                             "# Effects\n"
                             "[[sound]]\n"
                             "source = \"sfx/coin.wav\"\n"
                             "name = \"COIN\"\n"
                             "\n"
                             "[[sound]]\n"
                             "source = \"sfx/jump.wav\" # short\n"
                             "resolution = 9\n"
                             "\n"
                             "# Music\n"
                             "[[sound]]\n"
                             "source = \"music/title.wav\"\n";

// The same set as the window writes it whole: every default spelled out.
std::string Wanted(const std::string& mode, const std::vector<std::string>& sounds) {
    // Builds the full text from a mode and the sounds' bodies, adding each [[sound]] header
    // itself. The spelled-out defaults matter: a patch must not copy them into a file that left
    // them out.
    std::string text = "[set]\noutput-dir = \"out\"\nbank = \"rom/bank.bin\"\n\n[defaults]\nformat = \"adpcm\"\n"
                       "resolution = 8\nmode = \"" + mode + "\"\nno-listing = false\npreview = false\n"
                       "c-array = false\nprepare = false\n";
    for (const std::string& sound : sounds) text += "\n[[sound]]\n" + sound;
    return text;
}

// Bodies only, without a header, since Wanted adds it. They match the three sounds of kWritten in
// order, so their origins are 0, 1 and 2.
const std::string kCoin = "source = \"sfx/coin.wav\"\nname = \"COIN\"\n";
const std::string kJump = "source = \"sfx/jump.wav\"\nresolution = 9\n";
const std::string kTitle = "source = \"music/title.wav\"\n";

TEST(SetTextPatch, KeepsWhatAPersonWroteAndChangesOnlyWhatChanged) {
    struct TCase {
        const char* what;
        std::string wanted;
        // One number for each wanted sound: its index in the written text, or -1 for a new one.
        // With {0, 2, -1}, coin stays, title comes second, hit is new, and jump, whose index 1 is
        // absent, is taken out.
        std::vector<int> origins;
        std::string expected;
    };
    // Expected texts are cut from this copy where one spot changes. The replaced lengths are those
    // of the searched text: 6 for "fast" with its quotes, 15 for the resolution line with its line
    // break. A change to either text in kWritten needs the lengths checked too.
    const std::string same = kWritten;
    const std::vector<TCase> cases = {
        {"nothing changed", Wanted("fast", {kCoin, kJump, kTitle}), {0, 1, 2}, same},
        {"a default changed in place, its comment kept", Wanted("best", {kCoin, kJump, kTitle}), {0, 1, 2},
         std::string(same).replace(same.find("\"fast\""), 6, "\"best\"")},
        {"a sound's option taken out, a name given",
         Wanted("fast", {kCoin, "source = \"sfx/jump.wav\"\nname = \"JUMP\"\n", kTitle}), {0, 1, 2},
         std::string(same).replace(same.find("resolution = 9\n"), 15, "name = \"JUMP\"\n")},
        {"a sound added at the end, one taken out", Wanted("fast", {kCoin, kTitle, "source = \"sfx/hit.wav\"\n"}),
         {0, 2, -1},
         "# The game's sounds\n[set]\nbank = \"rom/bank.bin\"   # into the ROM image\noutput-dir = \"out\"\n\n"
         "[defaults]\nmode = \"fast\" # the music is long\n\n# Effects\n[[sound]]\nsource = \"sfx/coin.wav\"\n"
         "name = \"COIN\"\n\n# Music\n[[sound]]\nsource = \"music/title.wav\"\n\n[[sound]]\nsource = \"sfx/hit.wav\"\n"},
        {"sounds in another order keep their comments", Wanted("fast", {kTitle, kCoin, kJump}), {2, 0, 1},
         "# The game's sounds\n[set]\nbank = \"rom/bank.bin\"   # into the ROM image\noutput-dir = \"out\"\n\n"
         "[defaults]\nmode = \"fast\" # the music is long\n\n# Music\n[[sound]]\nsource = \"music/title.wav\"\n\n"
         "# Effects\n[[sound]]\nsource = \"sfx/coin.wav\"\nname = \"COIN\"\n\n[[sound]]\n"
         "source = \"sfx/jump.wav\" # short\nresolution = 9\n"},
    };
    for (const TCase& c : cases) {
        const std::optional<std::string> patched = PatchSetText(kWritten, c.wanted, "/sets/game.toml", c.origins);
        ASSERT_TRUE(patched) << c.what;
        // A sound's leading comment moves with it: in the reordered case "# Music" goes to the top
        // together with the title sound.
        EXPECT_EQ(*patched, c.expected) << c.what;
    }
}

// Covers keys and a table that the written text lacks. align joins [set], mono joins the sound,
// and a new [defaults] table goes between them.
TEST(SetTextPatch, AKeyOfItsOwnIsAddedBesideTheOthers) {
    const std::string written = "[set]\noutput-dir = \"out\" # here\n\n[[sound]]\nsource = \"a.wav\" # loud\n";
    const std::string wanted = "[set]\noutput-dir = \"out\"\nalign = 4\n\n[defaults]\nformat = \"pcm\"\n"
                               "resolution = 8\nmode = \"normal\"\nno-listing = false\npreview = false\n"
                               "c-array = false\nprepare = false\n\n[[sound]]\nsource = \"a.wav\"\nmono = true\n";
    const std::optional<std::string> patched = PatchSetText(written, wanted, "/s/set.toml", {0});
    ASSERT_TRUE(patched);
    // Of the seven defaults wanted, only format is added, because pcm differs from the default;
    // the other six say what a missing key already means.
    EXPECT_EQ(*patched, "[set]\noutput-dir = \"out\" # here\nalign = 4\n\n[defaults]\nformat = \"pcm\"\n\n"
                        "[[sound]]\nsource = \"a.wav\" # loud\nmono = true\n");
}

// What cannot be patched so that it reads back as the window's set is left
// to a rewrite: nothing is returned.
TEST(SetTextPatch, WhatItCannotPatchIsLeftToARewrite) {
    const std::string wanted = Wanted("fast", {kCoin});
    for (const char* written : {
             "set = { output-dir = \"out\" }\n[[sound]]\nsource = \"sfx/coin.wav\"\n", // an inline table
             "[set]\noutput-dir = \"\"\"out\"\"\"\n",                                // a string of another kind
             "[set\n",                                                              // not TOML
         }) {
        const std::optional<std::string> patched = PatchSetText(written, wanted, "/sets/game.toml", {0});
        // Either answer passes here: no patch, or one that parses without problems and holds the
        // single wanted sound, COIN.
        if (patched) {
            const TSetParse back = ParseSoundSet(*patched, "/sets/game.toml");
            EXPECT_TRUE(back.Problems.empty()) << written;
            ASSERT_EQ(back.Set.Sounds.size(), 1u) << written;
            EXPECT_EQ(back.Set.Sounds[0].Name, "COIN") << written;
        }
    }
    // These three must give nothing: text that does not parse, an inline table that would need a
    // new sound, and an origin of 7 where the written text has only sounds 0 to 2.
    EXPECT_FALSE(PatchSetText("[set\n", wanted, "/sets/game.toml", {0}));
    EXPECT_FALSE(PatchSetText("set = { output-dir = \"out\" }\n", wanted, "/sets/game.toml", {-1}));
    EXPECT_FALSE(PatchSetText(kWritten, wanted, "/sets/game.toml", {7}));
}

} // namespace
