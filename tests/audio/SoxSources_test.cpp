/*
 * Uses sox as an independent reference for the wave loader. In each case sox writes a short wave
 * file and Load reads it back. PCM of 8 or 16 bits must give the samples that sox itself decodes,
 * while other formats and widths must be refused with one message and no samples.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"

namespace {

// Wave files written by sox, in the layouts it picks (extensible fmt with a
// fact chunk for more than two channels, 18-byte fmt for float and the
// companded formats), read back and compared with sox's own decoding.
class SoxSourcesTest : public ::testing::Test, public TAudioTest {
protected:
    // A skip raised in SetUp also keeps the test body from running.
    void SetUp() override {
        if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
    }

    // Sox writes headerless 16-bit values whatever the width of the source, so one reference
    // serves the 8-bit and 16-bit files alike.
    std::vector<std::int16_t> SoxDecode16(const std::string& wave) {
        const std::string raw = Dir.File("decoded.raw");
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed run shows
        // up here and as an empty or unequal result.
        EXPECT_TRUE(RunSox("-D \"" + wave + "\" -t raw -e signed-integer -b 16 -L \"" + raw + "\""));
        const TBytes bytes = ReadBytes(raw);
        std::vector<std::int16_t> out;
        // The low byte comes first: 0x34 0x12 gives 0x1234, and 0xFF 0xFF gives 65535, which the
        // cast turns into -1. A lone last byte is ignored.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            out.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
        return out;
    }
};

TEST_F(SoxSourcesTest, PcmFilesLoadExactlyWhatSoxDecodes) {
    struct {
        const char* Options;
        const char* Detail;
    } const cases[] = {
        {"-b 16 -c 1", "8000 ?16-bits ?Mono"},   {"-b 8 -c 1", "8000 ?8-bits ?Mono"},
        {"-b 16 -c 2", "8000 ?16-bits ?Stereo"}, {"-b 8 -c 2", "8000 ?8-bits ?Stereo"},
        {"-b 16 -c 4", "8000 ?16-bits ?4"}, // extensible fmt and a fact chunk
        {"-b 8 -c 3", "8000 ?8-bits ?3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Options);
        const std::string wave = Dir.File("sox.wav");
        ASSERT_TRUE(RunSox(std::string("-n -r 8000 ") + c.Options + " \"" + wave + "\" synth 0.05 sine 440 sine 1234"));
        const std::vector<std::int16_t> reference = SoxDecode16(wave);
        // An empty reference would match a loader that read nothing.
        ASSERT_FALSE(reference.empty());

        const TLoadedSource at9 = Load(wave, 9);
        ASSERT_TRUE(at9.Loaded);
        EXPECT_EQ(Field(at9.Header.FormatTag), kFormatTagPcm);
        EXPECT_EQ(at9.Context.Samples16, reference);
        const TSourceDescription d = DescribeSource("sox.wav", "wav", Load(wave, 0).Header, wave);
        EXPECT_EQ(d.FormatText, "Sound Format: PCM WAVE");
        EXPECT_EQ(d.DetailText, c.Detail);

        const TLoadedSource at8 = Load(wave, 8);
        ASSERT_TRUE(at8.Loaded);
        ASSERT_EQ(at8.Context.Samples8.size(), reference.size());
        // The shift keeps the high byte and rounds down, so 1000 becomes 3 and -1000 becomes -4.
        for (std::size_t i = 0; i < reference.size(); ++i) ASSERT_EQ(at8.Context.Samples8[i], reference[i] >> 8) << i;
        EXPECT_TRUE(Host.Messages.empty());
    }
}

TEST_F(SoxSourcesTest, OtherFormatsAreRefusedByName) {
    struct {
        const char* Options;
        std::uint16_t Tag;
        bool WidthMessage;
    } const cases[] = {
        {"-e floating-point -b 32", 3, false}, {"-e a-law -b 8", 6, false},
        {"-e mu-law -b 8", 7, false},          {"-e ima-adpcm -b 4", 0x11, false},
        {"-e ms-adpcm -b 4", 2, false},        {"-e signed-integer -b 24", 1, true}, // extensible PCM, but 24 bits wide
        {"-e signed-integer -b 32", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Options);
        // All rows share one Host, so messages left from the row before would spoil the comparison
        // below.
        Host.Messages.clear();
        const std::string wave = Dir.File("other.wav");
        ASSERT_TRUE(RunSox(std::string("-n -r 8000 ") + c.Options + " \"" + wave + "\" synth 0.05 sine 440"));
        const TLoadedSource s = Load(wave, 8);
        EXPECT_FALSE(s.Loaded);
        EXPECT_EQ(Field(s.Header.FormatTag), c.Tag);
        EXPECT_EQ(s.Context.SampleCount, 0);
        // PCM of an unsupported width gets the message about bits; any other tag gets one that
        // names the file and the tag.
        const std::string expected = c.WidthMessage ? std::string(kBitsMessage) : NotPcmMessage(wave, c.Tag);
        EXPECT_EQ(Host.Messages, std::vector<std::string>{expected});
    }
}

} // namespace
