/*
 * Checks the block-fed TBestCoder against the whole-file encoders, byte for byte and sample for
 * sample, at 8 and 9 bits. Sound makes the input, Streamed pushes it through a coder in chosen
 * block sizes, and the first test compares the result with one EncodeAdpcmBest8 or
 * EncodeAdpcmBest9 call. The coder is driven in a fixed order: Push while source is left, then
 * Finish, then taking until nothing comes. The other tests cover sharing the cores, empty input
 * and cancelling.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "codec/Resolution.h"
#include "core/conversion/BlockCoders.h"
#include "core/run/ParallelBatch.h"

namespace {

// The fixed seed gives the same samples on each call with the same arguments. Values must fit 16
// bits before the cast; the noise uses the full range, -32768..32767.
std::vector<std::int16_t> Sound(int kind, std::size_t count) {
    std::mt19937 random(7);
    std::vector<std::int16_t> s(count);
    for (std::size_t k = 0; k < count; ++k) {
        const double x = static_cast<double>(k);
        const double value = kind == 0   ? 9000 * std::sin(x * x * 0.00004) // a rising sweep
                             : kind == 1 ? (k / 37 % 2 ? 20000 : -20000)    // a square
                             : kind == 2 ? static_cast<double>(static_cast<int>(random() % 65536) - 32768) // noise
                                         : 3000 * std::sin(x * 0.05) * std::sin(x * 0.003); // a soft tone
        s[k] = static_cast<std::int16_t>(value);
    }
    return s;
}

template <class R> struct TOutcome {
    std::vector<std::uint8_t> Bytes;
    std::vector<typename R::TPreview> Played;
    int Pieces = 0;
};

// The coder fed in blocks of the given sizes (repeated), small pages so that
// most go to the scratch file.
template <class R>
TOutcome<R> Streamed(const std::vector<typename R::TSample>& samples, std::vector<std::size_t> blocks) {
    const TProgressFn progress;
    TBestPageShape shape = BestPagesOnDisk();
    shape.Elements = 97;
    shape.InMemory = 3;
    TBestCoder<R> coder(samples.size(), progress, nullptr, shape);
    TOutcome<R> out;
    // Takes bytes and preview together, but counts a piece only when it holds bytes. The result
    // lets the loop after Finish end at the first empty take.
    const auto drain = [&] {
        const std::vector<std::uint8_t> bytes = coder.TakeBytes();
        out.Bytes.insert(out.Bytes.end(), bytes.begin(), bytes.end());
        const auto played = coder.TakePlayed();
        out.Played.insert(out.Played.end(), played.begin(), played.end());
        out.Pieces += !bytes.empty();
        return !bytes.empty();
    };
    // Block sizes are used in rotation, the last one cut to what is left. With {96, 1, 98} the
    // pushes end at 96, 97 and 195: just before a 97-element page edge, on it, and one past the
    // edge at 194.
    for (std::size_t at = 0, n = 0; at < samples.size(); ++n) {
        const std::size_t take = std::min(blocks[n % blocks.size()], samples.size() - at);
        coder.Push(std::span(samples).subspan(at, take));
        at += take;
        drain();
    }
    coder.Finish();
    while (drain()) {}
    for (std::size_t k = 0; k < samples.size(); ++k) EXPECT_EQ(coder.WorkAt(k), samples[k]);
    return out;
}

// The streamed coder hands out, piece by piece, the stream and the preview of
// the whole-file encoder, however the source arrives in blocks.
TEST(BestCoder, StreamsTheWholeFileStreamAtBothResolutions) {
    for (int kind = 0; kind < 4; ++kind)
        for (const std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{97}, std::size_t{1500}}) {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", " + std::to_string(count) + " samples");
            const std::vector<std::int16_t> s16 = Sound(kind, count);
            std::vector<std::int8_t> s8;
            for (const std::int16_t v : s16) s8.push_back(static_cast<std::int8_t>(v >> 8));
            std::vector<std::uint8_t> stream, preview8;
            std::vector<std::int16_t> preview9;
            ASSERT_TRUE(EncodeAdpcmBest8(kCodecTables8, s8, stream, preview8, {}, nullptr));
            for (const auto& blocks : {std::vector<std::size_t>{1}, std::vector<std::size_t>{96, 1, 98}}) {
                const TOutcome<TResolution8> got = Streamed<TResolution8>(s8, blocks);
                EXPECT_EQ(got.Bytes, stream);
                EXPECT_EQ(got.Played, preview8);
                // One piece per 97 samples after the first, rounded up: 1500 samples give 1498 /
                // 97 + 1 = 16. A count of 1 is handled apart because the unsigned count - 2 would
                // wrap.
                EXPECT_EQ(got.Pieces, count == 1 ? 1 : static_cast<int>((count - 2) / 97 + 1));
            }
            ASSERT_TRUE(EncodeAdpcmBest9(kCodecTables9, s16, stream, preview9, {}, nullptr));
            for (const auto& blocks : {std::vector<std::size_t>{3}, std::vector<std::size_t>{4096}}) {
                const TOutcome<TResolution9> got = Streamed<TResolution9>(s16, blocks);
                EXPECT_EQ(got.Bytes, stream);
                EXPECT_EQ(got.Played, preview9);
            }
        }
}

// Files coded at once share the cores; a file alone may use them all.
TEST(BestCoder, FilesCodedAtOnceShareTheCoresForTheirSearches) {
    struct TCase {
        unsigned Cores, Workers;
        std::size_t Files;
        unsigned Want;
    };
    // The rows fit cores divided by the smaller of workers and files, rounded down but at least 1:
    // 8 cores for 3 files give 2, 2 cores for 3 files give 1.
    for (const TCase& c : {TCase{2, 1, 5, 2}, TCase{2, 2, 1, 2}, TCase{2, 2, 2, 1}, TCase{2, 8, 3, 1},
                           TCase{4, 2, 9, 2}, TCase{8, 3, 3, 2}, TCase{1, 1, 1, 1}, TCase{0, 0, 0, 1}}) {
        SCOPED_TRACE(std::to_string(c.Cores) + " cores, " + std::to_string(c.Workers) + " workers, " +
                     std::to_string(c.Files) + " files");
        EXPECT_EQ(ThreadsEach(c.Cores, c.Workers, c.Files), c.Want);
    }
}

TEST(BestCoder, NothingPushedGivesNoStreamAndCancelThrows) {
    const TProgressFn progress;
    TBestCoder<TResolution8> empty(0, progress, nullptr);
    empty.Finish();
    EXPECT_TRUE(empty.TakeBytes().empty());

    const std::atomic<bool> cancel{true};
    const std::vector<std::int16_t> noise = Sound(2, 20000);
    TBestCoder<TResolution9> coder(noise.size(), progress, &cancel);
    // The flag is already set, but Push stands outside the expectation: a throw here would fail
    // the test, so the cancel must surface in Finish.
    coder.Push(noise);
    EXPECT_THROW(coder.Finish(), TConversionCancelled);
}

} // namespace
