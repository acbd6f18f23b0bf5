/*
 * Checks that sequences kept in pages, with only a few pages in memory, behave like plain vectors.
 * An in-memory store stands in for the file and counts its writes, so the tests can tell that
 * pages really left memory. One test compares appends, sets and reads with a vector. Another runs
 * the optimal code searches on paged sources and expects the codes that the unpaged searches give
 * for the same samples. The last checks that a cancelled search reports failure.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Signals.h"
#include "codec/BestPaged.h"
#include "codec/BestSearchDetail.h"

namespace {

using TCodes = std::vector<std::uint8_t>;

// Pages beyond memory kept aside in memory, where the test can count them.
struct TMemoryStore : TBestPageStore {
    explicit TMemoryStore(int& writes) : Writes(writes) {}
    void Write(std::uint64_t at, const void* data, std::size_t bytes) override {
        // The store grows on demand, and a write past the end leaves zeros in the gap.
        if (Bytes.size() < at + bytes) Bytes.resize(at + bytes);
        std::memcpy(Bytes.data() + at, data, bytes);
        ++Writes;
    }
    void Read(std::uint64_t at, void* data, std::size_t bytes) override {
        // Clearing first makes bytes never written read as zeros. With 10 bytes stored, a read of
        // 8 at 6 copies 4 and leaves 4 zeros. The test on the size also keeps the subtraction from
        // wrapping.
        std::memset(data, 0, bytes);
        if (at < Bytes.size()) std::memcpy(data, Bytes.data() + at, std::min<std::size_t>(bytes, Bytes.size() - at));
    }
    std::vector<unsigned char> Bytes;
    // Refers to the test's own counter, which must outlive the store. Stores of several shapes add
    // to the same count.
    int& Writes;
};

TBestPageShape Shape(std::size_t elements, std::size_t inMemory, int& writes) {
    TBestPageShape shape;
    shape.Elements = elements;
    shape.InMemory = inMemory;
    shape.MakeStore = [&writes] { return std::make_unique<TMemoryStore>(writes); };
    return shape;
}

// Appends in pieces of the given length, the last one cut to what is left: 20000 samples by 4096
// give four full pieces and one of 3616. A piece of 0 would never advance.
template <class T> TBestPaged<T> Paged(const std::vector<T>& samples, TBestPageShape shape, std::size_t piece) {
    TBestPaged<T> paged(shape);
    for (std::size_t at = 0; at < samples.size(); at += piece)
        paged.Append(std::span(samples).subspan(at, std::min(piece, samples.size() - at)));
    return paged;
}

TCodes Unpaged(const TBestPaged<std::uint8_t>& codes) {
    TCodes out;
    for (std::size_t k = 0; k < codes.size(); ++k) out.push_back(codes[k]);
    return out;
}

// Pieces that straddle pages, more pages than are held, reads and writes
// jumping back and forth across the ones in the file.
TEST(BestPaged, ReadsBackWhatWasAppendedAndSetAcrossTheStore) {
    std::mt19937 random(5);
    std::vector<std::int16_t> want(1000);
    for (auto& v : want) v = static_cast<std::int16_t>(random());
    int writes = 0;
    for (const TBestPageShape& shape : {Shape(7, 2, writes), Shape(64, 1, writes), Shape(4096, 8, writes)}) {
        SCOPED_TRACE(shape.Elements);
        TBestPaged<std::int16_t> paged(shape);
        std::size_t at = 0;
        // The pieces grow as 1, 4, 13, 40, 121, 364, and the last is cut to 457, so one append may
        // end inside a page or cover many.
        for (std::size_t piece = 1; at < want.size(); piece = piece * 3 + 1) {
            const std::size_t take = std::min(piece, want.size() - at);
            paged.Append(std::span(want).subspan(at, take));
            at += take;
        }
        ASSERT_EQ(paged.size(), want.size());
        for (int n = 0; n < 3000; ++n) {
            const std::size_t k = random() % want.size();
            if (n % 3 == 0) {
                // The expected vector changes with the pages, and the next shape is then filled
                // from the changed values.
                want[k] = static_cast<std::int16_t>(random());
                paged.Set(k, want[k]);
            }
            ASSERT_EQ(paged[k], want[k]) << k;
        }
        // A read straight after a set may find the page still in memory; this pass over all
        // elements also covers pages set earlier and moved out since.
        for (std::size_t k = 0; k < want.size(); ++k) ASSERT_EQ(paged[k], want[k]) << k;
    }
    EXPECT_GT(writes, 100); // the small shapes went through the store
}

// A source held in pages, most of them in the file, gives the codes of the
// same source held whole, with the default search, a ring that wraps and the
// checkpoint fallback.
TEST(BestPaged, PagedSourceGivesTheCodesOfTheWholeSource) {
    std::vector<TSignal> signals;
    // Signals of at most three samples stay whatever their name, for the edge cases of length.
    for (const TSignal& s : SignalSet(700))
        if (s.Samples16.size() <= 3 || s.Name == "noise" || s.Name == "square" || s.Name == "sweep")
            signals.push_back(s);
    signals.push_back({"speech-like", Bursts16(900, 3)});
    std::vector<TBestOptions> variants(3, TBestOptions{PreferredSearchIsa()});
    variants[1].RingSteps = 32;
    variants[2].RingSteps = 24;
    variants[2].MergeCommits = false;
    variants[2].LeafSteps = 4;
    variants[2].Checkpoints = 3;
    int writes = 0;
    const TBestPageShape shapes[] = {Shape(7, 2, writes), Shape(61, 3, writes), {}};
    int shown = 0;
    for (const TSignal& signal : signals) {
        SCOPED_TRACE(signal.Name + " of " + std::to_string(signal.Samples16.size()));
        const std::vector<std::int8_t> s8 = To8(signal.Samples16);
        for (std::size_t v = 0; v < variants.size(); ++v) {
            SCOPED_TRACE("variant " + std::to_string(v));
            const TBestOptions& o = variants[v];
            const TBestCodes want8 = FindOptimalCodes8With(o, kCodecTables8, s8, {}, nullptr);
            const TBestCodes want9 = FindOptimalCodes9With(o, kCodecTables9, signal.Samples16, {}, nullptr);
            for (std::size_t k = 0; k < std::size(shapes); ++k) {
                SCOPED_TRACE("shape " + std::to_string(k));
                TBestPaged<std::uint8_t> codes;
                TBestStats stats;
                // Piece lengths 13 and 5 don't divide evenly into pages of 7, so appends end
                // inside pages.
                ASSERT_TRUE(FindOptimalCodes8PagedWith(o, kCodecTables8, Paged(s8, shapes[k], 13 + k), codes, {},
                                                       nullptr, &stats));
                EXPECT_EQ(Unpaged(codes), want8.Codes);
                // The same codes object takes the second result, so anything left from the 8-bit
                // search would fail the comparison.
                ASSERT_TRUE(FindOptimalCodes9PagedWith(o, kCodecTables9, Paged(signal.Samples16, shapes[k], 5 + k),
                                                       codes, {}, nullptr));
                EXPECT_EQ(Unpaged(codes), want9.Codes);
                // Counts fallbacks of the 8-bit search only, as the 9-bit call gets no stats.
                shown += stats.CheckpointFallback;
            }
        }
    }
    EXPECT_GT(shown, 0);  // the fallback, which reads far back and forth, was taken
    EXPECT_GT(writes, 0); // and pages went to the store
}

TEST(BestPaged, CancelStopsAPagedSearch) {
    const std::vector<std::int16_t> noise = Noise16(20000, 3);
    // Set before the search starts, so the result doesn't depend on timing.
    const std::atomic<bool> cancel{true};
    TBestPaged<std::uint8_t> codes;
    EXPECT_FALSE(FindOptimalCodes9Paged(kCodecTables9, Paged(noise, {}, 4096), codes, {}, &cancel));
}

} // namespace
