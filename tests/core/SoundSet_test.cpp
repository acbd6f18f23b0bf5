/*
 * Checks how a sound set's text is read, judged and written. Text goes through ParseSoundSet, and
 * if that finds no problem, through PlanSoundSet, which also looks at the files on disk. Problems
 * are compared by line and key together with the exit status they lead to. Further tests work on
 * the parsed set alone: how a sound's options combine with the defaults, and whether formatting a
 * set gives back the text it was read from.
 */
#include <gtest/gtest.h>

#include "core/SetPlan.h"
#include "core/SoundSet.h"
#include "support/TestFiles.h"

namespace {

// The set's problems as "LINE KEY", read and planned in a folder that holds
// a.wav and b.wav; plus the exit status they give.
struct TFound {
    std::vector<std::string> Problems;
    // 0 with no problems, 1 when a source file is missing, 2 when the set itself is wrong.
    int Status = 0;
};

// Writes the two sources first, since planning needs them on disk, then gathers the problems of
// whichever stage found them.
TFound Problems(const TTempDir& dir, const std::string& text) {
    WriteBytes(dir.File("a.wav"), MakeWave8(1, 8000, std::vector<std::uint8_t>(100, 128)));
    WriteBytes(dir.File("b.wav"), MakeWave8(1, 8000, std::vector<std::uint8_t>(50, 130)));
    const std::string setPath = dir.File("set.toml");
    TSetParse parse = ParseSoundSet(text, setPath);
    std::vector<TSetProblem> problems = parse.Problems;
    // Planning runs only on a set that parsed without problems, so mistakes of the two stages
    // never mix. With source "gone.wav" and mode = 1, only the mode is reported and the status is
    // 2, not 1.
    if (problems.empty()) problems = PlanSoundSet(parse.Set).Problems;
    TFound found;
    for (const TSetProblem& problem : problems) {
        found.Problems.push_back(std::to_string(problem.Line) + " " + problem.Key);
        // Every message names the file, the line and the key.
        const std::string line = SetProblemLine(setPath, problem);
        // rfind with position 0 can match only at the start, so this is a prefix test; the message
        // after the key is left free.
        EXPECT_EQ(line.rfind(setPath + ":" + std::to_string(problem.Line) + ": " + problem.Key, 0), 0u) << line;
    }
    found.Status = SetProblemsExitStatus(problems);
    return found;
}

const char* const kHead = "[set]\noutput-dir = \"out\"\n"; // lines 1-2

TEST(SoundSetTest, EachMistakeIsFoundWithItsLineAndKey) {
    const struct {
        const char* Name;
        std::string Body; // from line 3
        // Compared as a whole, so order and repeats count: an output that would overwrite
        // another's source is expected twice. A syntax error has no key, which leaves "4 " with
        // its trailing space.
        std::vector<std::string> Expected;
        int Status;
    } cases[] = {
        {"fine", "[[sound]]\nsource = \"a.wav\"\n", {}, 0},
        {"unknown key", "[[sound]]\nsource = \"a.wav\"\nmdoe = \"fast\"\n", {"5 mdoe"}, 2},
        {"unknown key in set", "bnak = \"x.bin\"\n", {"3 bnak"}, 2},
        {"unknown table", "[sounds]\nsource = \"a.wav\"\n", {"3 sounds"}, 2},
        {"wrong type", "[defaults]\nresolution = \"9\"\n", {"4 resolution"}, 2},
        {"out of range", "[[sound]]\nsource = \"a.wav\"\nresolution = 10\n", {"5 resolution"}, 2},
        {"not a choice", "[[sound]]\nsource = \"a.wav\"\nmode = \"slow\"\n", {"5 mode"}, 2},
        {"flag as text", "[defaults]\nmono = \"yes\"\n", {"4 mono"}, 2},
        {"syntax", "align = 4\nbudget =\n", {"4 "}, 2},
        {"source missing from sound", "[[sound]]\nname = \"X\"\n", {"3 source"}, 2},
        {"sound not a table", "sound = \"a.wav\"\n", {"3 sound"}, 2},
        {"bad name", "[[sound]]\nsource = \"a.wav\"\nname = \"9lives\"\n", {"5 name"}, 2},
        {"listing syntax", "listing-syntax = \"tasm\"\n", {"3 listing-syntax"}, 2},
        {"align zero", "align = 0\n", {"3 align"}, 2},
        {"bank keys without bank-size",
         "placement = \"pack\"\nbanks = 3\nbank-files = \"each\"\n",
         {"3 placement", "4 banks", "5 bank-files"},
         2},
        {"bank size zero", "bank-size = 0\n", {"3 bank-size"}, 2},
        {"placement not a choice", "bank-size = 16384\nplacement = \"best\"\n", {"4 placement"}, 2},
        {"bank files not a choice", "bank-size = 16384\nbank-files = \"all\"\n", {"4 bank-files"}, 2},
        {"fixed-size banks", "bank-size = 16384\nplacement = \"pack\"\nbanks = 4\nbank-files = \"each\"\n", {}, 0},
        {"same name",
         "[[sound]]\nsource = \"a.wav\"\nname = \"S\"\n[[sound]]\nsource = \"b.wav\"\nname = \"S\"\n",
         {"8 name"},
         2},
        {"same output",
         "[[sound]]\nsource = \"a.wav\"\nname = \"A\"\n[[sound]]\nsource = \"a.wav\"\nname = \"B\"\n",
         {"6 source"},
         2},
        {"output over another's source",
         "[[sound]]\nsource = \"b.wav\"\n[[sound]]\nsource = \"out/b_8N.adp\"\n",
         {"6 source", "6 source"},
         2},
        {"normalize and gain",
         "[defaults]\nnormalize = true\n[[sound]]\nsource = \"a.wav\"\ngain = 3\n",
         {"5 gain"},
         2},
        {"listings in another syntax", "listing-syntax = \"ca65\"\n[[sound]]\nsource = \"a.wav\"\n", {}, 0},
        {"missing source", "[[sound]]\nsource = \"a.wav\"\n[[sound]]\nsource = \"gone.wav\"\n", {"6 source"}, 1},
        {"malformed beats missing", "[[sound]]\nsource = \"gone.wav\"\nmode = 1\n", {"5 mode"}, 2},
        {"two mistakes", "[defaults]\nrate = 10\ndither = 1\n", {"4 rate", "5 dither"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new folder for each case keeps files of one case out of the next.
        TTempDir dir;
        const TFound found = Problems(dir, kHead + c.Body);
        EXPECT_EQ(found.Problems, c.Expected);
        EXPECT_EQ(found.Status, c.Status);
    }
}

TEST(SoundSetTest, MissingSetTableOrOutputDirIsRefused) {
    TTempDir dir;
    EXPECT_EQ(Problems(dir, "[[sound]]\nsource = \"a.wav\"\n").Problems, std::vector<std::string>{"1 set"});
    EXPECT_EQ(Problems(dir, "\n[set]\nbank = \"b.bin\"\n").Problems, std::vector<std::string>{"2 output-dir"});
}

// A sound's own options override the defaults one by one; the rest follow
// them, then convert's own defaults; paths are taken from the set's folder.
TEST(SoundSetTest, OwnOptionsOverrideDefaultsAndPathsFollowTheSetFile) {
    // Only parsed, never planned, so the named sources need not exist. The set's path is relative,
    // which makes the folder "sets" show up in the results.
    const TSetParse parse = ParseSoundSet("[set]\noutput-dir = \"out\"\n[defaults]\nresolution = 9\nmode = \"fast\"\n"
                                          "normalize = -3.5\n[[sound]]\nsource = \"v/a.wav\"\nmode = \"best\"\n"
                                          "normalize = false\n[[sound]]\nsource = \"/abs/b.wav\"\nformat = \"pcm\"\n",
                                          "sets/x.toml");
    ASSERT_TRUE(parse.Problems.empty());
    ASSERT_EQ(parse.Set.Sounds.size(), 2u);
    const TConversionSettings a = SoundSettings(parse.Set, parse.Set.Sounds[0]);
    EXPECT_EQ(parse.Set.Sounds[0].SourcePath, "sets/v/a.wav");
    EXPECT_EQ(a.Resolution, TResolution::Bits9);
    EXPECT_EQ(a.Mode, TCodingMode::Best);
    EXPECT_EQ(a.Format, TOutputFormat::Adpcm);
    // normalize = false cancels the default of -3.5 for this sound. With no other step asked for,
    // preparation as a whole stays off.
    EXPECT_FALSE(a.Preparation.Enabled);
    EXPECT_EQ(a.DestinationFolder, "sets/out");
    EXPECT_FALSE(a.FollowSourceFolder);
    const TConversionSettings b = SoundSettings(parse.Set, parse.Set.Sounds[1]);
    // An absolute source is kept as it is, without the set's folder in front.
    EXPECT_EQ(parse.Set.Sounds[1].SourcePath, "/abs/b.wav");
    EXPECT_EQ(b.Format, TOutputFormat::Pcm);
    EXPECT_EQ(b.Mode, TCodingMode::Fast);
    // Nothing says prepare = true here; the inherited normalize level alone switches preparation
    // on.
    EXPECT_TRUE(b.Preparation.Enabled);
    EXPECT_EQ(b.Preparation.NormalizeDbfs, -3.5);
}

} // namespace

namespace {

// What the window saves reads back as the same set, quotes and levels included.
TEST(SoundSetTest, SavedSetReadsBackTheSame) {
    // The comparison is exact, so this text must already have the form FormatSoundSet writes: its
    // order of keys, its blank lines between tables, and levels with a decimal, such as -6.0. The
    // quote and the backslash test escaping both ways. Keys set to false must survive as well,
    // because they can override a default.
    const std::string text =
        "[set]\noutput-dir = \"out \\\"x\\\"\"\nbank = \"rom/bank.bin\"\nalign = 4\nbudget = 4096\n"
        "listing-syntax = \"gas\"\n\n[defaults]\nresolution = 9\nmode = \"fast\"\nno-listing = true\n"
        "normalize = -1.5\n\n[[sound]]\nsource = \"a\\\\b.wav\"\nname = \"HELLO\"\nformat = \"pcm\"\n"
        "rate = 8000\nmono = true\ngain = -6.0\ntrim = false\ndither = true\n\n[[sound]]\n"
        "source = \"c.wav\"\nmode = \"best\"\npreview = true\nc-array = false\nprepare = true\n"
        "dc = true\ntrim = -50.0\n";
    const TSetParse parse = ParseSoundSet(text, "s.toml");
    // The streamed text is evaluated only when the check fails, so Problems[0] is not touched
    // while the list is empty.
    ASSERT_TRUE(parse.Problems.empty()) << parse.Problems[0].Text;
    EXPECT_EQ(FormatSoundSet(parse.Set), text);

    // The keys for fixed-size banks, in a set with no defaults and no sounds. It parses without
    // problems, and formatting must not add an empty [defaults] table or keys such as align that
    // were not given.
    const std::string banked = "[set]\noutput-dir = \"out\"\nbank = \"bank.bin\"\nbank-size = 16384\n"
                               "placement = \"pack\"\nbanks = 12\nbank-files = \"each\"\n";
    const TSetParse banks = ParseSoundSet(banked, "s.toml");
    ASSERT_TRUE(banks.Problems.empty()) << banks.Problems[0].Text;
    EXPECT_EQ(banks.Set.BankSize, 16384u);
    EXPECT_EQ(banks.Set.Placement, TBankPlacement::Pack);
    EXPECT_EQ(banks.Set.BankCount, 12u);
    EXPECT_TRUE(banks.Set.BankFileEach);
    EXPECT_EQ(FormatSoundSet(banks.Set), banked);
}

} // namespace
