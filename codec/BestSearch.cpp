#include "codec/BestSearch.h"

#include <limits>

#include "codec/BestBudget.h"
#include "codec/BestSearchDetail.h"
#include "codec/BestSearchRun.h"
#include "codec/BestSplit.h"
#include "codec/BestTeam.h"

namespace {

// Cost rows kept for the traceback: 24 MB, 768 samples of 16-bit rows at 9
// bits. Near paths merge within tens of samples on natural sounds.
constexpr std::size_t kRingBytes = std::size_t{24} << 20;

// The pickers below go through this, so a build the processor cannot run is replaced by the
// portable one before its function pointer is handed out.
TSearchIsa Usable(TSearchIsa isa) { return SearchIsaAvailable(isa) ? isa : TSearchIsa::Portable; }

// AVX-512 is an upgrade of the Avx2 case: it needs the caller's flag and the processor's support.
// A request for Sse41 stays at SSE4.1 even when avx512 is true.
TBestStep16 Step16(TSearchIsa isa, bool avx512) {
    switch (Usable(isa)) {
    case TSearchIsa::Avx2:
        return avx512 && BestAvx512Available() ? BestStep16Avx512 : BestStep16Avx2;
    case TSearchIsa::Sse41:
        return BestStep16Sse41;
    default:
        return BestStep16Portable;
    }
}

TBestStep32 Step32(TSearchIsa isa, bool avx512) {
    switch (Usable(isa)) {
    case TSearchIsa::Avx2:
        return avx512 && BestAvx512Available() ? BestStep32Avx512 : BestStep32Avx2;
    case TSearchIsa::Sse41:
        return BestStep32Sse41;
    default:
        return BestStep32Portable;
    }
}

// Choice loops exist for AVX2 and portable only, so Sse41 gets the portable one beside its own
// step. The two can be mixed because both read cost rows of the same layout.
TBestChoices<std::uint16_t> Choices16(TSearchIsa isa) {
    return Usable(isa) == TSearchIsa::Avx2 ? BestChoices16Avx2 : BestChoices16Portable;
}
TBestChoices<std::uint32_t> Choices32(TSearchIsa isa) {
    return Usable(isa) == TSearchIsa::Avx2 ? BestChoices32Avx2 : BestChoices32Portable;
}
// There is no avx512 argument here: at 16 bits the AVX2 block functions also serve the AVX-512
// step, as a block of 16 such costs fills just one 256-bit vector.
TBestBlockFns<std::uint16_t> Blocks16(TSearchIsa isa) {
    return Usable(isa) == TSearchIsa::Avx2 ? BestBlocks16Avx2() : BestBlocks16Portable();
}
TBestBlockFns<std::uint32_t> Blocks32(TSearchIsa isa, bool avx512) {
    if (Usable(isa) != TSearchIsa::Avx2) return BestBlocks32Portable();
    return avx512 && BestAvx512Available() ? BestBlocks32Avx512() : BestBlocks32Avx2();
}

// A fresh code store the size of the samples' codes, like the samples' own.
std::vector<std::uint8_t> CodesFor(std::span<const std::int8_t> samples) {
    // One code per sample after the first. The size is unsigned, so an empty source would wrap
    // around; FindOptimal starts a pass only from two samples on.
    return std::vector<std::uint8_t>(samples.size() - 1);
}
std::vector<std::uint8_t> CodesFor(std::span<const std::int16_t> samples) {
    return std::vector<std::uint8_t>(samples.size() - 1);
}
template <class T> TBestPaged<std::uint8_t> CodesFor(const TBestPaged<T>& samples) {
    return TBestPaged<std::uint8_t>(samples.PageShape(), samples.size() - 1);
}

// Saturation values: 16-bit costs stop at 65535 like the vector adds do; wider
// ones leave room above so that cost + error cannot wrap.
template <class TRes, class TCost, class TSamples, class TCodes>
TBestOutcome RunWidth(TBestOptions options, const TCodecTables& tables, const TSamples& samples,
                      const TBestLattice& lattice, TCost (*step)(const TBestStepJob<TCost>&),
                      TBestChoices<TCost> choices, TBestBlockFns<TCost> blocks, TCost cap, TBestProgress& progress,
                      TCodes& result, TBestStats& stats, TBestTeam& team) {
    // Options is a copy, so each width works out its own default. At 9 bits a 64-bit row set takes
    // 32 * 512 * 8 = 131072 bytes, which leaves 192 steps in the ring, and a quarter of that, 48,
    // as the leaf length.
    if (options.RingSteps == 0) options.RingSteps = kRingBytes / (32 * TRes::Values * sizeof(TCost));
    // The lower limit of 1 matters for rings of fewer than 4 steps, where the division gives 0.
    if (options.LeafSteps == 0) options.LeafSteps = std::max<std::size_t>(options.RingSteps / 4, 1);
    TBestRun<TRes, TCost, TSamples, TCodes> run(tables, samples, lattice, options, step, choices, blocks, cap, progress,
                                                CodesFor(samples), &team);
    const TBestOutcome outcome = run.Run();
    // These figures add up over the passes, failed and cancelled ones included; StateBytes keeps
    // the largest pass, as the passes run one after another.
    ++stats.Passes;
    stats.Rollbacks += run.Rollbacks();
    stats.CheckpointFallback |= run.UsedFallback();
    stats.Grown += run.Grown();
    stats.StateBytes = std::max(stats.StateBytes, run.StateBytes());
    // Width, bound and codes are taken from a certified pass alone. After any other outcome the
    // caller's codes are left untouched, so the next width starts with nothing to undo.
    if (outcome == TBestOutcome::Certified) {
        stats.Width = static_cast<int>(8 * sizeof(TCost));
        stats.Criterion = run.Bound();
        stats.FirstState = run.FirstState();
        stats.Joined = run.Joined();
        result = std::move(run.Result());
    }
    return outcome;
}

// The codes of samples 1..N-1 into `codes`; false when cancelled.
template <class TRes, class TSamples, class TCodes>
bool FindOptimal(TBestOptions options, const TCodecTables& tables, const TSamples& samples, const TProgressFn& progress,
                 const std::atomic<bool>* cancel, TBestStats* statsOut, TCodes& codes) {
    // One budget of stores for the whole file, its parts included.
    TBestBudget budget(options.Stores);
    // A part of a split file arrives with the budget of the whole already set and must keep it, or
    // each part could take the full number of stores. The local budget outlives the search, since
    // the split and the passes run inside this call.
    if (!options.Budget) options.Budget = &budget;
    // Long enough and more than one thread: split in time (BestSplit.h).
    if (options.Threads > 1 && !options.Join && !options.StartCosts &&
        samples.size() >= std::max(options.SplitFrom, 4 * options.SplitWarmUp + 4))
        return BestSplitSearch<TRes>(options, tables, samples, progress, cancel, statsOut, codes,
                                     Step16(options.Isa, options.Avx512), Step32(options.Isa, options.Avx512),
                                     [](auto&&... part) { return FindOptimal<TRes>(part...); });
    // Parts of a split reach this point because they carry a Join or StartCosts, which stops them
    // from being split again. With the default options a source needs max(262144, 4 * 4096 + 4) =
    // 262144 samples to be split.
    TBestStats stats;
    TBestProgress reporter(progress, cancel);
    bool cancelled = false;
    if (samples.size() >= 2) {
        // The lattice depends on the resolution and the tables, not on the cost width, so one
        // serves all passes.
        const TBestLattice lattice = BuildLattice<TRes>(tables);
        TBestTeam team(samples.size() >= options.ThreadsFrom ? options.Threads : 1, options.AlwaysShare);
        const TBestWidth width = options.Width;
        // Starting as not certified lets a fixed width skip the passes before it: with W32 the
        // 16-bit block is passed over and the 32-bit condition still holds.
        TBestOutcome outcome = TBestOutcome::NotCertified;
        // 9-bit errors beyond 31 steps of 128 do not fit 16 bits, so loud
        // 9-bit material does not certify there; the pass finds out at the
        // first such stretch.
        if (width == TBestWidth::Auto || width == TBestWidth::W16)
            outcome = RunWidth<TRes, std::uint16_t>(
                options, tables, samples, lattice, Step16(options.Isa, options.Avx512), Choices16(options.Isa),
                Blocks16(options.Isa), std::uint16_t{0xFFFF}, reporter, codes, stats, team);
        // A fixed W16 that fails does not come here but goes straight to the 64-bit pass.
        if (outcome == TBestOutcome::NotCertified && (width == TBestWidth::Auto || width == TBestWidth::W32))
            outcome = RunWidth<TRes, std::uint32_t>(
                options, tables, samples, lattice, Step32(options.Isa, options.Avx512), Choices32(options.Isa),
                Blocks32(options.Isa, options.Avx512), std::uint32_t{0x7FFFFFFF}, reporter, codes, stats, team);
        // The last resort for every setting, and the only pass for W64. It has no block functions,
        // hence the empty pair, and its cap of 2^62 leaves room to add an error without wrapping.
        if (outcome == TBestOutcome::NotCertified)
            outcome = RunWidth<TRes, std::uint64_t>(options, tables, samples, lattice, BestStep64Portable,
                                                    BestChoices64Portable, {}, std::uint64_t{1} << 62, reporter, codes,
                                                    stats, team);
        cancelled = outcome == TBestOutcome::Cancelled;
    }
    // Sources of fewer than two samples come here too: they have no codes to find, count as done
    // and report zero passes.
    if (!cancelled) reporter.Finish();
    if (statsOut) *statsOut = stats;
    return !cancelled;
}

template <class TRes, class TSample>
TBestCodes FindOptimalSpan(const TBestOptions& options, const TCodecTables& tables, std::span<const TSample> samples,
                           const TProgressFn& progress, const std::atomic<bool>* cancel, TBestStats* stats) {
    TBestCodes result;
    result.Cancelled = !FindOptimal<TRes>(options, tables, samples, progress, cancel, stats, result.Codes);
    // A cancelled result carries no codes, so a caller cannot take a partial sequence for a full
    // one.
    if (result.Cancelled) result.Codes.clear();
    return result;
}

template <class TRes> TBestOptions DefaultOptions(TSearchIsa isa, unsigned threads = 1) {
    TBestOptions options;
    options.Isa = isa;
    options.Threads = threads;
    // A file given one thread (one of several searched at once, or a
    // process held to one core) has the same budget of stores as one given
    // more: with one store, loud noise of a few seconds solved its rest from
    // checkpoints and cost five to ten times as much a sample. The stores
    // are taken only as the paths need them, within the memory goal.
    //
    // More threads go to splitting a long file in time (BestSplit.h), never
    // to sharing each sample's states (BestTeam.h): a step lasts a few
    // microseconds, and beside other work a helper that the system leaves
    // waiting holds the whole step up (4 s of loud 9-bit noise on three
    // loaded cores took twice as long by the clock as on one, at four times
    // the CPU). Two parts each on a thread of their own wait for nothing but
    // each other's end, so a file does not take longer for more processors.
    options.ThreadsFrom = std::numeric_limits<std::size_t>::max();
    return options;
}

} // namespace

TBestOptions BestConversionOptions(unsigned threads) { return DefaultOptions<TBestRes8>(PreferredSearchIsa(), threads); }

TBestCodes FindOptimalCodes8With(const TBestOptions& options, const TCodecTables& tables,
                                 std::span<const std::int8_t> samples, const TProgressFn& progress,
                                 const std::atomic<bool>* cancel, TBestStats* stats) {
    return FindOptimalSpan<TBestRes8>(options, tables, samples, progress, cancel, stats);
}

TBestCodes FindOptimalCodes9With(const TBestOptions& options, const TCodecTables& tables,
                                 std::span<const std::int16_t> samples, const TProgressFn& progress,
                                 const std::atomic<bool>* cancel, TBestStats* stats) {
    return FindOptimalSpan<TBestRes9>(options, tables, samples, progress, cancel, stats);
}

bool FindOptimalCodes8PagedWith(const TBestOptions& options, const TCodecTables& tables,
                                const TBestPaged<std::int8_t>& samples, TBestPaged<std::uint8_t>& codes,
                                const TProgressFn& progress, const std::atomic<bool>* cancel, TBestStats* stats) {
    // The old contents of codes are dropped before the search starts, so they are gone even when
    // it is cancelled. The page shape must come from the samples.
    codes = TBestPaged<std::uint8_t>(samples.PageShape());
    return FindOptimal<TBestRes8>(options, tables, samples, progress, cancel, stats, codes);
}

bool FindOptimalCodes9PagedWith(const TBestOptions& options, const TCodecTables& tables,
                                const TBestPaged<std::int16_t>& samples, TBestPaged<std::uint8_t>& codes,
                                const TProgressFn& progress, const std::atomic<bool>* cancel, TBestStats* stats) {
    codes = TBestPaged<std::uint8_t>(samples.PageShape());
    return FindOptimal<TBestRes9>(options, tables, samples, progress, cancel, stats, codes);
}

bool FindOptimalCodes8Paged(const TCodecTables& tables, const TBestPaged<std::int8_t>& samples,
                            TBestPaged<std::uint8_t>& codes, const TProgressFn& progress,
                            const std::atomic<bool>* cancel, unsigned threads) {
    // With the default threads = 1 this also means a single store; from two threads on, the
    // default number of stores stays.
    return FindOptimalCodes8PagedWith(DefaultOptions<TBestRes8>(PreferredSearchIsa(), threads), tables, samples, codes,
                                      progress, cancel);
}

bool FindOptimalCodes9Paged(const TCodecTables& tables, const TBestPaged<std::int16_t>& samples,
                            TBestPaged<std::uint8_t>& codes, const TProgressFn& progress,
                            const std::atomic<bool>* cancel, unsigned threads) {
    return FindOptimalCodes9PagedWith(DefaultOptions<TBestRes9>(PreferredSearchIsa(), threads), tables, samples, codes,
                                      progress, cancel);
}

TBestCodes FindOptimalCodes8On(TSearchIsa isa, const TCodecTables& tables, std::span<const std::int8_t> samples,
                               const TProgressFn& progress, const std::atomic<bool>* cancel) {
    // No thread count is passed, so the span searches run on one thread and are not split in time.
    return FindOptimalCodes8With(DefaultOptions<TBestRes8>(isa), tables, samples, progress, cancel);
}

TBestCodes FindOptimalCodes9On(TSearchIsa isa, const TCodecTables& tables, std::span<const std::int16_t> samples,
                               const TProgressFn& progress, const std::atomic<bool>* cancel) {
    return FindOptimalCodes9With(DefaultOptions<TBestRes9>(isa), tables, samples, progress, cancel);
}

TBestCodes FindOptimalCodes8(const TCodecTables& tables, std::span<const std::int8_t> samples,
                             const TProgressFn& progress, const std::atomic<bool>* cancel) {
    return FindOptimalCodes8On(PreferredSearchIsa(), tables, samples, progress, cancel);
}

TBestCodes FindOptimalCodes9(const TCodecTables& tables, std::span<const std::int16_t> samples,
                             const TProgressFn& progress, const std::atomic<bool>* cancel) {
    return FindOptimalCodes9On(PreferredSearchIsa(), tables, samples, progress, cancel);
}

// Decodes the codes as it goes and sums the squared differences. The first sample is the decoder's
// start value, so it adds no error; code k belongs to sample k + 1. The sum stops at the shorter
// of the two inputs, and an empty source gives 0.
std::uint64_t SquaredError8(const TCodecTables& tables, std::span<const std::int8_t> samples,
                            std::span<const std::uint8_t> codes) {
    std::uint64_t total = 0;
    if (samples.empty()) return 0;
    std::int8_t value = samples[0];
    std::int8_t step = 0;
    for (std::size_t k = 0; k < codes.size() && k + 1 < samples.size(); ++k) {
        // The value has to be rebuilt with the step index from before this code; adapting first
        // would decode every later sample with the wrong step.
        value = Reconstruct8(tables, value, step, codes[k]);
        // Halving drops the code's lowest bit, so codes 12 and 13 both adapt the step with 6.
        step = AdaptStepIndex(tables, step, codes[k] / 2);
        const std::int64_t e = samples[k + 1] - value;
        total += static_cast<std::uint64_t>(e * e);
    }
    return total;
}

// Works like SquaredError8, but the start value is a coded one scaled by 256 and may differ from
// the first sample. That difference counts: a sample of 800 against a start value of 768 adds 32 *
// 32 = 1024.
std::uint64_t SquaredError9(const TCodecTables& tables, std::span<const std::int16_t> samples,
                            std::span<const std::uint8_t> codes) {
    std::uint64_t total = 0;
    if (samples.empty()) return 0;
    std::int32_t value = FirstSample9(samples[0]) * 256;
    {
        const std::int64_t e = samples[0] - value;
        total += static_cast<std::uint64_t>(e * e);
    }
    std::int8_t step = 0;
    for (std::size_t k = 0; k < codes.size() && k + 1 < samples.size(); ++k) {
        value = Reconstruct9(tables, static_cast<std::int16_t>(value), step, codes[k]);
        step = AdaptStepIndex(tables, step, codes[k] / 2);
        // The difference can reach 65535, whose square of 4294836225 does not fit a signed 32-bit
        // integer, so it is multiplied in 64 bits.
        const std::int64_t e = samples[k + 1] - value;
        total += static_cast<std::uint64_t>(e * e);
    }
    return total;
}
