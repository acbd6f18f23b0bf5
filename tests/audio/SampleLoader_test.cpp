/*
 * Checks how a source file becomes samples in memory, together with the header that describes
 * them. Most tests go through Load with a file just written; two call ReadWaveHeader and
 * LoadSamples themselves, to inspect or alter the state between the steps. ReadWaveHeader has to
 * run first, because LoadSamples works from the layout and header it yields. Resolution 8 fills
 * Samples8 and resolution 9 fills Samples16. The last test covers UpdateWaveHeader alone, on
 * header bytes built in the test.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"

namespace {

// GoogleTest builds a new fixture object for each test, so what one test leaves in its members
// does not reach the next.
class SampleLoaderTest : public ::testing::Test, public TAudioTest {};

// Values should lie in -128 to 127; the cast wraps others, so 128 would become -128.
std::vector<std::int8_t> S8(std::initializer_list<int> values) {
    std::vector<std::int8_t> out;
    for (int v : values) out.push_back(static_cast<std::int8_t>(v));
    return out;
}

TEST_F(SampleLoaderTest, ConvertsEachSourceKindForEachResolution) {
    // Going to 8 bits divides by 256 and rounds down, not towards zero: -129 and -1 both give -1,
    // while 255 gives 0 and 256 gives 1.
    const TBytes wave16 = MakeWave16(1, 8000, {-32768, -129, -1, 0, 255, 256, 32767});
    // Bytes of an 8-bit wave are unsigned around 128, so 127 means -1; at resolution 9 that
    // becomes -1 * 256 = -256.
    const TBytes wave8 = MakeWave8(1, 8000, {0, 127, 128, 255});
    // Raw bytes are already signed: 0x80 is -128 and 0xFF is -1. They differ from the bytes of the
    // 8-bit wave but must load as the same samples.
    const TBytes raw = {0x80, 0xFF, 0x00, 0x7F};
    struct {
        const char* Name;
        TBytes File;
        int Resolution;
        std::vector<std::int8_t> Samples8;
        std::vector<std::int16_t> Samples16;
    } const cases[] = {
        {"16-bit wave at 8", wave16, 8, S8({-128, -1, -1, 0, 0, 1, 127}), {}},
        {"16-bit wave at 9", wave16, 9, {}, {-32768, -129, -1, 0, 255, 256, 32767}},
        {"8-bit wave at 8", wave8, 8, S8({-128, -1, 0, 127}), {}},
        {"8-bit wave at 9", wave8, 9, {}, {-32768, -256, 0, 32512}},
        {"raw bytes at 8", raw, 8, S8({-128, -1, 0, 127}), {}},
        {"raw bytes at 9", raw, 9, {}, {-32768, -256, 0, 32512}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLoadedSource s = Load(Write("src.wav", c.File), c.Resolution);
        ASSERT_TRUE(s.Loaded);
        // Both buffers are compared in each case, so the one that the resolution does not use must
        // be empty.
        EXPECT_EQ(s.Context.Samples8, c.Samples8);
        EXPECT_EQ(s.Context.Samples16, c.Samples16);
        const std::size_t n = c.Resolution == 8 ? c.Samples8.size() : c.Samples16.size();
        EXPECT_EQ(s.Context.SampleCount, static_cast<std::int32_t>(n));
        EXPECT_TRUE(Host.Messages.empty());
    }
}

TEST_F(SampleLoaderTest, RewritesTheHeaderOnlyWhenTheWidthChanges) {
    // Count is in samples over all channels, not frames: the stereo rows with six values expect 6.
    // An odd last byte of 16-bit data makes no sample, so five bytes give 2. At resolution 8 the
    // rewritten size is then 2, while at 9 the header is left alone and still says 5.
    struct {
        const char* Name;
        TBytes File;
        int Resolution;
        bool Unchanged;
        std::uint16_t Bits, Channels, BlockAlign;
        std::uint32_t DataSize, ByteRate;
        std::int32_t Count;
    } const cases[] = {
        {"mono 16-bit at 8", MakeWave16(1, 11025, {1, 2, 3, 4, 5}), 8, false, 8, 1, 1, 5, 11025, 5},
        {"stereo 16-bit at 8", MakeWave16(2, 11025, {1, 2, 3, 4, 5, 6}), 8, false, 8, 2, 2, 6, 22050, 6},
        {"stereo 8-bit at 9", MakeWave8(2, 11025, {1, 2, 3, 4, 5, 6}), 9, false, 16, 2, 4, 12, 44100, 6},
        {"mono 8-bit at 9", MakeWave8(1, 8000, {1, 2, 3}), 9, false, 16, 1, 2, 6, 16000, 3},
        {"16-bit at 9", MakeWave16(2, 11025, {1, 2, 3, 4}), 9, true, 16, 2, 4, 8, 44100, 4},
        {"8-bit at 8", MakeWave8(1, 11025, {1, 2, 3}), 8, true, 8, 1, 1, 3, 11025, 3},
        {"odd 16-bit data at 8", MakeWave(1, 8000, 16, {1, 2, 3, 4, 5}), 8, false, 8, 1, 1, 2, 8000, 2},
        {"odd 16-bit data at 9", MakeWave(1, 8000, 16, {1, 2, 3, 4, 5}), 9, true, 16, 1, 2, 5, 16000, 2},
        {"one stray byte of 16-bit data at 8", MakeWave(1, 8000, 16, {1}), 8, false, 8, 1, 1, 0, 8000, 0},
        {"empty 8-bit data at 9", MakeWave8(1, 8000, {}), 9, false, 16, 1, 2, 0, 16000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLoadedSource s = Load(Write("src.wav", c.File), c.Resolution);
        ASSERT_TRUE(s.Loaded);
        if (c.Unchanged) {
            // The fields checked below could agree by chance with a rewritten header; comparing
            // the 44 bytes with the file rules out a change elsewhere in it.
            EXPECT_EQ(HeaderBytes(s.Header), FirstBytes(c.File, 44));
        }
        EXPECT_EQ(Field(s.Header.BitsPerSample), c.Bits);
        EXPECT_EQ(Field(s.Header.Channels), c.Channels);
        EXPECT_EQ(Field(s.Header.BlockAlign), c.BlockAlign);
        // Byte rate is rate times block align, so stereo 8-bit data widened to 16 bits gives 11025
        // * 4 = 44100.
        EXPECT_EQ(Field(s.Header.ByteRate), c.ByteRate);
        EXPECT_EQ(Field(s.Header.DataSize), c.DataSize);
        // The RIFF size counts the 36 header bytes that follow it plus the data.
        EXPECT_EQ(Field(s.Header.RiffSize), c.DataSize + 36);
        EXPECT_EQ(s.Context.SampleCount, c.Count);
    }
}

TEST_F(SampleLoaderTest, StereoSamplesStayInterleaved) {
    // Left and right have opposite signs, so swapped or separated channels would show up: 0x1000 /
    // 256 = 0x10 and -0x1000 / 256 = -0x10.
    const TLoadedSource s = Load(Write("st.wav", MakeWave16(2, 8000, {0x1000, -0x1000, 0x2000, -0x2000})), 8);
    ASSERT_TRUE(s.Loaded);
    EXPECT_EQ(s.Context.Samples8, S8({0x10, -0x10, 0x20, -0x20}));
}

TEST_F(SampleLoaderTest, RefusesWidthsAndFormatsItCannotConvert) {
    // 24 bytes hold whole samples at the PCM widths tried, such as eight of 24 bits or six of 32,
    // so a refusal can't be put down to a broken last sample.
    const TBytes data(24, 0x11);
    struct {
        const char* Name;
        TBytes File;
        bool WidthMessage; // otherwise the not-PCM message with the tag
        std::uint16_t Tag;
    } const cases[] = {
        {"24-bit PCM", MakeWave(1, 8000, 24, data), true, 1},
        {"32-bit PCM", MakeWave(1, 8000, 32, data), true, 1},
        {"4-bit PCM", MakeWave(1, 8000, 4, data), true, 1},
        {"24-bit extensible PCM", RiffWave({Chunk("fmt ", ExtensibleFmtBody(1, 8000, 24, 1)), Chunk("data", data)}),
         true, 1},
        {"IEEE float",
         RiffWave({Chunk("fmt ", FmtBody(3, 1, 8000, 32, Le16(0))), Chunk("fact", Le32(6)), Chunk("data", data)}),
         false, 3},
        {"16-bit IEEE float tag", MakeWave(1, 8000, 16, data, 3), false, 3},
        {"A-law", MakeWave(1, 8000, 8, data, 6), false, 6},
        {"mu-law", MakeWave(1, 8000, 8, data, 7), false, 7},
        {"IMA ADPCM",
         RiffWave({Chunk("fmt ", FmtBody(0x11, 1, 8000, 4, Concat({Le16(2), Le16(505)}))), Chunk("data", data)}), false,
         0x11},
        // named by its sub-format
        {"extensible float", RiffWave({Chunk("fmt ", ExtensibleFmtBody(1, 8000, 32, 3)), Chunk("data", data)}), false,
         3},
        {"RIFF/WAVE saying format 0", MakeWave(1, 8000, 8, data, 0), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Host.Messages.clear();
        const std::string path = Write("refused.wav", c.File);
        // buffers of an earlier file must not survive a refusal
        TMemorySource source(c.File);
        TWaveHeader header{};
        const TSourceLayout layout = ReadWaveHeader(source, header);
        // Taken after the header is read and before loading, so the comparison below shows that a
        // refusal leaves the header as it was.
        const TWaveHeader before = header;
        TWorkSamples samples;
        samples.Samples8.assign(5, 1);
        samples.Samples16.assign(5, 1);
        const TLoadError error = LoadSamples(source, layout, header, 8, samples);
        // The format tag decides first: a tag other than PCM gives NotPcm even at 8 or 16 bits,
        // widths that would load as PCM.
        EXPECT_EQ(error, c.WidthMessage ? TLoadError::BadWidth : TLoadError::NotPcm);
        // The width message is one fixed text, while the other names the file and the tag found in
        // it.
        const std::string expected = c.WidthMessage ? std::string(kBitsMessage) : NotPcmMessage(path, c.Tag);
        EXPECT_EQ(LoadErrorMessage(error, path, header), expected);
        if (!c.WidthMessage) {
            EXPECT_NE(expected.find("\"" + path + "\""), std::string::npos);
        }
        EXPECT_EQ(HeaderBytes(header), HeaderBytes(before));
        EXPECT_TRUE(samples.Samples8.empty());
        EXPECT_TRUE(samples.Samples16.empty());
    }
}

TEST_F(SampleLoaderTest, RawSourceIsEveryByteOfTheFileFromTheFirst) {
    TBytes bytes(301);
    // 7 shares no factor with 256, so the first 256 bytes take each possible value once and the
    // sign handling is covered in full.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    // A raw file that happens to begin like a wave header is raw all the same
    // once the wave test has failed.
    const TBytes lookalike =
        Concat({TBytes{'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF, 'W', 'A', 'V', 'E', 'x'}, TBytes(40, 0x90)});
    for (const TBytes& file : {bytes, lookalike}) {
        for (int resolution : {8, 9}) {
            SCOPED_TRACE(std::to_string(file.size()) + " bytes at " + std::to_string(resolution));
            const TLoadedSource s = Load(Write("raw.sam", file), resolution);
            ASSERT_TRUE(s.Loaded);
            // Raw data has no header of its own, so the loader supplies one that describes the
            // bytes as 8-bit samples.
            EXPECT_EQ(Field(s.Header.FormatTag), kFormatTagRaw);
            EXPECT_EQ(Field(s.Header.BitsPerSample), 8);
            // The data size equals the file size, so the lookalike's opening RIFF and WAVE letters
            // count as sound too.
            EXPECT_EQ(Field(s.Header.DataSize), file.size());
            EXPECT_EQ(s.Context.SampleCount, static_cast<std::int32_t>(file.size()));
            for (std::size_t i = 0; i < file.size(); ++i) {
                // For example 0x90 reads as -112, which is expected as it stands at resolution 8
                // and as -28672 at 9.
                const int value = static_cast<std::int8_t>(file[i]);
                if (resolution == 8)
                    ASSERT_EQ(s.Context.Samples8.at(i), value) << i;
                else
                    ASSERT_EQ(s.Context.Samples16.at(i), value * 256) << i;
            }
        }
    }
}

// The loader bounds itself by the file even when handed a header that claims more.
TEST_F(SampleLoaderTest, NeverDeliversOrAllocatesSamplesTheFileDoesNotHold) {
    const std::string path = Write("short.wav", MakeWave16(1, 8000, {100, 200, 300}));
    for (int resolution : {8, 9}) {
        SCOPED_TRACE(resolution);
        TWaveHeader header{};
        std::unique_ptr<TFileSource> source = OpenSourceFile(path);
        ASSERT_TRUE(source);
        const TSourceLayout layout = ReadWaveHeader(*source, header);
        // Raised after the header was read, so the layout still fits the real file. The claim
        // amounts to 2147483647 samples of 16 bits where the file holds three.
        header.DataSize = 0xFFFFFFFE;
        TWorkSamples context;
        ASSERT_EQ(LoadSamples(*source, layout, header, resolution, context), TLoadError::None);
        EXPECT_EQ(context.Count(resolution), 3u);
        // Looks at capacity, not size, because a buffer reserved from the header's claim and then
        // filled with three samples would have the right size. 64 leaves room for normal growth.
        EXPECT_LE(std::max(context.Samples8.capacity(), context.Samples16.capacity()), 64u);
        // At resolution 8 the values 100, 200 and 300 divided by 256 round down to 0, 0 and 1.
        if (resolution == 9)
            EXPECT_EQ(context.Samples16, (std::vector<std::int16_t>{100, 200, 300}));
        else
            EXPECT_EQ(context.Samples8, S8({0, 0, 1}));
    }
}

TEST(UpdateWaveHeader, ZeroKeepsAFieldAndAlignAndRateAreAlwaysRecomputed) {
    struct {
        const char* Name;
        std::uint16_t Channels;
        std::uint32_t Rate;
        std::uint16_t Bits;
        std::uint32_t DataSize;
        TBytes Expected;
    } const cases[] = {
        {"all zero", 0, 0, 0, 0, CanonicalHeaderBytes(1, 2, 22050, 16, 1000)},
        {"bits only", 0, 0, 8, 0, CanonicalHeaderBytes(1, 2, 22050, 8, 1000)},
        {"channels only", 1, 0, 0, 0, CanonicalHeaderBytes(1, 1, 22050, 16, 1000)},
        {"rate only", 0, 8000, 0, 0, CanonicalHeaderBytes(1, 2, 8000, 16, 1000)},
        {"size only", 0, 0, 0, 77, CanonicalHeaderBytes(1, 2, 22050, 16, 77)},
        {"everything", 6, 48000, 24, 12, CanonicalHeaderBytes(1, 6, 48000, 24, 12)},
        {"largest fields, no overflow", 65535, 4294967295u, 65535, 0,
         [] {
             TBytes b = CanonicalHeaderBytes(1, 65535, 4294967295u, 65535, 1000);
             // Channels times bits is 65535 * 65535; divided by 8 that is 536854528, whose low 16
             // bits are 49152. The rate is multiplied in before the division by 8: the product
             // just fits 64 bits, and the low 32 bits of the quotient are 16383. Multiplying the
             // rounded block align by the rate would give another value.
             const TBytes rate = Le32(16383), align = Le16(49152); // both kept modulo their width
             std::copy(rate.begin(), rate.end(), b.begin() + 28);
             std::copy(align.begin(), align.end(), b.begin() + 32);
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // start from stale align and rate fields
        TBytes start = CanonicalHeaderBytes(1, 2, 22050, 16, 1000);
        // Both differ from the right values, 22050 * 4 = 88200 and 4, so even the row that passes
        // only zeros proves that they are recomputed.
        const TBytes staleRate = Le32(1), staleAlign = Le16(99);
        // Offsets 28 and 32 are the byte rate and block align fields of the 44-byte header.
        std::copy(staleRate.begin(), staleRate.end(), start.begin() + 28);
        std::copy(staleAlign.begin(), staleAlign.end(), start.begin() + 32);
        TWaveHeader h = HeaderOf(start);
        // Because zero means keep, a data size of 0 can't be set through this call: the first row
        // still expects 1000.
        UpdateWaveHeader(h, c.Channels, c.Rate, c.Bits, c.DataSize);
        // Comparing the whole header also catches a RIFF size that did not follow the new data
        // size.
        EXPECT_EQ(HeaderBytes(h), c.Expected);
    }
}

} // namespace
