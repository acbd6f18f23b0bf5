/*
 * Proves that the incremental encoder gives the same stream, preview and progress however its
 * input is cut. CheckEveryCut encodes a signal in one go, optionally compares that with a stream
 * assembled from the reference search, then replays the signal through EncodeInBlocks for each
 * plan from CutPlans. One random generator is passed through all these steps, so block sizes and
 * drain moments depend on the order of the calls. The last tests cover extreme depths and the
 * behaviour of Finish.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Signals.h"
#include "codec/Encoder.h"
#include "support/WholeEncoder.h"
#include "codec/StreamEncoder.h"
#include "support/CodecReference.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// What one encoding run produced. The plain search leaves Progress empty, so that field is
// compared just between the whole-buffer and block runs.
template <class R> struct TEncoded {
    TBytes Stream;
    std::vector<typename R::TPreview> Preview;
    std::vector<int> Progress;
};

template <class R> const TCodecTables& TablesOf() { return R::Bits == 8 ? kCodecTables8 : kCodecTables9; }

template <class R> TEncoded<R> EncodeWhole(const std::vector<typename R::TSample>& samples, int depth) {
    TEncoded<R> out;
    const TProgressFn record = [&](int percent) { out.Progress.push_back(percent); };
    // The branch has to be constexpr: sample and preview types differ between resolutions, and the
    // branch not taken must not be compiled for the wrong ones.
    if constexpr (R::Bits == 8)
        EncodeAdpcm8(kCodecTables8, samples, depth, out.Stream, out.Preview, record);
    else
        EncodeAdpcm9(kCodecTables9, samples, depth, out.Stream, out.Preview, record);
    return out;
}

// The stream written out by hand from the plain search, nibble by nibble.
template <class R> TEncoded<R> EncodeWithPlainSearch(const std::vector<typename R::TSample>& samples, int depth) {
    const TCodecTables& tables = TablesOf<R>();
    TEncoded<R> out;
    // An empty source gives an empty stream without even an end marker, and the code below reads
    // samples[0].
    if (samples.empty()) return out;
    int value = 0;
    if constexpr (R::Bits == 8) {
        value = samples[0];
        out.Stream.push_back(static_cast<std::uint8_t>(value));
        // The 8-bit preview is unsigned with its middle at 128, so -128 becomes 0 and 0 becomes
        // 128.
        out.Preview.push_back(static_cast<std::uint8_t>(value + 128));
    } else {
        const std::int8_t first = FirstSample9(samples[0]);
        out.Stream = {0x81, static_cast<std::uint8_t>(first)};
        // Decoding starts from the stored byte scaled back up, not from the source sample, so the
        // low bits are already lost here: a first byte of -3 gives -768.
        value = first * 256;
        out.Preview.push_back(static_cast<std::int16_t>(value));
    }
    std::vector<int> nibbles;
    std::int8_t step = 0;
    const auto d = static_cast<std::int16_t>(depth);
    for (std::size_t k = 1; k < samples.size(); ++k) {
        const auto position = static_cast<std::int32_t>(k);
        if constexpr (R::Bits == 8) {
            const int code =
                ReferenceFindBestCode8(tables, samples, static_cast<std::int8_t>(value), step, d, position).Code;
            // The next search starts from the reconstructed value, not the source, so coding
            // errors carry forward as they do for a decoder. This must come before the step
            // changes, because the code was chosen for the old step.
            value = Reconstruct8(tables, static_cast<std::int8_t>(value), step, code);
            out.Preview.push_back(static_cast<std::uint8_t>(value + 128));
            // Moves the lowest bit of the code to the top of the nibble: code 5 becomes 2 + 8 =
            // 10, and code 1 becomes 8.
            nibbles.push_back(code / 2 + 8 * (code % 2));
            step = AdaptStepIndex(tables, step, code / 2);
        } else {
            const int code =
                ReferenceFindBestCode9(tables, samples, static_cast<std::int16_t>(value), step, d, position).Code;
            value = Reconstruct9(tables, static_cast<std::int16_t>(value), step, code);
            out.Preview.push_back(static_cast<std::int16_t>(value));
            nibbles.push_back(code / 2 + 8 * (code % 2));
            step = AdaptStepIndex(tables, step, code / 2);
        }
    }
    // The marker's length depends on the step left by the last code, so it can be added only after
    // the loop. Its nibbles of 8 are packed together with the codes and may share a byte with the
    // last one.
    nibbles.insert(nibbles.end(), static_cast<std::size_t>(EndMarkerLength(tables, step)), 8);
    for (std::size_t i = 0; i < nibbles.size(); i += 2) {
        // The earlier nibble goes into the low half of the byte. An odd count leaves the last high
        // half at 0.
        const int high = i + 1 < nibbles.size() ? nibbles[i + 1] : 0;
        out.Stream.push_back(static_cast<std::uint8_t>(nibbles[i] | high << 4));
    }
    return out;
}

// Feeds the samples in blocks of the given sizes (the last block takes the
// rest) and drains the output at random moments. After every push it checks
// that exactly the last `depth` samples are held back.
template <class R>
TEncoded<R> EncodeInBlocks(const std::vector<typename R::TSample>& samples, int depth,
                           const std::vector<std::size_t>& sizes, std::mt19937& random) {
    TEncoded<R> out;
    TAdpcmEncoder<R> encoder(TablesOf<R>(), depth, samples.size(),
                             [&](int percent) { out.Progress.push_back(percent); });
    std::size_t pushed = 0;
    std::size_t previewSeen = 0;
    // Appends what the encoder has ready. The takes hand over just what is new since the previous
    // drain, so the joined pieces must equal the whole result.
    auto drain = [&] {
        const TBytes bytes = encoder.TakeBytes();
        const auto preview = encoder.TakePreview();
        out.Stream.insert(out.Stream.end(), bytes.begin(), bytes.end());
        out.Preview.insert(out.Preview.end(), preview.begin(), preview.end());
        previewSeen += preview.size();
    };
    for (std::size_t i = 0; pushed < samples.size(); ++i) {
        // Planned sizes are cut to what is left, so a plan may overshoot the signal. When the plan
        // runs out, one block takes the remainder, which also ends the loop for plans that stop
        // short.
        const std::size_t size =
            i < sizes.size() ? std::min(sizes[i], samples.size() - pushed) : samples.size() - pushed;
        encoder.Push(std::span(samples).subspan(pushed, size));
        pushed += size;
        // previewSeen moves only in drain(), so the count is checked right after one. The last
        // push drains too, which shows that samples stay held back until Finish even when the
        // source is complete.
        if (random() % 3 == 0 || pushed == samples.size()) {
            drain();
            // The first sample needs no search and comes out at once; each later one waits for
            // `depth` samples after it. With 10 pushed at depth 2, 1 + (9 - 2) = 8 are coded.
            // Comparing before subtracting keeps the unsigned difference from wrapping, and 0
            // pushed, possible after empty blocks, is handled apart.
            const std::size_t coded = pushed == 0 ? 0
                                                  : 1 + (pushed - 1 > static_cast<std::size_t>(depth)
                                                             ? pushed - 1 - static_cast<std::size_t>(depth)
                                                             : 0);
            EXPECT_EQ(previewSeen, coded) << "after " << pushed << " samples";
        }
    }
    // Finish codes the held-back samples and closes the stream, so a further drain is needed to
    // collect the tail.
    encoder.Finish();
    drain();
    return out;
}

template <class R> std::vector<std::vector<std::size_t>> CutPlans(std::size_t count, int depth, std::mt19937& random) {
    auto randomSizes = [&](std::size_t low, std::size_t high) {
        std::uniform_int_distribution<std::size_t> size(low, high);
        std::vector<std::size_t> sizes;
        // Sizes of 0 add a block without advancing the total, so the list can be longer than
        // count. A count of 0 gives an empty list.
        for (std::size_t total = 0; total < count;) total += sizes.emplace_back(size(random));
        return sizes;
    };
    return {
        std::vector<std::size_t>(count, 1),
        // Empty blocks and blocks no longer than the look-ahead.
        randomSizes(0, static_cast<std::size_t>(std::max(depth, 1))),
        randomSizes(1, 50),
        {1},     // the first sample alone, then the rest
        {count}, // one block
    };
}

template <class R>
void CheckEveryCut(const std::vector<typename R::TSample>& samples, int depth, bool againstPlainSearch,
                   std::mt19937& random) {
    // The reference for all the cuts, so it is encoded once. A failed ASSERT here leaves this
    // helper alone; the calling test goes on with its next signal.
    const TEncoded<R> whole = EncodeWhole<R>(samples, depth);
    if (againstPlainSearch) {
        const TEncoded<R> plain = EncodeWithPlainSearch<R>(samples, depth);
        ASSERT_EQ(whole.Stream, plain.Stream);
        ASSERT_EQ(whole.Preview, plain.Preview);
    }
    for (const std::vector<std::size_t>& sizes : CutPlans<R>(samples.size(), depth, random)) {
        SCOPED_TRACE(testing::Message() << sizes.size() << " blocks, first " << (sizes.empty() ? 0 : sizes[0]));
        const TEncoded<R> blocks = EncodeInBlocks<R>(samples, depth, sizes, random);
        ASSERT_EQ(blocks.Stream, whole.Stream);
        ASSERT_EQ(blocks.Preview, whole.Preview);
        ASSERT_EQ(blocks.Progress, whole.Progress);
    }
}

TEST(StreamEncoder, AnyCutGivesTheWholeBufferResultAndThePlainSearchStream) {
    std::mt19937 random(5);
    for (const TSignal& signal : SignalSet(301))
        for (int depth = 1; depth <= 2; ++depth) {
            SCOPED_TRACE(testing::Message() << signal.Name << " depth " << depth);
            CheckEveryCut<TResolution8>(To8(signal.Samples16), depth, true, random);
            CheckEveryCut<TResolution9>(signal.Samples16, depth, true, random);
        }
}

// A long signal cut into large blocks: the held-back samples cross many joins.
TEST(StreamEncoder, LongSignalInBlocksGivesTheWholeBufferResult) {
    std::mt19937 random(6);
    // Too long for the plain search, which at depth 2 would take 4096 steps for each of 20001
    // samples, so the whole-buffer encoder is the sole reference here.
    const std::vector<std::int16_t> samples = Bursts16(20001, 3);
    for (int depth = 1; depth <= 2; ++depth) {
        SCOPED_TRACE(testing::Message() << "depth " << depth);
        CheckEveryCut<TResolution8>(To8(samples), depth, false, random);
        CheckEveryCut<TResolution9>(samples, depth, false, random);
    }
}

// Depths the conversion never uses still hold back exactly what the search
// reads; one beyond the source reads to its end, so nothing is coded before Finish.
TEST(StreamEncoder, UnusualDepthsGiveTheWholeBufferResult) {
    std::mt19937 random(7);
    const std::vector<std::int16_t> samples = Bursts16(40, 4);
    for (int depth : {0, 3, 6}) {
        SCOPED_TRACE(testing::Message() << "depth " << depth);
        // The plain search takes 16^(depth + 1) steps a sample.
        const bool plain = depth <= 3;
        CheckEveryCut<TResolution8>(To8(samples), depth, plain, random);
        CheckEveryCut<TResolution9>(samples, depth, plain, random);
    }
    const std::vector<std::int16_t> tiny = {0, 4000, -3000, 9000, -32768, 32767};
    for (const std::vector<std::size_t>& sizes : {std::vector<std::size_t>(6, 1), std::vector<std::size_t>{2, 0, 3}}) {
        // The depth is far beyond the six samples, so each search would read to the end of the
        // source and must wait for it.
        TAdpcmEncoder9 encoder(kCodecTables9, 0x7FFF, tiny.size());
        std::size_t pushed = 0;
        std::size_t previewSeen = 0;
        for (std::size_t size : sizes) {
            encoder.Push(std::span(tiny).subspan(pushed, size));
            pushed += size;
            previewSeen += encoder.TakePreview().size();
            EXPECT_EQ(previewSeen, pushed == 0 ? 0u : 1u); // the first sample only
        }
        // Pushes what the sizes left over: one sample after {2, 0, 3}, and an empty block after
        // six single samples.
        encoder.Push(std::span(tiny).subspan(pushed));
        encoder.Finish();
        TBytes stream = encoder.TakeBytes();
        const TEncoded<TResolution9> whole = EncodeWhole<TResolution9>(tiny, 0x7FFF);
        EXPECT_EQ(stream, whole.Stream);
        EXPECT_EQ(stream, EncodeWithPlainSearch<TResolution9>(tiny, 0x7FFF).Stream);
    }
}

TEST(StreamEncoder, FinishClosesTheStreamOnce) {
    TAdpcmEncoder8 empty(kCodecTables8, 2, 0);
    // An empty push to an encoder expecting no samples must be harmless, and Finish must still
    // mark it finished.
    empty.Push({});
    empty.Finish();
    EXPECT_TRUE(empty.Finished());
    EXPECT_TRUE(empty.TakeBytes().empty());
    EXPECT_TRUE(empty.TakePreview().empty());

    const std::vector<std::int8_t> samples = {0, 0, 0, 60};
    TAdpcmEncoder8 encoder(kCodecTables8, 2, samples.size());
    encoder.Push(samples);
    EXPECT_FALSE(encoder.Finished());
    encoder.Finish();
    // A second Finish must not add another end marker, and a push after it must not add samples;
    // the exact bytes below would show either.
    encoder.Finish();
    encoder.Push(samples);
    // After the first sample come nibbles F, 7, 7 and then eleven 8s of end marker. The look-ahead
    // already sees the 60: the preview first dips from 128 to 117, and the same magnitude 7 then
    // moves it by 23 and 42, up to 182.
    EXPECT_EQ(encoder.TakeBytes(), (TBytes{0x00, 0x7F, 0x87, 0x88, 0x88, 0x88, 0x88, 0x88}));
    EXPECT_EQ(encoder.TakePreview(), (TBytes{128, 117, 140, 182}));
    EXPECT_TRUE(encoder.TakeBytes().empty());
}

} // namespace
