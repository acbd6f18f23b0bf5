/*
 * Checks the text that the info command prints for sound files of several layouts. Sox generates
 * the waves, a raw file is written by hand, and a single run describes them all. The output is
 * then cut at each file's name and searched by key, so the checks depend on the labels but not on
 * the order of the fields. Without sox the whole test is skipped.
 */
#include <cstdlib>

#include "cli/CliTest.h"

namespace {

class InfoTest : public CliTest {};

// Real files from sox; the expected texts follow from what sox was asked to write.
TEST_F(InfoTest, DescribesRealFilesAsTheStatusBarDoes) {
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
    struct TCase {
        const char* Name;
        const char* SoxFormat;
        const char* Length;
        const char* DetailText;
        // The expected start of the count, which covers all channels: 32000 Hz for 0.05 seconds in
        // stereo is 1600 x 2 = 3200.
        const char* Samples8;
        const char* Samples9;
    } cases[] = {
        {"u8.wav", "-r 22050 -b 8 -c 1", "0.1", "22050 ?8-bits ?Mono", "2205", "2205"},
        {"s16.wav", "-r 32000 -b 16 -c 2", "0.05", "32000 ?16-bits ?Stereo", "3200", "3200"},
        {"s24.wav", "-r 8000 -b 24 -c 1", "0.01", "8000 ?24-bits ?Mono", "none", "none"},
        // Four channels: sox writes the extensible layout.
        {"ext.wav", "-r 8000 -b 16 -c 4", "0.01", "8000 ?16-bits ?4", "320", "320"},
    };
    std::string names;
    for (const TCase& c : cases) {
        const std::string command =
            std::string("sox -q -n ") + c.SoxFormat + " " + Quoted(Path(c.Name)) + " synth " + c.Length + " sine 440";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        names += std::string(" ") + c.Name;
    }
    // The format tag follows the 12-byte RIFF header and the 8-byte chunk header, low byte first,
    // so 0xFFFE puts 0xFE at offset 20.
    ASSERT_EQ(ReadBytes(Path("ext.wav"))[20], 0xFE); // really WAVE_FORMAT_EXTENSIBLE
    WriteBytes(Path("raw.sam"), std::vector<std::uint8_t>(1000, 0x10));

    const TCliRun run = Run("info" + names + " raw.sam");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    const auto lines = run.OutLines();
    // The block runs from the name to the end of all the output, not to the next file. field takes
    // the first match, so the pair relies on each file printing every key.
    auto block = [&](const std::string& name) {
        auto at = std::find(lines.begin(), lines.end(), name);
        return at == lines.end() ? std::vector<std::string>{} : std::vector<std::string>(at, lines.end());
    };
    // Splits at the first colon only, since a value such as "Sound Format: PCM WAVE" has one of
    // its own.
    auto field = [](const std::vector<std::string>& b, const std::string& key) -> std::string {
        for (const std::string& line : b)
            if (line.rfind("  " + key, 0) == 0) {
                const std::size_t colon = line.find(':');
                const std::size_t start = line.find_first_not_of(' ', colon + 1);
                return line.substr(start);
            }
        return "(missing)";
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto b = block(c.Name);
        ASSERT_FALSE(b.empty());
        EXPECT_EQ(field(b, "FormatText"), "Sound Format: PCM WAVE");
        EXPECT_EQ(field(b, "DetailText"), c.DetailText);
        EXPECT_EQ(field(b, "samples at 8").rfind(c.Samples8, 0), 0u) << field(b, "samples at 8");
        EXPECT_EQ(field(b, "samples at 9").rfind(c.Samples9, 0), 0u) << field(b, "samples at 9");
    }
    const auto raw = block("raw.sam");
    ASSERT_FALSE(raw.empty());
    EXPECT_EQ(field(raw, "FormatText"), "File Type:SAM");
    EXPECT_EQ(field(raw, "DetailText"), "Unknow");
    EXPECT_EQ(field(raw, "samples at 8"), "1000");
}

} // namespace
