/*
 * Reduces interleaved samples to a pyramid of minima and maxima, so that a waveform of any length
 * can be drawn without rereading all of it. A full scan fills the finest level, and each coarser
 * level merges entries of the one below until a single entry spans everything. Queries walk the
 * pyramid from the top down and go to the raw samples only for ragged ends smaller than the finest
 * block. Column edges are chosen to fall on block boundaries where that is not visible, which
 * spares most of those raw reads.
 */
#include "ui/WaveSummary.h"

#include <algorithm>
#include <cmath>

namespace {

// A fixed block length lets the compiler unroll and vectorise the scan.
template <std::size_t N, class Value> TMinMax BlockMinMaxFixed(std::size_t first, const Value& value) {
    // Seeded from the first value, so N must be at least 1.
    std::int32_t lo = value(first);
    std::int32_t hi = lo;
    for (std::size_t i = 1; i < N; ++i) {
        const std::int32_t v = value(first + i);
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    return {lo, hi};
}

// Takes a length known only at run time. An empty range returns the default TMinMax untouched,
// which the callers treat as "nothing here".
template <class Value> TMinMax SamplesMinMax(std::size_t first, std::size_t last, const Value& value) {
    TMinMax r;
    for (std::size_t i = first; i < last; ++i) {
        const std::int32_t v = value(i);
        r.Min = v < r.Min ? v : r.Min;
        r.Max = v > r.Max ? v : r.Max;
    }
    return r;
}

// value(i) gives interleaved sample i; the finest level is the only full scan.
template <std::size_t Channels, class Value>
void BuildFinest(std::size_t frames, std::size_t channels, const Value& value, std::vector<TMinMax>& out) {
    // Channels is the compile-time count, with 0 meaning "use the runtime argument". Samples of
    // all channels in a block go into one shared range.
    constexpr std::size_t block = TWaveSummary::kFinestBlock;
    const std::size_t fullBlocks = frames / block;
    // Rounded up, so one frame beyond a full block still gets an entry of its own.
    out.resize((frames + block - 1) / block);
    for (std::size_t b = 0; b < fullBlocks; ++b) {
        if constexpr (Channels > 0)
            out[b] = BlockMinMaxFixed<block * Channels>(b * block * Channels, value);
        else
            out[b] = SamplesMinMax(b * block * channels, (b + 1) * block * channels, value);
    }
    // The fixed-length scan would read past the end here, so the short last block is scanned by
    // its real length.
    if (fullBlocks < out.size()) out.back() = SamplesMinMax(fullBlocks * block * channels, frames * channels, value);
}

template <class Value> TWaveSummary BuildSummary(std::size_t frames, int channels, const Value& value) {
    TWaveSummary summary;
    summary.Frames = frames;
    // Without frames there are no levels at all, and the loop below may rely on a last level that
    // has entries.
    if (frames == 0 || channels < 1) {
        summary.Frames = 0;
        return summary;
    }
    summary.Levels.emplace_back();
    const auto ch = static_cast<std::size_t>(channels);
    if (ch == 1)
        BuildFinest<1>(frames, ch, value, summary.Levels.back());
    else if (ch == 2)
        BuildFinest<2>(frames, ch, value, summary.Levels.back());
    else
        BuildFinest<0>(frames, ch, value, summary.Levels.back());
    constexpr std::size_t factor = TWaveSummary::kLevelFactor;
    // Stops at one entry. With a factor of 4, 9 entries would become 3 and then 1; the rounding up
    // keeps the leftover ninth entry.
    while (summary.Levels.back().size() > 1) {
        const std::vector<TMinMax>& finer = summary.Levels.back();
        std::vector<TMinMax> coarser((finer.size() + factor - 1) / factor);
        for (std::size_t j = 0; j < coarser.size(); ++j) {
            const std::size_t end = std::min(finer.size(), (j + 1) * factor);
            for (std::size_t i = j * factor; i < end; ++i) coarser[j].Add(finer[i]);
        }
        // This may reallocate Levels and so invalidate the reference finer, hence it comes last in
        // the loop.
        summary.Levels.push_back(std::move(coarser));
    }
    return summary;
}

template <class T> TRawScan MakeRawScan(std::span<const T> samples, int channels) {
    const auto ch = static_cast<std::size_t>(std::max(channels, 1));
    // Only the span is captured, not the samples: their storage must outlive the returned scan.
    return [samples, ch](std::size_t first, std::size_t last) {
        return SamplesMinMax(first * ch, std::min(last * ch, samples.size()),
                             [&](std::size_t i) { return static_cast<std::int32_t>(samples[i]); });
    };
}

// Covers the middle of the range with whole blocks of the coarsest level that fits, then recurses
// one level down for the two ends. The level falls with each recursion, so it ends at the raw scan
// at the latest.
TMinMax RangeAt(const TWaveSummary& summary, const TRawScan& raw, std::size_t first, std::size_t last, int level) {
    if (first >= last) return {};
    while (level >= 0 && summary.BlockFrames(static_cast<std::size_t>(level)) > last - first) --level;
    if (level < 0) return raw(first, last);
    const std::size_t size = summary.BlockFrames(static_cast<std::size_t>(level));
    // The start rounds up and the end rounds down, so no block reaches outside the range. With
    // blocks of 256 frames, 300 to 1100 gives blocks 2 and 3 (frames 512 to 1024), leaving 300 to
    // 512 and 1024 to 1100 for finer levels.
    const std::size_t from = (first + size - 1) / size;
    // The last block may be short; at the signal's end it is still whole.
    const std::size_t to = last >= summary.Frames ? (last + size - 1) / size : last / size;
    // A range can be longer than a block and still contain no whole one: 100 to 400 with blocks of
    // 256.
    if (from >= to) return RangeAt(summary, raw, first, last, level - 1);
    TMinMax r;
    const std::vector<TMinMax>& entries = summary.Levels[static_cast<std::size_t>(level)];
    for (std::size_t j = from; j < to; ++j) r.Add(entries[j]);
    r.Add(RangeAt(summary, raw, first, from * size, level - 1));
    // A short last block makes to * size exceed last; the min turns this end into an empty range.
    r.Add(RangeAt(summary, raw, std::min(to * size, last), last, level - 1));
    return r;
}

} // namespace

std::size_t TWaveSummary::BlockFrames(std::size_t level) const {
    std::size_t size = kFinestBlock;
    for (std::size_t k = 0; k < level; ++k) size *= kLevelFactor;
    return size;
}

TWaveSummary BuildWaveSummary(std::span<const std::int16_t> interleaved, int channels) {
    // Samples of an incomplete last frame are dropped by the division.
    const std::size_t frames = channels > 0 ? interleaved.size() / static_cast<std::size_t>(channels) : 0;
    const std::int16_t* data = interleaved.data();
    return BuildSummary(frames, channels, [data](std::size_t i) { return std::int32_t{data[i]}; });
}

TWaveSummary BuildWaveSummary(std::span<const std::int32_t> interleaved, int channels) {
    const std::size_t frames = channels > 0 ? interleaved.size() / static_cast<std::size_t>(channels) : 0;
    const std::int32_t* data = interleaved.data();
    return BuildSummary(frames, channels, [data](std::size_t i) { return data[i]; });
}

TWaveSummary BuildDifferenceSummary(std::span<const std::int32_t> source, std::span<const std::int32_t> result,
                                    int channels) {
    // Only the stretch both signals have is compared; the tail of the longer one is left out.
    const std::size_t samples = std::min(source.size(), result.size());
    const std::size_t frames = channels > 0 ? samples / static_cast<std::size_t>(channels) : 0;
    const std::int32_t* s = source.data();
    const std::int32_t* r = result.data();
    return BuildSummary(frames, channels, [s, r](std::size_t i) { return r[i] - s[i]; });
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
    // Takes result minus source like BuildDifferenceSummary, so ragged ends and whole blocks
    // agree. Both spans must stay valid while the scan is in use.
    return [source, result, ch, samples](std::size_t first, std::size_t last) {
        return SamplesMinMax(first * ch, std::min(last * ch, samples),
                             [&](std::size_t i) { return result[i] - source[i]; });
    };
}

TMinMax RangeMinMax(const TWaveSummary& summary, const TRawScan& raw, std::size_t first, std::size_t last) {
    // Frames not summarised yet are cut off, so a partly read signal yields empty ranges there.
    last = std::min(last, summary.Frames);
    return RangeAt(summary, raw, first, last, static_cast<int>(summary.Levels.size()) - 1);
}

std::int64_t ColumnEdge(const TWaveSummary& summary, double firstFrame, double framesPerColumn, int column,
                        int columns) {
    const double frames = static_cast<double>(summary.Frames);
    // Clamped as a double first: a far-off view must not overflow.
    const auto edge =
        static_cast<std::int64_t>(std::clamp(std::floor(firstFrame + column * framesPerColumn), -1.0, frames + 1.0));
    // The outer edges of the view and edges at or beyond the signal's ends stay exact; only inner
    // ones are snapped.
    if (column <= 0 || column >= columns || edge <= 0 || edge >= static_cast<std::int64_t>(summary.Frames)) return edge;
    std::size_t block = 1;
    for (std::size_t level = 0; level < summary.Levels.size(); ++level) {
        const std::size_t size = summary.BlockFrames(level);
        // A block may be at most a sixteenth of a column, so snapping shifts an edge by less than
        // that. At 5000 frames per column a 256-frame block passes (4096), and edge 10123 moves
        // down to 9984.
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
        // Zoomed in, neighbouring edges can coincide, yet each column must show a frame: at 0.25
        // frames per column, columns 0 to 3 all show frame 0.
        std::int64_t last = std::max(next, first + 1);
        first = std::max<std::int64_t>(first, 0);
        last = std::min<std::int64_t>(last, static_cast<std::int64_t>(summary.Frames));
        // Columns outside the signal keep their empty range.
        if (first >= last) continue;
        out[static_cast<std::size_t>(c)] =
            RangeMinMax(summary, raw, static_cast<std::size_t>(first), static_cast<std::size_t>(last));
    }
    return out;
}
