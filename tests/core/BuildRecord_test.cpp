#include <gtest/gtest.h>

#include <filesystem>

#include "core/sets/BuildRecord.h"
#include "support/TestFiles.h"

namespace {

void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Each sound's fingerprint and its outputs' paths, as one line each.
std::vector<std::string> Lines(const TBuildRecord& record) {
    std::vector<std::string> lines;
    for (const auto& [name, sound] : record.Sounds) {
        std::string line = name + " " + sound.Fingerprint;
        for (const TRecordedOutput& output : sound.Outputs) line += " " + output.Path;
        lines.push_back(line);
    }
    return lines;
}

// A build keeps its record current through a journal of one entry per sound;
// whatever a kill leaves of the last entry, the record read back holds the
// whole entries before it and nothing of the torn one.
TEST(BuildRecordTest, TheJournalsWholeEntriesAreReadAndATornOneIsNot) {
    const std::string record = "zovirava build record 1\nsound A 11\noutput 3 0a out/a.adp\nsound B 22\n";
    const std::string head = "zovirava build journal 1\n";
    const std::string entryC = "sound C 33\noutput 5 0c out/c.adp\nend C\n";
    const struct {
        const char* Name;
        std::string Journal;
        std::vector<std::string> Expected;
    } cases[] = {
        {"none", "", {"A 11 out/a.adp", "B 22"}},
        {"an entry", head + entryC, {"A 11 out/a.adp", "B 22", "C 33 out/c.adp"}},
        {"a sound again", head + "sound A 44\noutput 4 0d out/a.adp\nend A\n", {"A 44 out/a.adp", "B 22"}},
        {"forgotten", head + "forget B\n", {"A 11 out/a.adp"}},
        {"two builds' heads", head + entryC + head + "forget A\n", {"B 22", "C 33 out/c.adp"}},
        {"no end", head + "sound C 33\noutput 5 0c out/c.adp\n", {"A 11 out/a.adp", "B 22"}},
        {"a torn end", head + "sound C 33\noutput 5 0c out/c.adp\nend C", {"A 11 out/a.adp", "B 22"}},
        {"a torn forget", head + "forget B", {"A 11 out/a.adp", "B 22"}},
        {"another sound's end", head + "sound C 33\nend D\n" + entryC, {"A 11 out/a.adp", "B 22"}},
        {"garbage, then an entry", head + "\x01\x02\n" + entryC, {"A 11 out/a.adp", "B 22"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        const std::string path = dir.File("rec");
        WriteText(path, record);
        if (!c.Journal.empty()) WriteText(path + ".journal", c.Journal);
        EXPECT_EQ(Lines(ReadBuildRecord(path)), c.Expected);
    }
}

// Written through the journal, then whole: each step reads back the same, and
// writing the whole record takes the journal in and removes it.
TEST(BuildRecordTest, JournalThenWholeRecordReadBackTheSame) {
    TTempDir dir;
    const std::string path = dir.File("rec");
    TBuildRecord record;
    record.Sounds["A"] = {"11", {{"out/a.adp", 3, 0xa}, {"out/a.asm", 9, 0xb}}, std::nullopt};
    {
        TBuildJournal journal(path);
        EXPECT_FALSE(journal.Used());
        ASSERT_TRUE(journal.Record("A", record.Sounds["A"]));
        ASSERT_TRUE(journal.Record("B", {"22", {{"out/b.adp", 1, 2}}, std::nullopt}));
        ASSERT_TRUE(journal.Forget("B"));
        EXPECT_TRUE(journal.Used());
    }
    EXPECT_EQ(Lines(ReadBuildRecord(path)), Lines(record));
    EXPECT_TRUE(TBuildJournal(path).Used()); // a journal left is taken in at the end of the next build
    ASSERT_TRUE(WriteBuildRecord(path, record));
    EXPECT_FALSE(std::filesystem::exists(path + ".journal"));
    const TBuildRecord read = ReadBuildRecord(path);
    EXPECT_EQ(Lines(read), Lines(record));
    EXPECT_EQ(read.Sounds.at("A").Outputs[1].Size, 9u);
    EXPECT_EQ(read.Sounds.at("A").Outputs[1].Hash, 0xbu);
}

// The record's paths are relative to the set file's folder with '/' between
// names, however that folder was spelt.
TEST(BuildRecordTest, PathsAreSpeltRelativeToTheSetsFolder) {
    const struct {
        const char* Folder;
        const char* Path;
        const char* Spelling;
    } cases[] = {
        {"", "out/a.adp", "out/a.adp"},
        {"./", "./out/a.adp", "out/a.adp"},
        {"/work/s/", "/work/s/out/a.adp", "out/a.adp"},
        {"../s/", "../s/out/./a.adp", "out/a.adp"},
        {"/work/s/", "/data/a.wav", "/data/a.wav"},
        {"", "/work//s/a.wav", "/work/s/a.wav"},
#ifdef _WIN32
        {"C:\\s\\", "C:\\s\\out\\a.adp", "out/a.adp"},
        {"\\\\?\\C:\\s\\", "\\\\?\\C:\\s\\out\\a.adp", "out/a.adp"},
#endif
    };
    for (const auto& c : cases) EXPECT_EQ(RecordSpelling(c.Folder, c.Path), c.Spelling) << c.Folder << " " << c.Path;
}

} // namespace
