#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <vector>

// Smallest and largest value of a range of frames. An empty range has
// Min > Max, so combining with it changes nothing.
struct TMinMax {
    std::int32_t Min = std::numeric_limits<std::int32_t>::max();
    std::int32_t Max = std::numeric_limits<std::int32_t>::min();
    bool Empty() const { return Min > Max; }
    void Add(const TMinMax& other) {
        if (other.Min < Min) Min = other.Min;
        if (other.Max > Max) Max = other.Max;
    }
};

// Min/max per block of frames at several block sizes. A frame's value range
// covers all its channels: a lane shows a whole signal, and a click on either
// channel must stay visible.
struct TWaveSummary {
    static constexpr std::size_t kFinestBlock = 32; // frames per entry of level 0, unless the signal is long
    static constexpr std::size_t kLevelFactor = 4;  // blocks of level k+1 / level k
    // Level 0 of a long signal has at most this many entries (its blocks are
    // longer), so that three lanes of an hour stay a few megabytes each.
    static constexpr std::size_t kMaxFinestEntries = std::size_t{1} << 21;

    std::size_t Frames = 0; // frames summarised
    std::size_t FinestBlock = kFinestBlock;
    std::vector<std::vector<TMinMax>> Levels; // Levels[k]: FinestBlock * kLevelFactor^k frames

    std::size_t BlockFrames(std::size_t level) const;
};

// Builds a summary from frames handed over a block of any size at a time.
// expectedFrames (the signal's whole length) sets the finest block; a summary
// of the frames given so far can be taken at any time.
class TWaveSummaryBuilder {
public:
    TWaveSummaryBuilder(int channels, std::size_t expectedFrames);
    // Interleaved samples following those given before; a frame may be split
    // between two calls.
    void Add(std::span<const std::int32_t> interleaved);
    std::size_t Frames() const { return Samples / Channels; }
    std::size_t FinestBlock() const { return Block; }
    TWaveSummary Summary() const;

private:
    std::size_t Channels;
    std::size_t Block;
    std::vector<TMinMax> Finest; // whole blocks
    TMinMax Open;                // the block being filled
    std::size_t Samples = 0;
};

// Exact min/max of the raw frames [first, last) of the signal summarised;
// only called for ranges shorter than a finest block or at block edges.
using TRawScan = std::function<TMinMax(std::size_t first, std::size_t last)>;

TWaveSummary BuildWaveSummary(std::span<const std::int16_t> interleaved, int channels);
TWaveSummary BuildWaveSummary(std::span<const std::int32_t> interleaved, int channels);
// Of result - source, frame by frame, over the frames both have.
TWaveSummary BuildDifferenceSummary(std::span<const std::int32_t> source, std::span<const std::int32_t> result,
                                    int channels);

TRawScan RawScanOf(std::span<const std::int16_t> interleaved, int channels);
TRawScan RawScanOf(std::span<const std::int32_t> interleaved, int channels);
TRawScan DifferenceScanOf(std::span<const std::int32_t> source, std::span<const std::int32_t> result, int channels);

// Exact min/max of frames [first, last): whole blocks from the coarsest level
// that fits, the cut edges from finer levels and at last from the raw frames.
TMinMax RangeMinMax(const TWaveSummary& summary, const TRawScan& raw, std::size_t first, std::size_t last);

// Where column c begins: floor(x_c) with x_c = firstFrame + c * framesPerColumn.
// When a column spans thousands of frames, an inner edge (0 < c < columns)
// that falls inside the signal is moved down to the edge of a summary block
// at most a sixteenth of a column wide: the picture moves by less than a
// sixteenth of a pixel, neighbouring columns still share no frame and miss
// none, and no column has to read raw frames or fine summaries at its ends.
std::int64_t ColumnEdge(const TWaveSummary& summary, double firstFrame, double framesPerColumn, int column,
                        int columns);

// Column c covers the frames [ColumnEdge(c), ColumnEdge(c + 1)), so
// neighbouring columns share no frame and miss none. A column narrower than
// one frame shows the frame it lies on; a column wholly outside the signal is
// empty.
std::vector<TMinMax> MinMaxForColumns(const TWaveSummary& summary, const TRawScan& raw, double firstFrame,
                                      double framesPerColumn, int columns);
