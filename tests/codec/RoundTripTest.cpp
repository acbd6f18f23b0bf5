/*
 * These tests encode generated signals and check that the stream, the preview and the decoder
 * agree. CheckStream first decodes the stream and compares it with the preview, then replays the
 * encoder's state, value and step index, from the codes in the stream. On short signals the replay
 * also asks the reference search for its choice at each sample. The final step index then predicts
 * the marker's length and the size of the stream.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Signals.h"
#include "codec/Decoder.h"
#include "codec/Encoder.h"
#include "support/WholeEncoder.h"
#include "support/CodecReference.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// Gives the code of sample k, counted from 1 because sample 0 sits in the lead. Odd k is the low
// nibble. The sign moves from bit 3 to bit 0, which is the search's numbering: nibble 0xF is code
// 15, nibble 8 is code 1.
int CodeAt(const TBytes& stream, std::size_t lead, std::size_t k) {
    const std::uint8_t byte = stream[lead + (k - 1) / 2];
    const int nibble = k % 2 == 1 ? byte & 0x0F : byte >> 4;
    return (nibble & 7) * 2 + (nibble >> 3);
}

// Everything a finished stream must satisfy, whatever the signal.
template <class TSample, class TPreview>
void CheckStream(const TCodecTables& tables, int resolution, int depth, const std::vector<TSample>& samples,
                 const TBytes& stream, const std::vector<TPreview>& preview, bool replayWithReference) {
    const std::size_t count = samples.size();
    const std::size_t lead = resolution == 8 ? 1 : 2;
    ASSERT_EQ(preview.size(), count);
    if (count == 0) {
        EXPECT_TRUE(stream.empty());
        return;
    }

    // Decoding gives back the preview, then the end marker's own values.
    const TDecodedStream decoded = DecodeAdpcmStream(stream, resolution);
    ASSERT_TRUE(decoded.Valid);
    ASSERT_TRUE(decoded.EndFound);
    // The marker must not turn up among the samples. In a silent row codes 0 and 1 cost the same,
    // and only the rule that the first one wins keeps the encoder from writing a marker there.
    ASSERT_GE(decoded.Samples.size(), count);
    for (std::size_t k = 0; k < count; ++k) {
        const int expected = resolution == 8 ? static_cast<int>(preview[k]) - 128 : preview[k];
        ASSERT_EQ(decoded.Samples[k], expected) << "sample " << k;
    }

    // Replay the encoder's state and check every choice against the plain search.
    std::int8_t step = 0;
    int value = resolution == 8 ? static_cast<int>(preview[0]) - 128 : preview[0];
    for (std::size_t k = 1; k < count; ++k) {
        const int code = CodeAt(stream, lead, k);
        // Both arms of the conditional are compiled for either sample type, hence the casts; the
        // resolution picks the arm whose type really matches.
        if (replayWithReference) {
            const TSearchResult want =
                resolution == 8
                    ? ReferenceFindBestCode8(tables,
                                             std::span(reinterpret_cast<const std::int8_t*>(samples.data()), count),
                                             static_cast<std::int8_t>(value), step, static_cast<std::int16_t>(depth),
                                             static_cast<std::int32_t>(k))
                    : ReferenceFindBestCode9(tables,
                                             std::span(reinterpret_cast<const std::int16_t*>(samples.data()), count),
                                             static_cast<std::int16_t>(value), step, static_cast<std::int16_t>(depth),
                                             static_cast<std::int32_t>(k));
            ASSERT_EQ(code, want.Code) << "sample " << k;
        }
        // Value and step move on only after the search, which needs the state before sample k.
        value = resolution == 8 ? static_cast<int>(preview[k]) - 128 : preview[k];
        step = AdaptStepIndex(tables, step, code / 2);
    }

    const std::size_t nibbles = count - 1 + static_cast<std::size_t>(EndMarkerLength(tables, step));
    // The last marker nibble ends the stream without giving a sample, hence the -1.
    EXPECT_EQ(decoded.Samples.size(), count + static_cast<std::size_t>(EndMarkerLength(tables, step)) - 1);
    // Two nibbles share a byte, rounded up. Three samples ending in row 0 need 2 + 1 = 3 nibbles,
    // so two bytes after the lead, and the unused high nibble is zero.
    EXPECT_EQ(stream.size(), lead + (nibbles + 1) / 2);
    if (nibbles % 2 == 1) {
        EXPECT_EQ(stream.back() >> 4, 0);
    }
}

void CheckSignals(std::size_t longLength, bool replayWithReference) {
    for (const TSignal& signal : SignalSet(longLength))
        for (int depth = 1; depth <= 2; ++depth) {
            SCOPED_TRACE(testing::Message()
                         << signal.Name << " (" << signal.Samples16.size() << " samples) depth " << depth);
            const std::vector<std::int8_t> samples8 = To8(signal.Samples16);
            TBytes stream;
            TBytes preview8;
            EncodeAdpcm8(kCodecTables8, samples8, depth, stream, preview8, nullptr);
            CheckStream(kCodecTables8, 8, depth, samples8, stream, preview8, replayWithReference);

            std::vector<std::int16_t> preview16;
            EncodeAdpcm9(kCodecTables9, signal.Samples16, depth, stream, preview16, nullptr);
            CheckStream(kCodecTables9, 9, depth, signal.Samples16, stream, preview16, replayWithReference);

            // An 8-bit source widened to 16 bits, as the loader does at resolution 9.
            std::vector<std::int16_t> widened(samples8.begin(), samples8.end());
            // The product fits in 16 bits: -128 gives -32768 and 127 gives 32512.
            for (auto& s : widened) s = static_cast<std::int16_t>(s * 256);
            EncodeAdpcm9(kCodecTables9, widened, depth, stream, preview16, nullptr);
            CheckStream(kCodecTables9, 9, depth, widened, stream, preview16, replayWithReference);
        }
}

TEST(RoundTrip, ShortSignalsMatchThePlainSearchAndDecodeToThePreview) { CheckSignals(301, true); }

// Without the reference search, this run checks the preview, the marker and the stream size, but
// not the choice of each code.
TEST(RoundTrip, LongSignalsDecodeToThePreview) { CheckSignals(20001, false); }

} // namespace
