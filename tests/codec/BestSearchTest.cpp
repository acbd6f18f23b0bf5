#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "Signals.h"
#include "codec/BestSearchDetail.h"
#include "codec/Decoder.h"
#include "codec/Encoder.h"
#include "support/WholeEncoder.h"

namespace {

using TCodes = std::vector<std::uint8_t>;

// The smallest total squared error over every code sequence, by plain
// enumeration with the decoder's own rules.
struct TExhaustive {
    const TCodecTables& Tables;
    std::uint64_t Best = std::numeric_limits<std::uint64_t>::max();

    void Walk8(std::span<const std::int8_t> s, std::size_t k, std::int8_t value, std::int8_t step,
               std::uint64_t total) {
        if (k == s.size()) {
            Best = std::min(Best, total);
            return;
        }
        for (int code = 0; code < 16; ++code) {
            const std::int8_t next = Reconstruct8(Tables, value, step, code);
            const std::int64_t e = s[k] - next;
            Walk8(s, k + 1, next, AdaptStepIndex(Tables, step, code / 2), total + static_cast<std::uint64_t>(e * e));
        }
    }

    void Walk9(std::span<const std::int16_t> s, std::size_t k, std::int16_t value, std::int8_t step,
               std::uint64_t total) {
        if (k == s.size()) {
            Best = std::min(Best, total);
            return;
        }
        for (int code = 0; code < 16; ++code) {
            const std::int32_t next = Reconstruct9(Tables, value, step, code);
            if (next > 32767 || next < -32768) continue;
            const std::int64_t e = s[k] - next;
            Walk9(s, k + 1, static_cast<std::int16_t>(next), AdaptStepIndex(Tables, step, code / 2),
                  total + static_cast<std::uint64_t>(e * e));
        }
    }
};

// Every build and width this machine runs, with the default traceback.
std::vector<TBestOptions> AllBuilds() {
    std::vector<TBestOptions> builds;
    for (TSearchIsa isa : {TSearchIsa::Portable, TSearchIsa::Sse41, TSearchIsa::Avx2}) {
        if (!SearchIsaAvailable(isa)) continue;
        for (bool avx512 : {false, true}) {
            if (avx512 && (isa != TSearchIsa::Avx2 || !BestAvx512Available())) continue;
            for (TBestWidth width : {TBestWidth::Auto, TBestWidth::W16, TBestWidth::W32, TBestWidth::W64}) {
                TBestOptions options;
                options.Isa = isa;
                options.Avx512 = avx512;
                options.Width = width;
                builds.push_back(options);
            }
        }
    }
    return builds;
}

std::string Describe(const TBestOptions& o) {
    return std::string(SearchIsaName(o.Isa)) + (o.Avx512 ? "+avx512" : "") + " width " +
           std::to_string(static_cast<int>(o.Width));
}

TEST(BestSearch, ShortInputsReachTheEnumeratedMinimum) {
    std::mt19937 random(5);
    // Values near the 8-bit wrap and the 16-bit limits, and anything at all.
    const int edges[] = {-32768, -32700, -200, 0, 150, 32600, 32767};
    for (int round = 0; round < 40; ++round) {
        const std::size_t length = round < 2 ? 7 : 2 + static_cast<std::size_t>(round % 5);
        std::vector<std::int16_t> s16(length);
        for (auto& v : s16)
            v = static_cast<std::int16_t>(random() % 3 == 0 ? edges[random() % 7]
                                                            : static_cast<int>(random() % 65536) - 32768);
        const std::vector<std::int8_t> s8 = To8(s16);
        SCOPED_TRACE(testing::Message() << "round " << round << " length " << length);

        TExhaustive all8{kCodecTables8};
        all8.Walk8(s8, 1, s8[0], 0, 0);
        TExhaustive all9{kCodecTables9};
        const auto first = static_cast<std::int16_t>(FirstSample9(s16[0]) * 256);
        all9.Walk9(s16, 1, first, 0, static_cast<std::uint64_t>((s16[0] - first) * (s16[0] - first)));

        const TBestCodes best8 = FindOptimalCodes8(kCodecTables8, s8, {}, nullptr);
        const TBestCodes best9 = FindOptimalCodes9(kCodecTables9, s16, {}, nullptr);
        ASSERT_EQ(best8.Codes.size(), length - 1);
        ASSERT_EQ(best9.Codes.size(), length - 1);
        EXPECT_EQ(SquaredError8(kCodecTables8, s8, best8.Codes), all8.Best);
        EXPECT_EQ(SquaredError9(kCodecTables9, s16, best9.Codes), all9.Best);
        for (const TBestOptions& o : AllBuilds()) {
            EXPECT_EQ(FindOptimalCodes8With(o, kCodecTables8, s8, {}, nullptr).Codes, best8.Codes) << Describe(o);
            EXPECT_EQ(FindOptimalCodes9With(o, kCodecTables9, s16, {}, nullptr).Codes, best9.Codes) << Describe(o);
        }
    }
}

TEST(BestSearch, TiesFollowTheDocumentedOrder) {
    // Silence: every path staying at 0 is optimal; the smallest code (0, add
    // magnitude 0) wins at every step, and StepIndex stays 0.
    const std::vector<std::int8_t> silence(9, 0);
    EXPECT_EQ(FindOptimalCodes8(kCodecTables8, silence, {}, nullptr).Codes, TCodes(8, 0));
    // Nothing to code for fewer than two samples.
    EXPECT_TRUE(FindOptimalCodes8(kCodecTables8, std::span<const std::int8_t>{}, {}, nullptr).Codes.empty());
    EXPECT_TRUE(FindOptimalCodes9(kCodecTables9, std::vector<std::int16_t>{5}, {}, nullptr).Codes.empty());
}

// Every build and width, and every way of keeping the decisions: merged paths
// committed early (the default), one traceback over the whole file, a ring so
// small that it grows again and again, its rows wrapped round the store, and
// the checkpoint fallback with a ring so small that it runs several levels
// deep.
TEST(BestSearch, BuildsWidthsAndTracebacksGiveTheSameCodes) {
    std::vector<TSignal> signals;
    for (const TSignal& s : SignalSet(64))
        if (s.Name == "noise3" || s.Name == "noise" || s.Name == "square" || s.Name == "sweep" ||
            s.Name == "quiet noise")
            signals.push_back(s);
    signals.push_back({"speech-like", Bursts16(160, 3)});
    int grown = 0;
    for (const TSignal& signal : signals) {
        SCOPED_TRACE(signal.Name);
        const std::vector<std::int8_t> s8 = To8(signal.Samples16);
        // The reference: every state computed at 64 bits, one traceback at the end.
        TBestOptions wide;
        wide.Width = TBestWidth::W64;
        wide.RingSteps = signal.Samples16.size();
        wide.MergeEvery = signal.Samples16.size() + 1;
        wide.SkipFarStates = false;
        const TCodes want8 = FindOptimalCodes8With(wide, kCodecTables8, s8, {}, nullptr).Codes;
        const TCodes want9 = FindOptimalCodes9With(wide, kCodecTables9, signal.Samples16, {}, nullptr).Codes;

        std::vector<TBestOptions> variants = AllBuilds();
        for (TBestOptions o : AllBuilds()) {
            // Tracebacks do not depend on the build: two builds are enough.
            const bool pair = o.Isa == TSearchIsa::Portable || o.Isa == PreferredSearchIsa();
            if (o.Width == TBestWidth::Auto || o.Width == TBestWidth::W64 || !pair) continue;
            o.RingSteps = 32; // commits as paths merge, the ring wrapping round
            variants.push_back(o);
            // Blocks left out by their bound, at both resolutions: a margin so
            // small that stretches fail and are searched again, and a wider one.
            for (std::uint64_t margin : {std::uint64_t{64}, std::uint64_t{1} << 14}) {
                TBestOptions blocks = o;
                blocks.Margin = margin;
                variants.push_back(blocks);
            }
            o.RingSteps = 6; // no merging (rows of few states: 24 samples): checkpoints three levels deep
            TBestOptions growing = o; // paths outgrow it at once
            growing.Stores = 64;
            growing.GrowFrom = 0;
            variants.push_back(growing);
            o.Stores = 1;
            o.MergeCommits = false;
            o.LeafSteps = 4;
            o.Checkpoints = 3;
            variants.push_back(o);
        }
        for (const TBestOptions& o : variants) {
            TBestStats stats8, stats9;
            if (!o.MergeCommits && s8.size() <= o.RingSteps) continue;
            EXPECT_EQ(FindOptimalCodes8With(o, kCodecTables8, s8, {}, nullptr, &stats8).Codes, want8)
                << Describe(o) << " ring " << o.RingSteps << " margin " << o.Margin;
            EXPECT_EQ(FindOptimalCodes9With(o, kCodecTables9, signal.Samples16, {}, nullptr, &stats9).Codes, want9)
                << Describe(o) << " ring " << o.RingSteps << " margin " << o.Margin;
            if (!o.MergeCommits) {
                EXPECT_TRUE(stats8.CheckpointFallback);
                EXPECT_TRUE(stats9.CheckpointFallback);
            }
            if (o.Stores > 2) grown += stats8.Grown + stats9.Grown;
        }
    }
    EXPECT_GE(grown, 16); // the small ring grew, more than once a search
}

// Long enough for the ring to wrap, the far-state limits to be raised and
// held, stretches to be searched again and a 9-bit pass to hand over to 32
// bits: the default search against every state at 64 bits with one traceback.
TEST(BestSearch, LongLoudSignalsMatchTheWideReference) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::vector<std::int16_t> noise(2500), mixed(2500);
    for (auto& v : noise) v = static_cast<std::int16_t>(any(random));
    const std::vector<std::int16_t> bursts = Bursts16(mixed.size(), 9);
    for (std::size_t k = 0; k < mixed.size(); ++k) // quiet speech-like stretches, loud noise between
        mixed[k] = (k / 500) % 2 == 0 ? static_cast<std::int16_t>(bursts[k] / 8) : noise[k];
    for (const auto& [name, s16] : {std::pair{"noise", noise}, std::pair{"mixed", mixed}}) {
        SCOPED_TRACE(name);
        const std::vector<std::int8_t> s8 = To8(s16);
        TBestOptions wide;
        wide.Width = TBestWidth::W64;
        wide.RingSteps = s16.size();
        wide.MergeEvery = s16.size() + 1;
        wide.SkipFarStates = false;
        TBestStats stats8, stats9;
        EXPECT_EQ(
            FindOptimalCodes8With(TBestOptions{PreferredSearchIsa()}, kCodecTables8, s8, {}, nullptr, &stats8).Codes,
            FindOptimalCodes8With(wide, kCodecTables8, s8, {}, nullptr).Codes);
        EXPECT_EQ(
            FindOptimalCodes9With(TBestOptions{PreferredSearchIsa()}, kCodecTables9, s16, {}, nullptr, &stats9).Codes,
            FindOptimalCodes9With(wide, kCodecTables9, s16, {}, nullptr).Codes);
        EXPECT_GT(stats8.Rollbacks + stats9.Rollbacks, 0); // the paths this test is for were taken
    }
}

std::uint64_t PreviewError8(std::span<const std::int8_t> s, const std::vector<std::uint8_t>& preview) {
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
        const std::int64_t e = s[k] - (preview[k] - 128);
        total += static_cast<std::uint64_t>(e * e);
    }
    return total;
}

std::uint64_t PreviewError9(std::span<const std::int16_t> s, const std::vector<std::int16_t>& preview) {
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
        const std::int64_t e = s[k] - preview[k];
        total += static_cast<std::uint64_t>(e * e);
    }
    return total;
}

// The streams decode to their previews, end with a marker, and never have more
// squared error than either look-ahead mode's.
TEST(BestSearch, StreamsDecodeToThePreviewAndBeatTheLookAheadModes) {
    std::vector<TSignal> signals = SignalSet(400);
    signals.push_back({"speech-like", Bursts16(1000, 4)});
    for (const TSignal& signal : signals) {
        if (signal.Samples16.empty()) continue;
        SCOPED_TRACE(signal.Name);
        const std::vector<std::int8_t> s8 = To8(signal.Samples16);
        std::vector<std::uint8_t> stream, preview8;
        std::vector<std::int16_t> preview9;
        ASSERT_TRUE(EncodeAdpcmBest8(kCodecTables8, s8, stream, preview8, {}, nullptr));
        TDecodedStream decoded = DecodeAdpcmStream(stream, 8);
        ASSERT_TRUE(decoded.EndFound);
        for (std::size_t k = 0; k < s8.size(); ++k) ASSERT_EQ(decoded.Samples[k] + 128, preview8[k]) << k;
        const std::uint64_t best8 = PreviewError8(s8, preview8);

        ASSERT_TRUE(EncodeAdpcmBest9(kCodecTables9, signal.Samples16, stream, preview9, {}, nullptr));
        decoded = DecodeAdpcmStream(stream, 9);
        ASSERT_TRUE(decoded.EndFound);
        for (std::size_t k = 0; k < signal.Samples16.size(); ++k) ASSERT_EQ(decoded.Samples[k], preview9[k]) << k;
        const std::uint64_t best9 = PreviewError9(signal.Samples16, preview9);

        for (int depth : {1, 2}) {
            std::vector<std::uint8_t> other;
            EncodeAdpcm8(kCodecTables8, s8, depth, stream, other, {});
            EXPECT_LE(best8, PreviewError8(s8, other)) << "depth " << depth;
            std::vector<std::int16_t> other9;
            EncodeAdpcm9(kCodecTables9, signal.Samples16, depth, stream, other9, {});
            EXPECT_LE(best9, PreviewError9(signal.Samples16, other9)) << "depth " << depth;
        }
    }
}

TEST(BestSearch, ProgressRisesToHundredAndCancelStops) {
    const std::vector<std::int16_t> s16 = Bursts16(1500, 6);
    std::vector<int> seen;
    const TBestCodes done = FindOptimalCodes9(
        kCodecTables9, s16, [&](int p) { seen.push_back(p); }, nullptr);
    EXPECT_FALSE(done.Cancelled);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    for (std::size_t k = 1; k < seen.size(); ++k) EXPECT_GT(seen[k], seen[k - 1]);

    // Set from the progress callback, as a window's stop button would be.
    std::atomic<bool> cancel{false};
    int last = 0;
    const TBestCodes stopped = FindOptimalCodes9(
        kCodecTables9, s16,
        [&](int p) {
            last = p;
            cancel = p >= 20;
        },
        &cancel);
    EXPECT_TRUE(stopped.Cancelled);
    EXPECT_TRUE(stopped.Codes.empty());
    EXPECT_LT(last, 100);

    std::atomic<bool> already{true};
    std::vector<std::uint8_t> stream, preview;
    EXPECT_FALSE(EncodeAdpcmBest8(kCodecTables8, To8(s16), stream, preview, {}, &already));
    EXPECT_TRUE(stream.empty());
}

} // namespace
