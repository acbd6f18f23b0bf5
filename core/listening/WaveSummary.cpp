/*
 * Condenses a signal into a pyramid of minima and maxima and answers range queries from it. The
 * builder fills level 0 block by block as samples arrive, and taking a summary folds that level by
 * four until one entry is left. A query starts at the coarsest level, uses the whole blocks inside
 * the range and passes the cut edges down, ending at a raw scan of the same signal. The column
 * functions turn a view's position and zoom into such ranges, one per column.
 */
#include "core/listening/WaveSummary.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A fixed block length lets the compiler unroll and vectorise the scan.
template <std::size_t N, class Value> TMinMax BlockMinMaxFixed(std::size_t first, const Value& value) {
    // Starts from a real value instead of an empty range, so N must be at least 1 and all N values
    // must be readable.
    std::int32_t lo = value(first);
    std::int32_t hi = lo;
    for (std::size_t i = 1; i < N; ++i) {
        const std::int32_t v = value(first + i);
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    return {lo, hi};
}

// Returns the empty range when first >= last, which callers rely on after clamping last to the
// data's size.
template <class Value> TMinMax SamplesMinMax(std::size_t first, std::size_t last, const Value& value) {
    TMinMax r;
    for (std::size_t i = first; i < last; ++i) {
        const std::int32_t v = value(i);
        r.Min = v < r.Min ? v : r.Min;
        r.Max = v > r.Max ? v : r.Max;
    }
    return r;
}

// Whole blocks span every channel alike, so a block's range is that of its
// samples; the scan goes a fixed 32 samples at a time.
TMinMax WholeBlockMinMax(const std::int32_t* data, std::size_t samples) {
    TMinMax r;
    // Needs a multiple of 32 samples, or the last step would read past the end. Block sizes are 32
    // times a power of 4, and multiplying by the channels keeps that true.
    for (std::size_t at = 0; at < samples; at += 32) r.Add(BlockMinMaxFixed<32>(at, [data](std::size_t i) { return data[i]; }));
    return r;
}

// Each level has a quarter of the entries of the one below, rounded up: 10 entries give 3, then 1.
// The last of the 3 covers only entries 8 and 9, hence the clamp on end.
std::vector<std::vector<TMinMax>> CoarserLevels(std::vector<TMinMax> finest) {
    std::vector<std::vector<TMinMax>> levels;
    levels.push_back(std::move(finest));
    constexpr std::size_t factor = TWaveSummary::kLevelFactor;
    while (levels.back().size() > 1) {
        const std::vector<TMinMax>& finer = levels.back();
        std::vector<TMinMax> coarser((finer.size() + factor - 1) / factor);
        for (std::size_t j = 0; j < coarser.size(); ++j) {
            const std::size_t end = std::min(finer.size(), (j + 1) * factor);
            for (std::size_t i = j * factor; i < end; ++i) coarser[j].Add(finer[i]);
        }
        // Only now may levels grow: finer refers to an element of it, and push_back can move the
        // elements.
        levels.push_back(std::move(coarser));
    }
    return levels;
}

// The function holds the span, not the samples, so the caller's buffer must outlive it. Ranges
// past the end are cut to the data.
template <class T> TRawScan MakeRawScan(std::span<const T> samples, int channels) {
    const auto ch = static_cast<std::size_t>(std::max(channels, 1));
    return [samples, ch](std::size_t first, std::size_t last) {
        return SamplesMinMax(first * ch, std::min(last * ch, samples.size()),
                             [&](std::size_t i) { return static_cast<std::int32_t>(samples[i]); });
    };
}

// With blocks of 32, 128 and 512 frames and a longer signal, [10, 300) uses level 1 for 128..255.
// The left edge [10, 128) takes 32..127 from level 0 and 10..31 raw; the right edge [256, 300)
// takes 256..287 from level 0 and 288..299 raw.
TMinMax RangeAt(const TWaveSummary& summary, const TRawScan& raw, std::size_t first, std::size_t last, int level) {
    if (first >= last) return {};
    while (level >= 0 && summary.BlockFrames(static_cast<std::size_t>(level)) > last - first) --level;
    if (level < 0) return raw(first, last);
    const std::size_t size = summary.BlockFrames(static_cast<std::size_t>(level));
    // Rounded up, so that a block beginning before first is left out.
    const std::size_t from = (first + size - 1) / size;
    // The last block may be short; at the signal's end it is still whole.
    const std::size_t to = last >= summary.Frames ? (last + size - 1) / size : last / size;
    // A range can be as long as a block yet contain none: [20, 60) with blocks of 32 gives from =
    // to = 1.
    if (from >= to) return RangeAt(summary, raw, first, last, level - 1);
    TMinMax r;
    const std::vector<TMinMax>& entries = summary.Levels[static_cast<std::size_t>(level)];
    for (std::size_t j = from; j < to; ++j) r.Add(entries[j]);
    r.Add(RangeAt(summary, raw, first, from * size, level - 1));
    // A short last block ends beyond the signal: with 1000 frames and blocks of 32, to is 32 and
    // to * size is 1024. The min makes the remaining range empty instead of reversed.
    r.Add(RangeAt(summary, raw, std::min(to * size, last), last, level - 1));
    return r;
}

} // namespace

std::size_t TWaveSummary::BlockFrames(std::size_t level) const {
    std::size_t size = FinestBlock;
    for (std::size_t k = 0; k < level; ++k) size *= kLevelFactor;
    return size;
}

// The finest block grows fourfold until the expected length fits. An hour at 44100 Hz has
// 158760000 frames, or 4961250 blocks of 32, over the limit of 2097152; blocks of 128 give
// 1240312. The size is fixed from here on, so a wrong expectation changes only the number of
// entries, not their correctness.
TWaveSummaryBuilder::TWaveSummaryBuilder(int channels, std::size_t expectedFrames)
    : Channels(static_cast<std::size_t>(std::max(channels, 1))), Block(TWaveSummary::kFinestBlock) {
    while (expectedFrames / Block > TWaveSummary::kMaxFinestEntries) Block *= TWaveSummary::kLevelFactor;
}

void TWaveSummaryBuilder::Add(std::span<const std::int32_t> interleaved) {
    const std::size_t blockSamples = Block * Channels;
    const std::int32_t* data = interleaved.data();
    const std::size_t size = interleaved.size();
    const auto value = [data](std::size_t i) { return data[i]; };
    std::size_t at = 0;
    // First completes the block left open by the last call. In mono with blocks of 32, adding 40
    // samples stores one entry and leaves 8 open; adding 30 more uses 24 to close that block and
    // leaves 6.
    if (const std::size_t inBlock = Samples % blockSamples; inBlock > 0) {
        at = std::min(blockSamples - inBlock, size);
        Open.Add(SamplesMinMax(0, at, value));
        Samples += at;
        if (Samples % blockSamples == 0) Finest.push_back(std::exchange(Open, TMinMax{}));
    }
    for (; size - at >= blockSamples; at += blockSamples, Samples += blockSamples)
        Finest.push_back(WholeBlockMinMax(data + at, blockSamples));
    if (at < size) {
        // Plain assignment is enough: Samples is at a block boundary here, so nothing is pending
        // in Open.
        Open = SamplesMinMax(at, size, value);
        Samples += size - at;
    }
}

TWaveSummary TWaveSummaryBuilder::Summary() const {
    TWaveSummary summary;
    summary.FinestBlock = Block;
    summary.Frames = Frames();
    if (summary.Frames == 0) return summary;
    std::vector<TMinMax> finest;
    finest.reserve(Finest.size() + 1);
    finest = Finest;
    // The unfinished block joins the copy as a short last entry. The builder itself is untouched,
    // so adding can go on afterwards.
    if (Samples % (Block * Channels) != 0) finest.push_back(Open);
    summary.Levels = CoarserLevels(std::move(finest));
    return summary;
}

TWaveSummary BuildWaveSummary(std::span<const std::int16_t> interleaved, int channels) {
    const std::size_t frames = channels > 0 ? interleaved.size() / static_cast<std::size_t>(channels) : 0;
    TWaveSummaryBuilder builder(channels, frames);
    std::vector<std::int32_t> piece;
    // Widened in pieces of 65536 samples to avoid a second full-size copy. A piece may end within
    // a frame, which the builder allows.
    for (std::size_t at = 0; at < frames * static_cast<std::size_t>(channels); at += 1 << 16) {
        const auto part = interleaved.subspan(at, std::min<std::size_t>(1 << 16, frames * channels - at));
        piece.assign(part.begin(), part.end());
        builder.Add(piece);
    }
    return builder.Summary();
}

TWaveSummary BuildWaveSummary(std::span<const std::int32_t> interleaved, int channels) {
    if (channels < 1) return {};
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    TWaveSummaryBuilder builder(channels, frames);
    builder.Add(interleaved.first(frames * static_cast<std::size_t>(channels)));
    return builder.Summary();
}

TWaveSummary BuildDifferenceSummary(std::span<const std::int32_t> source, std::span<const std::int32_t> result,
                                    int channels) {
    if (channels < 1) return {};
    const auto ch = static_cast<std::size_t>(channels);
    // The longer signal's surplus frames are ignored.
    const std::size_t frames = std::min(source.size(), result.size()) / ch;
    TWaveSummaryBuilder builder(channels, frames);
    std::vector<std::int32_t> piece;
    for (std::size_t at = 0; at < frames * ch; at += 1 << 16) {
        const std::size_t n = std::min<std::size_t>(1 << 16, frames * ch - at);
        piece.resize(n);
        for (std::size_t i = 0; i < n; ++i) piece[i] = result[at + i] - source[at + i];
        builder.Add(piece);
    }
    return builder.Summary();
}

TRawScan RawScanOf(std::span<const std::int16_t> interleaved, int channels) {
    return MakeRawScan(interleaved, channels);
}

TRawScan RawScanOf(std::span<const std::int32_t> interleaved, int channels) {
    return MakeRawScan(interleaved, channels);
}

TRawScan DifferenceScanOf(std::span<const std::int32_t> source, std::span<const std::int32_t> result, int channels) {
    const auto ch = static_cast<std::size_t>(std::max(channels, 1));
    const std::size_t samples = std::min(source.size(), result.size());
    return [source, result, ch, samples](std::size_t first, std::size_t last) {
        return SamplesMinMax(first * ch, std::min(last * ch, samples),
                             [&](std::size_t i) { return result[i] - source[i]; });
    };
}

// A range starting past the end becomes empty here. A summary without levels starts at level -1,
// but has no frames to scan either.
TMinMax RangeMinMax(const TWaveSummary& summary, const TRawScan& raw, std::size_t first, std::size_t last) {
    last = std::min(last, summary.Frames);
    return RangeAt(summary, raw, first, last, static_cast<int>(summary.Levels.size()) - 1);
}

std::int64_t ColumnEdge(const TWaveSummary& summary, double firstFrame, double framesPerColumn, int column,
                        int columns) {
    const double frames = static_cast<double>(summary.Frames);
    // Clamped as a double first: a far-off view must not overflow.
    const auto edge =
        static_cast<std::int64_t>(std::clamp(std::floor(firstFrame + column * framesPerColumn), -1.0, frames + 1.0));
    // The view's outer edges and those outside the signal stay exact; only inner edges are moved
    // to a block boundary.
    if (column <= 0 || column >= columns || edge <= 0 || edge >= static_cast<std::int64_t>(summary.Frames)) return edge;
    std::size_t block = 1;
    for (std::size_t level = 0; level < summary.Levels.size(); ++level) {
        const std::size_t size = summary.BlockFrames(level);
        // At 5000 frames per column, blocks of 128 pass (2048) and 512 fail (8192). An edge at
        // 15000 then moves down to 117 * 128 = 14976. Below 512 frames per column with the usual
        // finest block, block stays 1 and the edge does not move.
        if (static_cast<double>(size) * 16 > framesPerColumn) break;
        block = size;
    }
    const auto step = static_cast<std::int64_t>(block);
    return edge / step * step;
}

std::vector<TMinMax> MinMaxForColumns(const TWaveSummary& summary, const TRawScan& raw, double firstFrame,
                                      double framesPerColumn, int columns) {
    std::vector<TMinMax> out(static_cast<std::size_t>(std::max(columns, 0)));
    std::int64_t next = ColumnEdge(summary, firstFrame, framesPerColumn, 0, columns);
    for (int c = 0; c < columns; ++c) {
        std::int64_t first = next;
        next = ColumnEdge(summary, firstFrame, framesPerColumn, c + 1, columns);
        // When zoomed in to 0.25 frames per column from frame 10, columns 0 to 2 begin and end at
        // 10; each is widened to [10, 11).
        std::int64_t last = std::max(next, first + 1);
        // Clamped only after the widening. A column left of the signal has both edges at -1,
        // giving [-1, 0) and then an empty [0, 0); clamping first would make it show frame 0.
        first = std::max<std::int64_t>(first, 0);
        last = std::min<std::int64_t>(last, static_cast<std::int64_t>(summary.Frames));
        if (first >= last) continue;
        out[static_cast<std::size_t>(c)] =
            RangeMinMax(summary, raw, static_cast<std::size_t>(first), static_cast<std::size_t>(last));
    }
    return out;
}
