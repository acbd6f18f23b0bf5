/*
 * These tests follow the searches through whole signals, so that they meet states that arise from
 * real sequences of codes. At each sample every available implementation gets the same state as
 * the reference search and must return the same code and cost. The reference's choice then moves
 * the value and step index on. The signals are synthetic ones and, where installed, a system
 * recording.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "SearchPaths.h"
#include "Signals.h"
#include "codec/Search.h"
#include "support/CodecReference.h"

namespace {

// Walks a whole signal the way the encoder does, following the plain search's
// choices, and asks every build of the fast search at each step.
template <class TSample> void CheckWholeSignal(const std::vector<TSample>& samples, int depth) {
    // The sample type alone decides the resolution: one byte means 8 bits, two bytes mean 9.
    constexpr bool eight = sizeof(TSample) == 1;
    if (samples.empty()) return; // the encoder makes no search call
    const TCodecTables& tables = eight ? kCodecTables8 : kCodecTables9;
    const std::vector<TSearchFunctions> searches = SearchFunctionsUnderTest();
    // The 9-bit start is cut to a multiple of 256, so 1000 becomes 768.
    int value = eight ? samples[0] : samples[0] / 256 * 256;
    std::int8_t step = 0;
    const auto d = static_cast<std::int16_t>(depth);
    for (std::size_t k = 1; k < samples.size(); ++k) {
        const auto position = static_cast<std::int32_t>(k);
        TSearchResult want;
        if constexpr (eight)
            want = ReferenceFindBestCode8(tables, samples, static_cast<std::int8_t>(value), step, d, position);
        else
            want = ReferenceFindBestCode9(tables, samples, static_cast<std::int16_t>(value), step, d, position);
        for (const TSearchFunctions& search : searches) {
            TSearchResult got;
            if constexpr (eight)
                got = search.Find8(tables, samples, static_cast<std::int8_t>(value), step, d, position);
            else
                got = search.Find9(tables, samples, static_cast<std::int16_t>(value), step, d, position);
            ASSERT_EQ(got.Code, want.Code) << search.Name << " sample " << k;
            // The cost is compared too, since a wrong sum can still lead to the right code.
            ASSERT_EQ(got.Cost, want.Cost) << search.Name << " sample " << k;
        }
        if constexpr (eight)
            value = Reconstruct8(tables, static_cast<std::int8_t>(value), step, want.Code);
        else
            value = Reconstruct9(tables, static_cast<std::int16_t>(value), step, want.Code);
        // The step changes last, because the reconstruction above needs the one the code was
        // chosen with.
        step = AdaptStepIndex(tables, step, want.Code / 2);
    }
}

void CheckBothResolutions(const std::vector<std::int16_t>& samples16) {
    const std::vector<std::int8_t> samples8 = To8(samples16);
    for (int depth = 1; depth <= 2; ++depth) {
        SCOPED_TRACE(testing::Message() << "depth " << depth);
        CheckWholeSignal(samples8, depth);
        CheckWholeSignal(samples16, depth);
    }
}

TEST(SearchStream, EveryBuildFollowsThePlainSearchOnSyntheticSignals) {
    for (const TSignal& signal : SignalSet(401)) {
        SCOPED_TRACE(signal.Name);
        CheckBothResolutions(signal.Samples16);
    }
}

// A spoken word from the system's sound files, when they are installed.
TEST(SearchStream, EveryBuildFollowsThePlainSearchOnARecording) {
    std::ifstream in("/usr/share/sounds/alsa/Front_Center.wav", std::ios::binary);
    if (!in) GTEST_SKIP() << "alsa-utils sound files not installed";
    in.seekg(44 + 2 * 20000); // into the word, past the leading quiet
    std::vector<std::int16_t> samples;
    unsigned char pair[2];
    // Samples are stored low byte first. The cast brings back the sign: bytes 0xFF 0xFF give
    // 65535, which becomes -1.
    while (samples.size() < 1500 && in.read(reinterpret_cast<char*>(pair), 2))
        samples.push_back(static_cast<std::int16_t>(pair[0] | pair[1] << 8));
    // A file that ends before the seek position would leave nothing to compare, and the test would
    // pass without checking anything.
    ASSERT_FALSE(samples.empty());
    CheckBothResolutions(samples);
}

} // namespace
