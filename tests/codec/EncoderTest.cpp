/*
 * These tests check the encoder's output byte by byte, along with its preview, end marker,
 * first-sample rounding and progress reports. The encoder writes the first sample directly, then
 * one nibble per further sample, and closes with marker nibbles that walk the step index down to a
 * silent row. The preview holds what a decoder will reproduce, not the input.
 */
#include <gtest/gtest.h>

#include <vector>

#include "codec/Decoder.h"
#include "codec/Encoder.h"
#include "support/WholeEncoder.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// Preview is unsigned at resolution 8, with 128 standing for zero, and signed at resolution 9.
struct TStreamCase {
    const char* Name;
    int Resolution;
    int Depth; // 0: the same stream at depth 1 and 2
    std::vector<int> Samples;
    TBytes Stream;
    std::vector<int> Preview;
};

TEST(Encoder, KnownStreams) {
    // The two climbs show what depth does. At depth 1 the codes reach 34 for the target 60. At
    // depth 2 the encoder accepts -11 for a sample of 0, because that raises the step index early,
    // and the last value gets to 54. The higher final step also needs a longer marker, 11 nibbles
    // instead of 7.
    const TStreamCase cases[] = {
        {"one sample", 8, 0, {0}, {0x00, 0x08}, {128}},
        {"two zeros", 8, 0, {0, 0}, {0x00, 0x80}, {128, 128}},
        {"three zeros", 8, 0, {0, 0, 0}, {0x00, 0x00, 0x08}, {128, 128, 128}},
        {"flat 100", 8, 0, {100, 100, 100}, {0x64, 0x00, 0x08}, {228, 228, 228}},
        {"wrap up", 8, 0, {120, -128}, {0x78, 0x85}, {248, 0}},
        {"wrap down", 8, 0, {-128, 127}, {0x80, 0x89}, {0, 255}},
        {"dip", 8, 0, {0, -128, 0}, {0x00, 0x3F, 0x88, 0x08}, {128, 117, 127}},
        {"climb fast", 8, 1, {0, 0, 0, 60}, {0x00, 0x70, 0x87, 0x88, 0x88, 0x88}, {128, 128, 139, 162}},
        {"climb normal", 8, 2, {0, 0, 0, 60}, {0x00, 0x7F, 0x87, 0x88, 0x88, 0x88, 0x88, 0x88}, {128, 117, 140, 182}},
        {"one sample", 9, 0, {0}, {0x81, 0x00, 0x08}, {0}},
        {"two zeros", 9, 0, {0, 0}, {0x81, 0x00, 0x80}, {0, 0}},
        {"negative first", 9, 0, {-129, 0}, {0x81, 0xFF, 0x82}, {-256, 0}},
        {"full-scale fall", 9, 0, {32767, 0}, {0x81, 0x7F, 0x8F, 0x88}, {32512, 30848}},
        {"alternating", 9, 0, {1000, -1000, 1000, -1000}, {0x81, 0x03, 0x3F, 0x8B, 0x88}, {768, -896, 1024, -896}},
    };
    for (const TStreamCase& c : cases)
        for (int depth = 1; depth <= 2; ++depth) {
            if (c.Depth != 0 && c.Depth != depth) continue;
            SCOPED_TRACE(testing::Message() << c.Name << " resolution " << c.Resolution << " depth " << depth);
            TBytes stream;
            std::vector<int> preview;
            if (c.Resolution == 8) {
                const std::vector<std::int8_t> samples(c.Samples.begin(), c.Samples.end());
                TBytes p;
                EncodeAdpcm8(kCodecTables8, samples, depth, stream, p, nullptr);
                preview.assign(p.begin(), p.end());
            } else {
                const std::vector<std::int16_t> samples(c.Samples.begin(), c.Samples.end());
                std::vector<std::int16_t> p;
                EncodeAdpcm9(kCodecTables9, samples, depth, stream, p, nullptr);
                preview.assign(p.begin(), p.end());
            }
            EXPECT_EQ(stream, c.Stream);
            EXPECT_EQ(preview, c.Preview);
        }
}

// Each marker nibble lowers the step by AdaptTable[step][0], and the one read in rows 0 to 2 ends
// the stream. Step 4 takes three nibbles, in rows 4, 3 and 2. Step 20 drops by 2 to row 18, which
// needs 17 more, so 18 in all.
TEST(Encoder, EndMarkerLengthFollowsTheFinalStepIndex) {
    const int expected[32] = {1,  1,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                              15, 16, 17, 18, 18, 19, 19, 20, 20, 21, 21, 22, 22, 23, 23, 23};
    for (const TCodecTables* tables : {&kCodecTables8, &kCodecTables9})
        for (int step = 0; step < 32; ++step) {
            SCOPED_TRACE(step);
            EXPECT_EQ(EndMarkerLength(*tables, static_cast<std::int8_t>(step)), expected[step]);
        }
}

// With no adaptation for magnitude 0, step 10 stays in row 10, where the level isn't zero, so only
// a limit on the count can end the loop. The limit must lie above 23, the longest marker the real
// tables need.
TEST(Encoder, EndMarkerEndsEvenWithTablesThatNeverReachASilentRow) {
    TCodecTables stuck = kCodecTables8;
    for (auto& row : stuck.AdaptTable) row[0] = 0;
    EXPECT_EQ(EndMarkerLength(stuck, 0), 1);
    const int length = EndMarkerLength(stuck, 10);
    EXPECT_GT(length, 23);
    EXPECT_LE(length, 32);
}

TEST(Encoder, FirstSample9ShiftsThenHalvesTowardZero) {
    struct TCase {
        int Sample, First;
    };
    // The sample is shifted right by 7, which rounds down, and then halved toward zero. So -128
    // gives -1 and then 0, while -129 gives -2 and then -1. A plain division by 256 would turn
    // -129 into 0.
    const TCase cases[] = {
        {0, 0},         {255, 0},       {256, 1},       {-128, 0},    {-129, -1},   {-384, -1},
        {-385, -2},     {-640, -2},     {-641, -3},     {32767, 127}, {32512, 127}, {32511, 126},
        {-32768, -128}, {-32641, -128}, {-32640, -127}, {1000, 3},    {-1000, -4},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Sample);
        EXPECT_EQ(FirstSample9(static_cast<std::int16_t>(c.Sample)), c.First);
    }
}

TEST(Encoder, ProgressIsReportedOnlyWhenThePercentageChanges) {
    struct TCase {
        std::size_t Count;
        std::vector<int> Expected; // empty: computed below
    };
    const TCase cases[] = {{1, {}}, {2, {100}}, {3, {66, 100}}, {5, {40, 60, 80, 100}}, {300, {}}, {1001, {}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Count);
        std::vector<int> expected = c.Expected;
        // The first sample is stored without a search and reports nothing, so a count of 1 expects
        // no calls. With 300 samples the second one gives 200 / 300 = 0, so the reports start at 0
        // and not at 1.
        if (expected.empty() && c.Count > 1)
            for (std::size_t k = 1; k < c.Count; ++k) {
                const int percent = static_cast<int>((k + 1) * 100 / c.Count);
                if (expected.empty() || expected.back() != percent) expected.push_back(percent);
            }
        for (int resolution : {8, 9}) {
            std::vector<int> reported;
            const TProgressFn record = [&](int percent) { reported.push_back(percent); };
            TBytes stream;
            if (resolution == 8) {
                TBytes preview;
                EncodeAdpcm8(kCodecTables8, std::vector<std::int8_t>(c.Count, 3), 1, stream, preview, record);
            } else {
                std::vector<std::int16_t> preview;
                EncodeAdpcm9(kCodecTables9, std::vector<std::int16_t>(c.Count, 300), 1, stream, preview, record);
            }
            EXPECT_EQ(reported, expected) << "resolution " << resolution;
        }
    }
}

TEST(Encoder, NoSamplesGiveAnEmptyStream) {
    // The outputs start with old content to show that the encoder clears them even when there is
    // nothing to encode.
    TBytes stream{1, 2, 3};
    TBytes preview8{4};
    std::vector<std::int16_t> preview16{5};
    int calls = 0;
    const TProgressFn count = [&](int) { ++calls; };
    EncodeAdpcm8(kCodecTables8, {}, 2, stream, preview8, count);
    EXPECT_TRUE(stream.empty());
    EXPECT_TRUE(preview8.empty());
    // Filled again, so that the 9-bit call has something of its own to clear.
    stream = {1};
    EncodeAdpcm9(kCodecTables9, {}, 2, stream, preview16, count);
    EXPECT_TRUE(stream.empty());
    EXPECT_TRUE(preview16.empty());
    EXPECT_EQ(calls, 0);
}

} // namespace
