/*
 * These tests feed byte streams to DecodeAdpcmStream and check the samples and the two flags it
 * returns. A stream opens with its first sample, one byte at resolution 8 or the byte 0x81 and a
 * high byte at resolution 9. After that each byte holds two codes, low nibble first, up to the end
 * marker. One test uses streams worked out by hand, the other random bytes for which only general
 * limits can be checked.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "codec/Decoder.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// EndFound and Valid are independent: a stream that runs out without a marker is still valid,
// while one without a complete lead is not.
struct TDecodeCase {
    const char* Name;
    int Resolution;
    TBytes Stream;
    std::vector<int> Samples;
    bool EndFound, Valid;
};

TEST(Decoder, KnownStreams) {
    // In a nibble, bit 3 is the sign and bits 0 to 2 the magnitude. For "wrap", 0x78 starts at
    // 120, nibble 5 adds level 8 and wraps to -128, and nibble 8 then ends the stream in row 1.
    // Nibble 8 is a marker only in rows 0 to 2; higher up it yields a sample.
    const TDecodeCase cases[] = {
        {"one sample", 8, {0x00, 0x08}, {0}, true, true},
        {"marker in the high half", 8, {0x00, 0x80}, {0, 0}, true, true},
        {"wrap", 8, {0x78, 0x85}, {120, -128}, true, true},
        {"dip", 8, {0x00, 0x3F, 0x88, 0x08}, {0, -11, -1, -2, -3}, true, true},
        // The marker's nibbles at rows 12..3 move the value, as on the chip.
        {"long marker",
         8,
         {0x00, 0x7F, 0x87, 0x88, 0x88, 0x88, 0x88, 0x88},
         {0, -11, 12, 54, 52, 50, 48, 47, 46, 45, 44, 43, 42, 41},
         true,
         true},
        {"padding after the marker", 8, {0x05, 0x08, 0x77}, {5}, true, true},
        {"no marker", 8, {0x05, 0x77}, {5, 16, 39}, false, true},
        {"first sample only", 8, {0x05}, {5}, false, true},
        {"empty", 8, {}, {}, false, false},
        {"one sample", 9, {0x81, 0x00, 0x08}, {0}, true, true},
        {"negative first", 9, {0x81, 0xFF, 0x82}, {-256, 0}, true, true},
        {"full-scale fall", 9, {0x81, 0x7F, 0x8F, 0x88}, {32512, 30848, 30592, 30464}, true, true},
        {"alternating", 9, {0x81, 0x03, 0x3F, 0x8B, 0x88}, {768, -896, 1024, -896, -1152, -1280}, true, true},
        {"no lead byte", 9, {0x80, 0x00, 0x08}, {}, false, false},
        {"too short", 9, {0x81}, {}, false, false},
        {"held at the top", 9, {0x81, 0x7F, 0x07}, {32512, 32640, 32640}, false, true},
        {"held at the bottom", 9, {0x81, 0x80, 0x0F}, {-32768, -32768, -32512}, false, true},
        {"resolution 7", 7, {0x81, 0x00, 0x08}, {}, false, false},
    };
    for (const TDecodeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Name << " resolution " << c.Resolution);
        const TDecodedStream decoded = DecodeAdpcmStream(c.Stream, c.Resolution);
        EXPECT_EQ(std::vector<int>(decoded.Samples.begin(), decoded.Samples.end()), c.Samples);
        EXPECT_EQ(decoded.EndFound, c.EndFound);
        EXPECT_EQ(decoded.Valid, c.Valid);
    }
}

TEST(Decoder, AnyBytesDecodeWithoutHarm) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(99);
    for (int round = 0; round < 2000; ++round) {
        TBytes bytes(std::uniform_int_distribution<int>(0, 40)(random));
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        // Without this, nearly every random stream would be turned away at resolution 9 for its
        // first byte, and the 9-bit decoding would hardly run.
        if (!bytes.empty() && round % 2 == 0) bytes[0] = 0x81;
        for (int resolution : {8, 9}) {
            const TDecodedStream decoded = DecodeAdpcmStream(bytes, resolution);
            const std::size_t lead = resolution == 8 ? 1 : 2;
            // One value per nibble at most, plus the first sample.
            EXPECT_LE(decoded.Samples.size(), bytes.size() < lead ? 0 : 1 + 2 * (bytes.size() - lead));
            for (const std::int16_t v : decoded.Samples) {
                if (resolution == 8) {
                    EXPECT_GE(v, -128);
                    EXPECT_LE(v, 127);
                } else {
                    // The first sample is a multiple of 256, each move is a multiple of 128, and
                    // so are the limits -32768 and 32640 at which values are held.
                    EXPECT_EQ(v % 128, 0);
                }
            }
        }
    }
}

} // namespace
