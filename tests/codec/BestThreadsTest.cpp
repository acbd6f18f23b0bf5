#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Signals.h"
#include "codec/BestSearchDetail.h"
#include "codec/BestTeam.h"

namespace {

using TCodes = std::vector<std::uint8_t>;

constexpr std::size_t kScale = kUnderThreadSanitizer ? 1 : 5;

std::string Describe(const TBestOptions& o) {
    return std::string(SearchIsaName(o.Isa)) + ", ring " + std::to_string(o.RingSteps) + ", merge every " +
           std::to_string(o.MergeEvery) + (o.MergeCommits ? "" : ", checkpoints");
}

// Every chunk runs once, on one of the team's threads, and the caller sees
// what the chunks wrote once Run returns; again and again, so that helpers
// still leaving one piece of work meet the next.
TEST(BestThreads, TeamRunsEveryChunkOnceAndReturnsWhenAllAreDone) {
    for (unsigned threads : {1u, 2u, 4u}) {
        SCOPED_TRACE(threads);
        TBestTeam team(threads, true);
        ASSERT_EQ(team.Size(), threads);
        for (unsigned round = 0; round < 2000; ++round) {
            const unsigned chunks = 1 + round % 9;
            std::vector<unsigned> seen(chunks, 0);
            std::vector<std::atomic<unsigned>> runs(chunks);
            bool wrongThread = false;
            auto work = [&](unsigned thread, unsigned chunk) {
                if (thread >= threads) wrongThread = true;
                seen[chunk] = round + 1;
                runs[chunk].fetch_add(1, std::memory_order_relaxed);
            };
            team.Run(chunks, work);
            for (unsigned k = 0; k < chunks; ++k) {
                ASSERT_EQ(seen[k], round + 1) << k;
                ASSERT_EQ(runs[k].load(), 1u) << k;
            }
            ASSERT_FALSE(wrongThread);
        }
    }
}

// Helpers that go to sleep between two pieces of work wake for the next one
// and for the team's end: a wake-up lost there leaves the search's end joining
// a helper forever. The pauses between pieces of work run from none to past
// the helpers' spinning, so that work and the end come also just as a helper
// lies down; many teams, so that a lost wake-up shows as a hang rather than
// once in a while.
TEST(BestThreads, SleepingHelpersWakeForTheNextWorkAndForTheEnd) {
    using TClock = std::chrono::steady_clock;
    unsigned helped = 0;
    for (unsigned teams = 0; teams < 150; ++teams) {
        TBestTeam team(3, true);
        for (unsigned round = 0; round < 8; ++round) {
            std::vector<std::atomic<unsigned>> ranOn(6);
            auto work = [&](unsigned thread, unsigned chunk) {
                ranOn[chunk].store(thread, std::memory_order_relaxed);
                const auto until = TClock::now() + std::chrono::microseconds(20);
                while (TClock::now() < until) {
                }
            };
            team.Run(6, work);
            for (const auto& thread : ranOn) helped += thread.load() != 0;
            const auto until = TClock::now() + std::chrono::microseconds((teams * 8 + round) * 97 % 1500);
            while (TClock::now() < until) {
            }
        }
    }
    // Work that takes a while each chunk is shared: helpers woke and took some.
    EXPECT_GT(helped, 0u);
}

// Threaded codes are the single-threaded ones: every wide step shared (and,
// in the default, shared or not as the timing says), on loud noise that makes
// the search go back over stretches and a 9-bit pass hand over to 32 bits,
// on quieter signals whose spans are narrow, with the merge check looking
// every few samples, and through the checkpoint fallback.
TEST(BestThreads, ThreadedCodesAreTheSingleThreadedCodes) {
    std::vector<TSignal> signals{{"noise", Noise16(200 * kScale, 4)},
                                 {"sweep", SineSweep16(160 * kScale, 30000)},
                                 {"square", Square16(120 * kScale, 40)},
                                 {"speech-like", Bursts16(200 * kScale, 3)}};
    TBestOptions merging{PreferredSearchIsa()};
    merging.MergeEvery = 8;
    TBestOptions fallback{PreferredSearchIsa()};
    fallback.RingSteps = 24;
    fallback.MergeCommits = false;
    fallback.LeafSteps = 4;
    fallback.Checkpoints = 3;
    for (const TSignal& signal : signals) {
        SCOPED_TRACE(signal.Name);
        const std::vector<std::int8_t> s8 = To8(signal.Samples16);
        for (const TBestOptions& one : {TBestOptions{PreferredSearchIsa()}, TBestOptions{TSearchIsa::Portable},
                                        merging, fallback}) {
            SCOPED_TRACE(Describe(one));
            const TCodes want8 = FindOptimalCodes8With(one, kCodecTables8, s8, {}, nullptr).Codes;
            const TCodes want9 = FindOptimalCodes9With(one, kCodecTables9, signal.Samples16, {}, nullptr).Codes;
            // Two threads sharing every wide step; three as the timing says.
            for (unsigned threads : {2u, 3u}) {
                SCOPED_TRACE(std::to_string(threads) + " threads");
                TBestOptions o = one;
                o.Threads = threads;
                o.ThreadsFrom = 0;
                o.AlwaysShare = threads == 2;
                EXPECT_EQ(FindOptimalCodes8With(o, kCodecTables8, s8, {}, nullptr).Codes, want8);
                EXPECT_EQ(FindOptimalCodes9With(o, kCodecTables9, signal.Samples16, {}, nullptr).Codes, want9);
            }
        }
    }
}

// A threaded search that is stopped returns, its helpers ended.
TEST(BestThreads, CancelStopsAThreadedSearch) {
    const std::vector<std::int16_t> noise = Noise16(20000, 3);
    const std::atomic<bool> cancel{true};
    TBestOptions o{PreferredSearchIsa()};
    o.Threads = 2;
    o.ThreadsFrom = 0;
    EXPECT_TRUE(FindOptimalCodes9With(o, kCodecTables9, noise, {}, &cancel).Cancelled);
}

} // namespace
