#pragma once
// Inner parts of the exact search, for its builds, tests and the benchmark.
#include <cstddef>
#include <cstdint>

#include "codec/BestSearch.h"

// Cost width of a pass. Narrow costs saturate; a pass whose path cannot be
// certified is repeated at the next width. The 64-bit pass cannot saturate on
// any input shorter than 2^38 samples.
class TBestBudget;
class TBestJoin;

enum class TBestWidth { Auto = 0, W16 = 16, W32 = 32, W64 = 64 };

struct TBestOptions {
    TSearchIsa Isa = TSearchIsa::Portable;
    // With Isa Avx2: the AVX-512BW step where the processor has it.
    bool Avx512 = true;
    TBestWidth Width = TBestWidth::Auto;
    // Cost rows kept for the traceback, in samples. 0: the default for the
    // resolution and width. When all surviving paths have merged, the path
    // before the merge is turned into codes and its rows are dropped.
    std::size_t RingSteps = 0;
    // Stores of kept rows (each the ring's room) the file's search may hold
    // at once, the two parts of a split file together: a pass whose paths
    // outgrow its store takes another while they last (1: never). Set by the
    // search for its passes: the budget they share.
    int Stores = 3;
    // Shorter sources take their store from the allocator, which keeps it
    // for the next search (it moves to the system's pages should it grow). A
    // longer source's store, grown or not, is mapped afresh from the system's
    // pages (all of it goes back at the end), and its first writes cost a few
    // tens of milliseconds, nothing beside the search of a source this long.
    std::size_t GrowFrom = std::size_t{1} << 18;
    TBestBudget* Budget = nullptr;
    // Look for a merge every this many samples (0: the default; a value above
    // the ring's length: never, i.e. one traceback at the end).
    std::size_t MergeEvery = 0;
    // False: no merge is looked for, so a file longer than the ring always
    // takes the checkpoint path (for tests).
    bool MergeCommits = true;
    // When the ring fills before the paths merge, the rest of the file is
    // solved from checkpoints of the cost vectors: each segment longer than
    // LeafSteps is split into Checkpoints parts and recomputed backwards.
    std::size_t LeafSteps = 0;
    std::size_t Checkpoints = 16;
    // False: every state is computed at every sample (no skipping of states
    // whose error alone rules them out), for tests.
    bool SkipFarStates = true;
    // At the level after the error limits, blocks of 16 states whose lower
    // bound is this far above the sample's smallest bound are left out (in
    // the resolution's cost units; 0: its default, ~0: no such level).
    std::uint64_t Margin = 0;
    // Threads that share each sample's states, the calling one included.
    unsigned Threads = 1;
    // True: every wide step is shared, even when one thread would be faster
    // (for tests).
    bool AlwaysShare = false;
    // Shorter sources are searched on one thread: a helper's start and its
    // stack would cost more than it saves.
    std::size_t ThreadsFrom = std::size_t{1} << 16;
    // Sources at least this long searched with more than one thread are split
    // in time (codec/BestSplit.h): the later part on a thread of its own, from
    // rows guessed SplitWarmUp samples before it. Shorter ones are over too
    // soon for a second part to pay off (bench/README.md).
    std::size_t SplitFrom = std::size_t{1} << 18;
    std::size_t SplitWarmUp = 4096;
    // Set by the split for its parts: the later part's cost of each state at
    // its first sample (null: the file's true start); the first part's join.
    const std::vector<std::uint64_t>* StartCosts = nullptr;
    TBestJoin* Join = nullptr;
};

struct TBestStats {
    int Width = 0;                   // the width whose path was certified
    int Passes = 0;                  // passes run (narrow ones that failed included)
    bool CheckpointFallback = false; // the ring filled before the paths merged
    std::uint64_t Criterion = 0;     // the optimum in the pass's cost units
    std::size_t StateBytes = 0;      // search state allocated (cost rows, ring, checkpoints)
    int Rollbacks = 0;               // stretches searched again with fewer states skipped
    int FirstState = -1;             // with StartCosts: the state the path leaves its first sample from
    bool Joined = false;             // split in time, the parts joined
    int Grown = 0;                   // stores a pass's kept rows took beyond their first
};

// The options a conversion searches with, given `threads`.
TBestOptions BestConversionOptions(unsigned threads);

TBestCodes FindOptimalCodes8With(const TBestOptions& options, const TCodecTables& tables,
                                 std::span<const std::int8_t> samples, const TProgressFn& progress,
                                 const std::atomic<bool>* cancel, TBestStats* stats = nullptr);
TBestCodes FindOptimalCodes9With(const TBestOptions& options, const TCodecTables& tables,
                                 std::span<const std::int16_t> samples, const TProgressFn& progress,
                                 const std::atomic<bool>* cancel, TBestStats* stats = nullptr);

bool FindOptimalCodes8PagedWith(const TBestOptions& options, const TCodecTables& tables,
                                const TBestPaged<std::int8_t>& samples, TBestPaged<std::uint8_t>& codes,
                                const TProgressFn& progress, const std::atomic<bool>* cancel,
                                TBestStats* stats = nullptr);
bool FindOptimalCodes9PagedWith(const TBestOptions& options, const TCodecTables& tables,
                                const TBestPaged<std::int16_t>& samples, TBestPaged<std::uint8_t>& codes,
                                const TProgressFn& progress, const std::atomic<bool>* cancel,
                                TBestStats* stats = nullptr);

// One sample of the pass. Rows: 32 cost rows (one per StepIndex) of Stride
// entries, each row's Values costs after Pad entries of padding either side
// (8-bit: copies of the row's other end, since values wrap; 9-bit: the
// saturation value, since values do not). For each next StepIndex n and each
// value index i in Lo..Hi-1 (multiples of 16), the cost is the minimum over
// n's contributors j of Rows[Pad + i + Offset[j]] (Offset: previous row times
// Stride, less the value shift), plus Errors[i], saturated at Cap, less Bias
// (the smallest cost of Rows, so that costs stay small); Cap without
// contributors. It is written to Next (with the copies in the padding when
// values wrap) and to Keep (row n's Lo..Hi-1 at Keep + (n - FirstRow) *
// KeepStride, no padding). Values outside Lo..Hi are the caller's. Returns
// the smallest cost written.
template <class TCost> struct TBestStepJob {
    const TCost* Rows;
    TCost* Next;               // same layout as Rows
    TCost* Keep;               // FirstRow's value Lo
    const TCost* Errors;       // Values
    const std::int16_t* Begin; // 33 entries: contributors of n are Begin[n]..Begin[n+1]-1
    const std::int32_t* Offset;
    int Values; // 256 or 512
    int Stride;
    int Pad;
    bool Wraps;
    int Lo;
    int Hi;
    TCost Cap;
    TCost Bias;
    int FirstRow;
    int LastRow;
    int KeepStride;
};

// Each state's choice at one sample, for the merge check: the contributor
// (lattice index, -1 without any) whose cost in Rows (laid out as the step's)
// is the smallest, the first in tie order among equals, as the traceback
// picks it. Written to Chosen, rows FirstRow..LastRow-1 of 32 rows of Values,
// in each row the blocks of 16 values set in Masks (null: all); the others
// are left as they are.
template <class TCost> struct TBestChoiceJob {
    const TCost* Rows;
    std::int16_t* Chosen;
    const std::int16_t* Begin;
    const std::int32_t* Offset;
    int Values;
    int Pad;
    int FirstRow;
    int LastRow;
    const std::uint32_t* Masks = nullptr;
};

template <class TCost> using TBestChoices = void (*)(const TBestChoiceJob<TCost>&);
void BestChoices16Portable(const TBestChoiceJob<std::uint16_t>& job);
void BestChoices32Portable(const TBestChoiceJob<std::uint32_t>& job);
void BestChoices64Portable(const TBestChoiceJob<std::uint64_t>& job);
void BestChoices16Avx2(const TBestChoiceJob<std::uint16_t>& job);
void BestChoices32Avx2(const TBestChoiceJob<std::uint32_t>& job);

// Each block of 16 values' lower bound: the smallest cost its contributors
// bring from the row before, taken from Mins (each block's smallest cost, 32
// rows of BlockStride with BlockPad blocks of padding either side) through
// Pairs (the smaller of a block and the next, filled here), plus the block's
// least error (Least), saturated at Cap: to Floor, 32 rows of Count. Blocks
// whose bound is below the smallest one plus Margin (saturated) are marked
// in Wanted (bit b of row n's mask); returns that threshold.
template <class TCost> struct TBestBoundJob {
    const TCost* Mins;
    TCost* Pairs;
    TCost* Floor;
    std::uint32_t* Wanted;
    const TCost* Least;
    const std::int16_t* Begin;
    const std::int32_t* BlockOffset;
    const std::uint8_t* Straddles;
    int Count;
    int BlockStride;
    TCost Cap;
    TCost Margin;
};

// One padded row made by blocks, after the step has computed its wanted
// blocks: the others get their bound less Bias in every value (none where
// no block is wanted: see Fill); every block's smallest cost goes to Mins;
// returns the row's smallest.
template <class TCost> struct TBestFloorJob {
    TCost* Row; // the row's value 0
    TCost* Mins;
    std::uint32_t Wanted;
    const TCost* Floor;
    int Count;
    TCost Bias;
};

template <class TCost> struct TBestBlockFns {
    TCost (*Bounds)(const TBestBoundJob<TCost>&) = nullptr;
    TCost (*Floors)(const TBestFloorJob<TCost>&) = nullptr;
    // A row (its value 0) of Count blocks, each filled with its entry in mins.
    void (*Fill)(TCost* row, const TCost* mins, int count) = nullptr;
};
TBestBlockFns<std::uint16_t> BestBlocks16Portable();
TBestBlockFns<std::uint32_t> BestBlocks32Portable();
TBestBlockFns<std::uint16_t> BestBlocks16Avx2();
TBestBlockFns<std::uint32_t> BestBlocks32Avx2();
TBestBlockFns<std::uint32_t> BestBlocks32Avx512();

using TBestStep16 = std::uint16_t (*)(const TBestStepJob<std::uint16_t>&);
using TBestStep32 = std::uint32_t (*)(const TBestStepJob<std::uint32_t>&);
using TBestStep64 = std::uint64_t (*)(const TBestStepJob<std::uint64_t>&);

std::uint16_t BestStep16Portable(const TBestStepJob<std::uint16_t>& job);
std::uint32_t BestStep32Portable(const TBestStepJob<std::uint32_t>& job);
std::uint64_t BestStep64Portable(const TBestStepJob<std::uint64_t>& job);
std::uint16_t BestStep16Sse41(const TBestStepJob<std::uint16_t>& job);
std::uint32_t BestStep32Sse41(const TBestStepJob<std::uint32_t>& job);
std::uint16_t BestStep16Avx2(const TBestStepJob<std::uint16_t>& job);
std::uint32_t BestStep32Avx2(const TBestStepJob<std::uint32_t>& job);
std::uint16_t BestStep16Avx512(const TBestStepJob<std::uint16_t>& job);
std::uint32_t BestStep32Avx512(const TBestStepJob<std::uint32_t>& job);
bool BestAvx512Available();
