// A long file split in time between two threads (codec/BestSplit.h): the
// codes are the single-threaded ones whether the parts join or not. The
// suite is BestThreads so that the ThreadSanitizer run takes these too.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Signals.h"
#include "codec/BestSearchDetail.h"

namespace {

using TCodes = std::vector<std::uint8_t>;

constexpr std::size_t kScale = kUnderThreadSanitizer ? 1 : 4;

TBestOptions Split(std::size_t warmUp) {
    TBestOptions o{PreferredSearchIsa()};
    o.Threads = 2;
    o.SplitFrom = 0;
    o.SplitWarmUp = warmUp;
    return o;
}

struct TRun {
    TCodes Codes;
    TBestStats Stats;
};

TRun Search(const TBestOptions& o, int bits, const std::vector<std::int16_t>& samples) {
    TRun run;
    run.Codes = bits == 8 ? FindOptimalCodes8With(o, kCodecTables8, To8(samples), {}, nullptr, &run.Stats).Codes
                          : FindOptimalCodes9With(o, kCodecTables9, samples, {}, nullptr, &run.Stats).Codes;
    return run;
}

// Noise that makes the search go back over stretches and a 9-bit pass hand
// over to 32 bits, quieter signals with narrow spans, a merge check every
// few samples; with a warm-up long enough for the rows to agree, and with
// none (every state equal at the later part's start), where on noise the
// later path leaves from a state the first part's rows do not agree on and
// the first part goes on alone.
TEST(BestThreads, SplitCodesAreTheSingleThreadedCodes) {
    const std::vector<TSignal> signals{{"noise", Noise16(1200 + 400 * kScale, 4)},
                                       {"sweep", SineSweep16(1200 + 400 * kScale, 30000)},
                                       {"square", Square16(1200 + 400 * kScale, 40)},
                                       {"speech-like", Bursts16(1200 + 400 * kScale, 3)}};
    int joined = 0;
    int alone = 0;
    for (const TSignal& signal : signals) {
        for (int bits : {8, 9}) {
            SCOPED_TRACE(signal.Name + ", " + std::to_string(bits) + " bits");
            const TCodes want = Search(TBestOptions{PreferredSearchIsa()}, bits, signal.Samples16).Codes;
            TBestOptions merging = Split(300);
            merging.MergeEvery = 8;
            for (const TBestOptions& o : {Split(300), merging, Split(0)}) {
                SCOPED_TRACE("warm-up " + std::to_string(o.SplitWarmUp));
                const TRun run = Search(o, bits, signal.Samples16);
                EXPECT_EQ(run.Codes, want);
                (run.Stats.Joined ? joined : alone) += 1;
                if (signal.Name == "noise" && o.SplitWarmUp == 0) {
                    EXPECT_FALSE(run.Stats.Joined);
                }
            }
        }
    }
    // Both ways were taken: the join and the first part going on alone.
    EXPECT_GE(joined, 8);
    EXPECT_GE(alone, 2);
}

// Loud 9-bit noise, whose costs do not fit 16 bits, joins too when the warm-up
// is as long as its paths take to merge: the later part's guess must not be
// saturated.
TEST(BestThreads, LoudNineBitNoiseJoins) {
    const std::vector<std::int16_t> noise = Noise16(6000, 4);
    const TRun run = Search(Split(1200), 9, noise);
    EXPECT_EQ(run.Codes, Search(TBestOptions{PreferredSearchIsa()}, 9, noise).Codes);
    EXPECT_TRUE(run.Stats.Joined);
}

// Paths that outgrow the ring, with a store for each part. On noise the later
// part, which never grows, ends where it would solve the rest from
// checkpoints, and the first part takes its store. Where only the first part's
// paths outgrow the ring (noise in it after the later part has started, a
// speech-like later part), it gives the later part up, waits for its store
// and goes on alone (or, where the later part has ended first, takes the
// store it gave back).
TEST(BestThreads, SplitPartsOutgrowingTheRingLeaveTheirStoreToTheFirst) {
    const std::size_t count = 2400 + 600 * kScale;
    const std::vector<std::int16_t> noise = Noise16(count, 4);
    std::vector<std::int16_t> late = Bursts16(count, 3);
    std::copy(noise.begin() + count / 3, noise.begin() + count / 2, late.begin() + count / 3);
    for (const auto& [name, samples, ring] : {std::tuple{"noise", noise, 12}, std::tuple{"late noise", late, 64}}) {
        for (int bits : {8, 9}) {
            SCOPED_TRACE(std::string(name) + ", " + std::to_string(bits) + " bits");
            TBestOptions o = Split(300);
            o.RingSteps = static_cast<std::size_t>(ring);
            o.GrowFrom = 0;
            o.Stores = 2; // one each: the first part grows only into the later part's
            const TRun alone = Search(TBestOptions{PreferredSearchIsa()}, bits, samples);
            const TRun split = Search(o, bits, samples);
            EXPECT_EQ(split.Codes, alone.Codes);
            // Late noise may also find the later part ended, its store back,
            // and join it.
            if (std::string(name) == "noise") {
                EXPECT_FALSE(split.Stats.Joined);
            }
            EXPECT_GE(split.Stats.Grown, 1);
        }
    }
}

// Pages beyond memory kept in memory, one store per part.
struct TMemoryStore : TBestPageStore {
    void Write(std::uint64_t at, const void* data, std::size_t bytes) override {
        if (Bytes.size() < at + bytes) Bytes.resize(at + bytes);
        std::memcpy(Bytes.data() + at, data, bytes);
    }
    void Read(std::uint64_t at, void* data, std::size_t bytes) override {
        std::memset(data, 0, bytes);
        if (at < Bytes.size()) std::memcpy(data, Bytes.data() + at, std::min<std::size_t>(bytes, Bytes.size() - at));
    }
    std::vector<unsigned char> Bytes;
};

// A paged source: the later part reads its own copy of the pages.
TEST(BestThreads, SplitPagedCodesAreTheSingleThreadedCodes) {
    const std::vector<std::int8_t> samples = To8(SineSweep16(1300 + 500 * kScale, 30000));
    TBestPageShape shape;
    shape.Elements = 97;
    shape.InMemory = 2;
    shape.MakeStore = [] { return std::make_unique<TMemoryStore>(); };
    TBestPaged<std::int8_t> paged(shape);
    paged.Append(samples);
    TBestPaged<std::uint8_t> codes;
    TBestStats stats;
    ASSERT_TRUE(FindOptimalCodes8PagedWith(Split(300), kCodecTables8, paged, codes, {}, nullptr, &stats));
    TCodes got;
    for (std::size_t k = 0; k < codes.size(); ++k) got.push_back(codes[k]);
    EXPECT_TRUE(stats.Joined);
    EXPECT_EQ(got, FindOptimalCodes8With(TBestOptions{PreferredSearchIsa()}, kCodecTables8, samples, {}, nullptr).Codes);
}

// The figure over both parts only goes forward and ends at 100; a search
// stopped while the first part waits for the later one returns.
TEST(BestThreads, SplitProgressGoesForwardAndStopEndsBothParts) {
    const std::vector<std::int16_t> noise = Noise16(1300 + 1000 * kScale, 5);
    std::vector<int> figures;
    const TBestCodes whole = FindOptimalCodes9With(Split(300), kCodecTables9, noise,
                                                   [&](int percent) { figures.push_back(percent); }, nullptr);
    ASSERT_FALSE(whole.Cancelled);
    ASSERT_FALSE(figures.empty());
    EXPECT_TRUE(std::is_sorted(figures.begin(), figures.end()));
    EXPECT_EQ(figures.back(), 100);
    for (int stopAt : {0, 30, 60}) {
        SCOPED_TRACE(stopAt);
        std::atomic<bool> cancel{stopAt == 0};
        const TBestCodes stopped = FindOptimalCodes9With(
            Split(300), kCodecTables9, noise,
            [&](int percent) {
                if (percent >= stopAt) cancel = true;
            },
            &cancel);
        EXPECT_TRUE(stopped.Cancelled);
    }
}

} // namespace
